/*
 * Software rasteriser and file writer for the content generator. Colours are kept as double
 * channels in Col and are packed to ARGB only when written. Deterministic hash, value-noise and
 * xorshift helpers give repeatable randomness. Every filled shape goes through Raster, which takes
 * a bounding box, an inside test and a colour function, supersamples each pixel on an ss by ss
 * grid, then either writes the pixel directly or blends it by coverage. Polylines and text are
 * first drawn in white into a transparent mask of the same size and then blended once. SavePNG,
 * SaveJPEG and WriteText create parent directories and end the process if a write fails.
 */
#include "tools/contentgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace cg {

namespace {

// Rounds to the nearest integer with lround, then clamps, so 255.6 becomes 255 and -0.4 becomes 0.
int Clamp255(double v)
{
    int i = static_cast<int>(std::lround(v));
    return std::clamp(i, 0, 255);
}

// Prints with a "contentgen:" prefix and exits with status 1, so callers need no error path after
// calling it.
void Fail(const std::string& what)
{
    std::fprintf(stderr, "contentgen: %s\n", what.c_str());
    std::exit(1);
}

// Creates directories only when the path has a parent; a bare name such as "a.png" needs none.
void MakeParent(const std::string& path)
{
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
}

}  // namespace

// After Mix or Blend, channels may be fractional or out of range; they are rounded and clamped
// only here, at packing time.
uint32_t Col::argb() const
{
    return platform::MakeARGB(Clamp255(a), Clamp255(r), Clamp255(g), Clamp255(b));
}

// Integer channels are widened to double unchanged, so values outside 0..255 survive until argb()
// clamps them.
Col rgb(int r, int g, int b, int a)
{
    return Col{double(r), double(g), double(b), double(a)};
}

Col FromARGB(uint32_t p)
{
    return Col{double(platform::RedOf(p)), double(platform::GreenOf(p)),
               double(platform::BlueOf(p)), double(platform::AlphaOf(p))};
}

// Scales only the colour channels and keeps alpha. For example, f = 0.5 turns (200,100,40) into
// (100,50,20), and f = 2 turns it into (255,200,80) after clamping.
Col Shade(const Col& c, double f)
{
    return Col{std::clamp(c.r * f, 0.0, 255.0), std::clamp(c.g * f, 0.0, 255.0),
               std::clamp(c.b * f, 0.0, 255.0), c.a};
}

// Linear interpolation of all four channels, alpha included. t = 0 gives a and t = 1 gives b; t
// outside 0..1 extrapolates without clamping.
Col Mix(const Col& a, const Col& b, double t)
{
    return Col{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t};
}

Col WithAlpha(const Col& c, double a)
{
    return Col{c.r, c.g, c.b, a};
}

// Hashes a lattice point: the three inputs are multiplied by fixed constants and summed with
// unsigned wraparound, then mixed by shift-xor and another multiply. The low 24 bits divided by
// 2^24 give a value in [0, 1). The same inputs always give the same value, so generated images are
// reproducible.
double Hash01(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Smoothly interpolated lattice noise: the four corner hashes around (x,y) are blended with weight
// 3t^2 - 2t^3, so the result stays in [0,1) and is flat at lattice points. A positive period wraps
// lattice coordinates so the noise tiles; a period of 0 or less does not wrap.
double ValueNoise(double x, double y, int seed, int periodX, int periodY)
{
    int xi = static_cast<int>(std::floor(x));
    int yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // The double modulo keeps negative coordinates in range: v = -1 with p = 8 gives ((-1 % 8) +
    // 8) % 8 = 7.
    auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
    int x0 = wrap(xi, periodX), x1 = wrap(xi + 1, periodX);
    int y0 = wrap(yi, periodY), y1 = wrap(yi + 1, periodY);
    // For example, fx = 0.25 gives sx = 0.0625 * 2.5 = 0.15625.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
    double c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Each octave has twice the frequency and half the amplitude of the one before. Periods double
// along with frequency, so a tiling base stays tiling at every octave. Dividing by the summed
// amplitudes keeps the result in [0,1): with 3 octaves the weights are 0.5, 0.25 and 0.125, and
// norm is 0.875.
double Fbm(double x, double y, int seed, int octaves, int periodX, int periodY)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Offsetting the seed per octave keeps octaves from repeating the same lattice pattern.
        sum += amp * ValueNoise(x, y, seed + o * 31, periodX, periodY);
        norm += amp;
        x *= 2;
        y *= 2;
        periodX *= 2;
        periodY *= 2;
        amp *= 0.5;
    }
    return sum / norm;
}

// A zero state stays zero under these shifts and xors, so the sequence varies only from a non-zero
// state.
uint32_t Rng::Next()
{
    // xorshift32: small, fast and the same on every machine.
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

// The range is inclusive: Int(1, 6) returns 1 through 6. Reversed bounds are swapped first.
int Rng::Int(int lo, int hi)
{
    if (hi < lo) std::swap(lo, hi);
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
}

// Uses the top 24 bits, giving a value in [0,1) in steps of 2^-24.
double Rng::Real()
{
    return (Next() >> 8) / double(1u << 24);
}

// Replaces the pixel outright, alpha included, with no blending.
void Put(Pixmap& pm, int x, int y, const Col& c)
{
    pm.WritePixel(x, y, c.argb());
}

// Source-over compositing on non-premultiplied colour. Source alpha is the colour's alpha times
// coverage, output alpha is sa + da(1 - sa), and each channel is the alpha-weighted mix divided by
// the output alpha. Pixels outside the image are ignored. Example: half-covered opaque red over
// opaque blue gives sa = 0.5, oa = 1 and channels (127.5, 0, 127.5), which pack as (128, 0, 128).
void Blend(Pixmap& pm, int x, int y, const Col& c, double coverage)
{
    if (x < 0 || y < 0 || x >= pm.Width() || y >= pm.Height()) return;
    double sa = std::clamp(c.a / 255.0 * coverage, 0.0, 1.0);
    if (sa <= 0) return;
    uint32_t d = pm.ReadPixel(x, y);
    double da = platform::AlphaOf(d) / 255.0;
    double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto ch = [&](double s, int dv) { return (s * sa + dv * da * (1 - sa)) / oa; };
    Col o{ch(c.r, platform::RedOf(d)), ch(c.g, platform::GreenOf(d)), ch(c.b, platform::BlueOf(d)),
          oa * 255.0};
    pm.WritePixel(x, y, o.argb());
}

// Scans the bounding box clipped to the image and tests each pixel at ss*ss sample centres. The
// colour is sampled once, at the pixel centre. With ss = 4 there are 16 samples, and 12 hits give
// coverage 0.75.
void Raster(Pixmap& pm, double x0, double y0, double x1, double y1, int ss,
            const std::function<bool(double, double)>& inside,
            const std::function<Col(double, double)>& colourAt)
{
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    // Taking ceil on the far edge includes the pixel that touches x1; any extra pixel simply gets
    // no hits.
    int ix1 = std::min(pm.Width() - 1, static_cast<int>(std::ceil(x1)));
    int iy1 = std::min(pm.Height() - 1, static_cast<int>(std::ceil(y1)));
    ss = std::max(1, ss);
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    double px = x + (sx + 0.5) / ss, py = y + (sy + 0.5) / ss;
                    if (inside(px, py)) ++hits;
                }
            }
            if (hits == 0) continue;
            Col c = colourAt(x + 0.5, y + 0.5);
            // Without supersampling, any hit counts as full coverage, and an opaque colour would
            // replace the pixel anyway, so blending is skipped.
            if (ss == 1 && c.a >= 255) {
                Put(pm, x, y, c);
            } else {
                Blend(pm, x, y, c, double(hits) / (ss * ss));
            }
        }
    }
}

// Even-odd crossing test. For each edge that straddles the horizontal line at y, the crossing x is
// computed, and the result toggles when the point lies left of it. Where a self-intersecting
// polygon overlaps itself an even number of times, the test treats it as outside.
bool InPolygon(const std::vector<P>& pts, double x, double y)
{
    bool in = false;
    size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const P& a = pts[i];
        const P& b = pts[j];
        // Comparing with strict > stops a vertex lying exactly on the line from being counted
        // twice. It also ensures b.y != a.y, so the division below never divides by zero.
        if ((a.y > y) != (b.y > y)) {
            double xc = (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
            if (x < xc) in = !in;
        }
    }
    return in;
}

// Fewer than three points enclose no area, so nothing is drawn; otherwise the vertex bounding box
// limits the raster.
void FillPolyFn(Pixmap& pm, const std::vector<P>& pts, const std::function<Col(double, double)>& fn,
                int ss)
{
    if (pts.size() < 3) return;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const P& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    Raster(
        pm, x0, y0, x1, y1, ss, [&](double x, double y) { return InPolygon(pts, x, y); }, fn);
}

void FillPoly(Pixmap& pm, const std::vector<P>& pts, const Col& c, int ss)
{
    FillPolyFn(
        pm, pts, [&](double, double) { return c; }, ss);
}

void FillRect(Pixmap& pm, double x, double y, double w, double h, const Col& c, int ss)
{
    // Negative w or h still work, because the bounds come from the min and max of the vertices and
    // the crossing test ignores winding.
    FillPoly(pm, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, c, ss);
}

// A zero or negative radius draws nothing.
void FillEllipse(Pixmap& pm, double cx, double cy, double rx, double ry, const Col& c, int ss)
{
    if (rx <= 0 || ry <= 0) return;
    Raster(
        pm, cx - rx, cy - ry, cx + rx, cy + ry, ss,
        [&](double x, double y) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
        },
        [&](double, double) { return c; });
}

void FillCircle(Pixmap& pm, double cx, double cy, double r, const Col& c, int ss)
{
    FillEllipse(pm, cx, cy, r, r, c, ss);
}

// Fills the annulus between r0 and r1 inclusive; r0 = 0 gives a full disc.
void FillRing(Pixmap& pm, double cx, double cy, double r0, double r1, const Col& c, int ss)
{
    Raster(
        pm, cx - r1, cy - r1, cx + r1, cy + r1, ss,
        [&](double x, double y) {
            double d = std::hypot(x - cx, y - cy);
            return d >= r0 && d <= r1;
        },
        [&](double, double) { return c; });
}

// Angles are in degrees from atan2 in image coordinates, where y grows downward, so increasing
// angles run clockwise on screen. Each sample's angle is taken relative to the normalised start
// and compared with the raw span a1 - a0. For example, a0 = 350 and a1 = 370 accept angles from
// 350 round to 10 degrees.
void FillSector(Pixmap& pm, double cx, double cy, double r0, double r1, double a0, double a1,
                const Col& c, int ss)
{
    auto norm = [](double a) {
        a = std::fmod(a, 360.0);
        return a < 0 ? a + 360.0 : a;
    };
    double start = norm(a0), span = a1 - a0;
    Raster(
        pm, cx - r1, cy - r1, cx + r1, cy + r1, ss,
        [&](double x, double y) {
            double d = std::hypot(x - cx, y - cy);
            if (d < r0 || d > r1) return false;
            double a = norm(std::atan2(y - cy, x - cx) * 180.0 / M_PI);
            return norm(a - start) <= span;
        },
        [&](double, double) { return c; });
}

// The stroke body is the segment offset by half the width on each side. A zero-length segment
// skips the body, so only round caps, when requested, show a dot.
void Line(Pixmap& pm, double x0, double y0, double x1, double y1, double width, const Col& c,
          int ss, bool roundCaps)
{
    double dx = x1 - x0, dy = y1 - y0;
    double len = std::hypot(dx, dy);
    double hw = width * 0.5;
    if (len > 1e-9) {
        // (nx, ny) is the direction turned 90 degrees and scaled to hw. A horizontal segment from
        // (0,0) to (10,0) with width 2 gives n = (0,1), with corners at y = 1 and y = -1.
        double nx = -dy / len * hw, ny = dx / len * hw;
        FillPoly(pm,
                 {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
                 c, ss);
    }
    if (roundCaps) {
        FillCircle(pm, x0, y0, hw, c, ss);
        FillCircle(pm, x1, y1, hw, c, ss);
    }
}

void Polyline(Pixmap& pm, const std::vector<P>& pts, double width, const Col& c, int ss,
              bool roundCaps)
{
    // Drawn into a mask first so that overlapping segments do not double the alpha.
    Pixmap mask(pm.Width(), pm.Height());
    mask.Fill(0);
    Col white = rgb(255, 255, 255);
    // Segments are drawn in opaque white, so only the mask's alpha carries coverage. A single
    // point becomes a dot of the stroke width, and an empty list leaves the image unchanged.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        Line(mask, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, width, white, ss, roundCaps);
    if (pts.size() == 1) FillCircle(mask, pts[0].x, pts[0].y, width * 0.5, white, ss);
    // The whole image is scanned, however small the line, and each covered pixel receives one
    // blend of c.
    for (int y = 0; y < pm.Height(); ++y)
        for (int x = 0; x < pm.Width(); ++x) {
            int a = platform::AlphaOf(mask.ReadPixel(x, y));
            if (a) Blend(pm, x, y, c, a / 255.0);
        }
}

// The radius is limited to half the shorter side so the corners never overlap. A sample is inside
// when its distance to the nearest point of the rectangle shrunk by r is at most r. Inside that
// shrunk rectangle the clamp returns the point itself, giving distance zero.
void RoundRect(Pixmap& pm, double x, double y, double w, double h, double r, const Col& c, int ss)
{
    r = std::min({r, w * 0.5, h * 0.5});
    Raster(
        pm, x, y, x + w, y + h, ss,
        [&](double px, double py) {
            if (px < x || py < y || px > x + w || py > y + h) return false;
            double cx = std::clamp(px, x + r, x + w - r);
            double cy = std::clamp(py, y + r, y + h - r);
            return std::hypot(px - cx, py - cy) <= r;
        },
        [&](double, double) { return c; });
}

// Alpha below 128 becomes fully transparent black. Any other pixel keeps its colour bits with
// alpha forced to 255, leaving a hard edge.
void Binarise(Pixmap& pm)
{
    for (int y = 0; y < pm.Height(); ++y)
        for (int x = 0; x < pm.Width(); ++x) {
            uint32_t p = pm.ReadPixel(x, y);
            pm.WritePixel(x, y, platform::AlphaOf(p) < 128 ? 0u : (p | 0xFF000000u));
        }
}

// Composites src onto dst with its top-left corner at (x,y). Fully transparent source pixels are
// skipped, and Blend drops any part outside dst.
void Paste(Pixmap& dst, const Pixmap& src, int x, int y)
{
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i) {
            uint32_t p = src.ReadPixel(i, j);
            if (platform::AlphaOf(p)) Blend(dst, x + i, y + j, FromARGB(p));
        }
}

// Paints c on every transparent pixel that has a 4-neighbour with alpha of at least 128.
// Neighbours are read from a copy, so pixels painted in this pass do not feed the test and the
// outline stays one pixel wide.
void Outline(Pixmap& pm, const Col& c)
{
    Pixmap copy = *pm.Copy();
    for (int y = 0; y < pm.Height(); ++y)
        for (int x = 0; x < pm.Width(); ++x) {
            if (platform::AlphaOf(copy.ReadPixel(x, y))) continue;
            bool edge = false;
            for (int k = 0; k < 4 && !edge; ++k) {
                static const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                edge = platform::AlphaOf(copy.ReadPixel(x + dx[k], y + dy[k])) >= 128;
            }
            if (edge) Put(pm, x, y, c);
        }
}

// Directories are created first; a failed write ends the process through Fail.
void SavePNG(const Pixmap& pm, const std::string& path)
{
    MakeParent(path);
    // Transparent pixels carry no colour, so the bytes do not depend on how a shape faded out.
    Pixmap clean = *pm.Copy();
    for (int y = 0; y < clean.Height(); ++y)
        for (int x = 0; x < clean.Width(); ++x)
            if (platform::AlphaOf(clean.ReadPixel(x, y)) == 0) clean.WritePixel(x, y, 0);
    if (!clean.SavePNG(path, 9)) Fail("cannot write " + path);
}

void SaveJPEG(const Pixmap& pm, const std::string& path, int quality)
{
    MakeParent(path);
    if (!pm.SaveJPEG(path, quality)) Fail("cannot write " + path);
}

// Binary mode writes the bytes unchanged. A short write and a failing fclose both count as
// failure, and fclose runs even after a short write.
void WriteText(const std::string& path, const std::string& bytes)
{
    MakeParent(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write " + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) Fail("cannot write " + path);
}

namespace {

// Stroke glyphs on a 4 x 6 grid (x right, y down); strokes separated by a
// break point (-1, -1).
const std::map<char, std::vector<P>>& Glyphs()
{
    // Built once, on the first call. A point with negative x ends the current stroke, and a stroke
    // left with a single point is drawn as a dot.
    static const std::map<char, std::vector<P>> g = {
        {'A', {{0, 6}, {2, 0}, {4, 6}, {-1, -1}, {0.7, 4}, {3.3, 4}}},
        {'B',
         {{0, 6},
          {0, 0},
          {3, 0},
          {4, 1},
          {4, 2},
          {3, 3},
          {0, 3},
          {-1, -1},
          {3, 3},
          {4, 4},
          {4, 5},
          {3, 6},
          {0, 6}}},
        {'C', {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}},
        {'D', {{0, 0}, {0, 6}, {2.5, 6}, {4, 4.5}, {4, 1.5}, {2.5, 0}, {0, 0}}},
        {'E', {{4, 0}, {0, 0}, {0, 6}, {4, 6}, {-1, -1}, {0, 3}, {3, 3}}},
        {'F', {{4, 0}, {0, 0}, {0, 6}, {-1, -1}, {0, 3}, {3, 3}}},
        {'G', {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3}, {2, 3}}},
        {'H', {{0, 0}, {0, 6}, {-1, -1}, {4, 0}, {4, 6}, {-1, -1}, {0, 3}, {4, 3}}},
        {'I', {{2, 0}, {2, 6}, {-1, -1}, {1, 0}, {3, 0}, {-1, -1}, {1, 6}, {3, 6}}},
        {'J', {{4, 0}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}},
        {'K', {{0, 0}, {0, 6}, {-1, -1}, {4, 0}, {0, 3.5}, {-1, -1}, {1.5, 2.5}, {4, 6}}},
        {'L', {{0, 0}, {0, 6}, {4, 6}}},
        {'M', {{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}},
        {'N', {{0, 6}, {0, 0}, {4, 6}, {4, 0}}},
        {'O', {{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}},
        {'P', {{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}},
        {'Q',
         {{1, 0},
          {3, 0},
          {4, 1},
          {4, 5},
          {3, 6},
          {1, 6},
          {0, 5},
          {0, 1},
          {1, 0},
          {-1, -1},
          {2.5, 4.5},
          {4.2, 6.3}}},
        {'R', {{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}, {-1, -1}, {2, 3}, {4, 6}}},
        {'S',
         {{4, 1},
          {3, 0},
          {1, 0},
          {0, 1},
          {0, 2},
          {1, 3},
          {3, 3},
          {4, 4},
          {4, 5},
          {3, 6},
          {1, 6},
          {0, 5}}},
        {'T', {{0, 0}, {4, 0}, {-1, -1}, {2, 0}, {2, 6}}},
        {'U', {{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}},
        {'V', {{0, 0}, {2, 6}, {4, 0}}},
        {'W', {{0, 0}, {1, 6}, {2, 3}, {3, 6}, {4, 0}}},
        {'X', {{0, 0}, {4, 6}, {-1, -1}, {4, 0}, {0, 6}}},
        {'Y', {{0, 0}, {2, 3}, {4, 0}, {-1, -1}, {2, 3}, {2, 6}}},
        {'Z', {{0, 0}, {4, 0}, {0, 6}, {4, 6}}},
        {'0', {{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}},
        {'1', {{1, 1.5}, {2.5, 0}, {2.5, 6}, {-1, -1}, {1, 6}, {4, 6}}},
        {'2', {{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.5}, {0, 6}, {4, 6}}},
        {'3',
         {{0, 1},
          {1, 0},
          {3, 0},
          {4, 1},
          {4, 2},
          {3, 3},
          {1.5, 3},
          {-1, -1},
          {3, 3},
          {4, 4},
          {4, 5},
          {3, 6},
          {1, 6},
          {0, 5}}},
        {'4', {{3, 6}, {3, 0}, {0, 4}, {4, 4}}},
        {'5', {{4, 0}, {0, 0}, {0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}},
        {'6',
         {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}},
        {'7', {{0, 0}, {4, 0}, {1.5, 6}}},
        {'8',
         {{1, 0},
          {3, 0},
          {4, 1},
          {4, 2},
          {3, 3},
          {1, 3},
          {0, 4},
          {0, 5},
          {1, 6},
          {3, 6},
          {4, 5},
          {4, 4},
          {3, 3},
          {-1, -1},
          {1, 3},
          {0, 2},
          {0, 1},
          {1, 0}}},
        {'9',
         {{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {4, 3}}},
        {'+', {{2, 1.5}, {2, 4.5}, {-1, -1}, {0.5, 3}, {3.5, 3}}},
        {'-', {{0.5, 3}, {3.5, 3}}},
        {'%',
         {{4, 0},
          {0, 6},
          {-1, -1},
          {0.5, 0.5},
          {1, 0.5},
          {1, 1.5},
          {0.5, 1.5},
          {0.5, 0.5},
          {-1, -1},
          {3, 4.5},
          {3.5, 4.5},
          {3.5, 5.5},
          {3, 5.5},
          {3, 4.5}}},
        {'.', {{2, 5.8}, {2, 6}}},
        {'!', {{2, 0}, {2, 4}, {-1, -1}, {2, 5.8}, {2, 6}}},
        {'?',
         {{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {2, 3.5}, {2, 4.3}, {-1, -1}, {2, 5.8}, {2, 6}}},
    };
    return g;
}

}  // namespace

// Each character advances 5.6 units of h/6, minus the trailing gap of 1.6 after the last one. For
// example, "AB" at h = 12 is (11.2 - 1.6) * 2 = 19.2 pixels. Characters without a glyph still
// count.
double TextWidth(const std::string& text, double h)
{
    double unit = h / 6.0;
    return text.empty() ? 0 : (text.size() * 5.6 - 1.6) * unit;
}

// Height h maps the 6-unit glyph grid, (x,y) is the top-left of the first cell and w is the stroke
// width in pixels. Characters missing from the table, such as lower case and space, move the
// cursor on but draw nothing.
void DrawText(Pixmap& pm, const std::string& text, double x, double y, double h, double w,
              const Col& c, int ss)
{
    double unit = h / 6.0;
    Pixmap mask(pm.Width(), pm.Height());
    mask.Fill(0);
    Col white = rgb(255, 255, 255);
    double cx = x;
    for (char ch : text) {
        auto it = Glyphs().find(ch);
        if (it != Glyphs().end()) {
            std::vector<P> stroke;
            // Draws the collected points as round-capped segments, so joints between segments show
            // no notches, then empties the stroke for the next run.
            auto flush = [&]() {
                for (size_t i = 0; i + 1 < stroke.size(); ++i)
                    Line(mask, stroke[i].x, stroke[i].y, stroke[i + 1].x, stroke[i + 1].y, w, white,
                         ss, true);
                if (stroke.size() == 1)
                    FillCircle(mask, stroke[0].x, stroke[0].y, w * 0.5, white, ss);
                stroke.clear();
            };
            for (const P& p : it->second) {
                // Only negative x marks a break; every real glyph coordinate is non-negative.
                if (p.x < 0) {
                    flush();
                    continue;
                }
                stroke.push_back({cx + p.x * unit, y + p.y * unit});
            }
            flush();
        }
        cx += 5.6 * unit;
    }
    // As in Polyline, blending the mask once keeps crossing strokes at the colour's own alpha.
    for (int j = 0; j < pm.Height(); ++j)
        for (int i = 0; i < pm.Width(); ++i) {
            int a = platform::AlphaOf(mask.ReadPixel(i, j));
            if (a) Blend(pm, i, j, c, a / 255.0);
        }
}

}  // namespace cg
