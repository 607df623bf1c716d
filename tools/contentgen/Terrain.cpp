// Ground and water tiles, river banks, caustics, the black surround, the
// delete mark and the trees.
#include <algorithm>
#include <cmath>

#include "tools/contentgen/Content.h"

namespace cg {

// True when the centre of pixel (x, y) lies in the 32 x 16 tile diamond whose top row is oy: dx/16
// + dy/8 <= 1, scaled by 128. At oy 0, pixel (0, 8) gives 15.5 * 8 + 0.5 * 16 = 132 and is out,
// while (1, 8) gives 124 and is in.
bool InDiamond(int x, int y, int oy)
{
    double dx = std::fabs(x + 0.5 - 16.0), dy = std::fabs(y - oy + 0.5 - 8.0);
    return dx * 8.0 + dy * 16.0 <= 128.0;
}

// Maps a screen point to tile coordinates, with ly the y of the diamond's left and right corners.
// With ly 8 the left corner (0, 8) gives u = v = 0, the bottom (16, 16) gives u 1 and v 0, the
// right (32, 8) gives 1 and 1, the top (16, 0) gives 0 and 1, and the centre gives 0.5 and 0.5. So
// v = 0 is the lower-left edge and u = 1 the lower-right one.
void TileUV(double px, double py, double ly, double& u, double& v)
{
    double sx = px, sy = py - ly;
    u = (sx / 16.0 + sy / 8.0) * 0.5;
    v = (sx / 16.0 - sy / 8.0) * 0.5;
}

// Fills three faces of the box spanning u0..u1, v0..v1 and z0..z1 through the projection iso, each
// face in its own colour.
void BoxFaces(Pixmap& pm, const Iso& iso, double u0, double v0, double u1, double v1, double z0,
              double z1, const Col& left, const Col& right, const Col& top)
{
    // Left face: the side toward -y (lower left on screen).
    FillPoly(pm, {iso.At(u0, v0, z0), iso.At(u1, v0, z0), iso.At(u1, v0, z1), iso.At(u0, v0, z1)},
             left);
    // Right face: the side toward +x (lower right on screen).
    FillPoly(pm, {iso.At(u1, v0, z0), iso.At(u1, v1, z0), iso.At(u1, v1, z1), iso.At(u1, v0, z1)},
             right);
    // The top face at height z1 is filled after both sides, so it is painted over them wherever
    // they share pixels.
    FillPoly(pm, {iso.At(u0, v0, z1), iso.At(u1, v0, z1), iso.At(u1, v1, z1), iso.At(u0, v1, z1)},
             top);
}

// Lays the frames side by side from x = 0, aligned at the top. The width is the sum of their
// widths and the height is the tallest frame, so the space below a shorter frame stays cleared.
// Pixels are copied as they are, without blending.
std::shared_ptr<Pixmap> Strip(const std::vector<std::shared_ptr<Pixmap>>& frames)
{
    int w = 0, h = 0;
    for (auto& f : frames) {
        w += f->Width();
        h = std::max(h, f->Height());
    }
    auto out = Pixmap::Create(w, h);
    out->Fill(0);
    int x = 0;
    for (auto& f : frames) {
        for (int j = 0; j < f->Height(); ++j)
            for (int i = 0; i < f->Width(); ++i) out->WritePixel(x + i, j, f->ReadPixel(i, j));
        x += f->Width();
    }
    return out;
}

namespace {

const Col kGrass = rgb(104, 146, 62);
const Col kSoil = rgb(122, 92, 60);
const Col kSand = rgb(204, 186, 134);

// Per-pixel grass colour: m is smooth noise stretched twice as much along x as along y, and n is a
// per-pixel hash that adds grain.
Col GrassAt(int x, int y, int seed, const Col& base)
{
    double n = Hash01(x, y, seed);
    double m = ValueNoise(x * 0.35, y * 0.7, seed + 7);
    // With m and n between 0 and 1, the shade factor runs from 0.86 to 1.08.
    Col c = Shade(base, 0.9 + 0.14 * m + 0.08 * (n - 0.5));
    // These two cases replace the shaded colour outright instead of adjusting it.
    if (n > 0.93) c = Shade(base, 1.18);  // blades catching the light
    if (n < 0.05) c = Shade(base, 0.78);
    return c;
}

// Fills the diamond with grass, then scatters extras small details drawn from an Rng seeded from
// seed, so the same seed gives the same tile.
std::shared_ptr<Pixmap> GroundTile(int seed, const Col& base, int extras)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    Rng rng(seed * 977 + 13);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            if (InDiamond(x, y)) Put(*pm, x, y, GrassAt(x, y, seed, base));
    // A few details well inside the diamond so that no edge shows a seam.
    for (int i = 0; i < extras; ++i) {
        int x = rng.Int(8, 23), y = rng.Int(4, 11);
        // Skips spots whose neighbours two pixels to either side leave the diamond; a skipped draw
        // has still used up its random numbers.
        if (!InDiamond(x - 2, y) || !InDiamond(x + 2, y)) continue;
        // The kind of detail cycles with seed plus index: for seed 12 with two extras, i = 0 gives
        // 12 % 4 = 0, a buttercup, and i = 1 gives a daisy.
        switch ((seed + i) % 4) {
            case 0:
                Put(*pm, x, y, rgb(236, 226, 110));
                break;  // buttercup
            case 1:
                Put(*pm, x, y, rgb(240, 240, 236));
                break;  // daisy
            case 2:     // pebble
                Put(*pm, x, y, rgb(150, 146, 132));
                Put(*pm, x + 1, y, rgb(120, 116, 104));
                break;
            default:
                Put(*pm, x, y, Shade(base, 0.7));
                Put(*pm, x, y - 1, Shade(base, 1.2));
                break;
        }
    }
    return pm;
}

// Soil below a front edge of the map: left = the lower-left edge, else the
// lower-right one. The top of the band shows the surface colour.
std::shared_ptr<Pixmap> EdgePicture(bool left, int seed, const Col& lip, int lipRows,
                                    int width = 32, int xoff = 0)
{
    // The 48 rows hold the edge line, which is lowest at y 16, plus the 32-row band below it.
    auto pm = Pixmap::Create(width, 48);
    pm->Fill(0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < width; ++x) {
            // With width 16 the caller draws one half on its own. xoff 16 shifts the picture onto
            // the right half, whose pixels would otherwise all be skipped.
            int gx = x + xoff;  // x within a 32-wide tile
            // edgeY follows the diamond's lower edges: the left one runs from (0, 8) down to (16,
            // 16), the right one from (16, 16) back up to (32, 8).
            double edgeY = left ? 8.0 + gx * 0.5 : 16.0 - (gx - 16) * 0.5;
            if (left && gx >= 16) continue;
            if (!left && gx < 16) continue;
            // d is the depth below the edge, and only a band 32 pixels deep is drawn.
            double d = y + 0.5 - edgeY;
            if (d < 0 || d > 32) continue;
            Col c;
            // The first lipRows rows of the band show the surface colour.
            if (d < lipRows) {
                c = lip;
            } else {
                // Strata change every 8 pixels, each one 0.09 darker than the one above. The noise
                // depends only on gx, so the layer boundaries wave along the edge but stay level
                // down a column.
                double layer = std::floor((d + 3 * ValueNoise(gx * 0.2, 0, seed)) / 8.0);
                c = Shade(kSoil, 1.0 - 0.09 * layer + 0.08 * (Hash01(gx, y, seed) - 0.5));
                if (Hash01(gx, y, seed + 5) > 0.96) c = rgb(140, 134, 120);  // stones
            }
            // The right-hand face is darker overall, and its lowest three rows (d above 29) are
            // darker still.
            if (!left) c = Shade(c, 0.78);
            if (d > 29) c = Shade(c, 0.7);
            Put(*pm, x, y, c);
        }
    return pm;
}

Col WaterBase(double x, double y, int seed)
{
    double n = ValueNoise(x * 0.25, y * 0.5, seed);
    // The alpha given here is replaced by the caller.
    return rgb(38 + int(14 * n), 96 + int(16 * n), 138 + int(12 * n), 0);
}

std::shared_ptr<Pixmap> WaterTile(int seed)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    Rng rng(seed * 31 + 7);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InDiamond(x, y)) continue;
            Col c = WaterBase(x, y, seed);
            // Alpha stays between 128 and 254: the caustics below show through.
            c.a = 168 + 30 * ValueNoise(x * 0.3, y * 0.6, seed + 3);
            Put(*pm, x, y, c);
        }
    // Short horizontal glints.
    for (int i = 0; i < 4; ++i) {
        // Four glints are placed at random spots. Each glint pixel is tested on its own, so a
        // glint that runs past the rim is clipped.
        int x = rng.Int(6, 24), y = rng.Int(3, 12), len = rng.Int(2, 4);
        for (int k = 0; k < len; ++k)
            if (InDiamond(x + k, y)) Put(*pm, x + k, y, rgb(150, 200, 228, 226));
    }
    return pm;
}

// Bank overlay: sand along the sides that face water. n, e, s, w follow the
// tile directions 0 (lower-left edge), 1 (lower-right), 2 (upper-right),
// 3 (upper-left).
std::shared_ptr<Pixmap> BankFrame(bool n, bool e, bool s, bool w, int seed)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InDiamond(x, y)) continue;
            double u, v;
            TileUV(x + 0.5, y + 0.5, 8.0, u, v);
            // best ends as the smallest distance, in tile units, from this pixel to any
            // water-facing edge; it stays 1e9 when no side is on.
            double best = 1e9;
            auto side = [&](bool on, double dist, double along, int k) {
                if (!on) return;
                // The wobble is 0.07 times a noise term times sin(pi * along). That sine is 0 at
                // both corners, so neighbouring frames meet at the corners at an undisturbed
                // distance.
                double wave = 0.07 * std::sin(M_PI * std::clamp(along, 0.0, 1.0)) *
                              (ValueNoise(along * 5, k, seed) - 0.5) * 2;
                best = std::min(best, dist + wave);
            };
            // dist is the tile coordinate that is 0 on that edge (see TileUV): v for edge 0, 1 - u
            // for edge 1, 1 - v for edge 2 and u for edge 3.
            side(n, v, u, 0);
            side(e, 1 - u, v, 1);
            side(s, 1 - v, u, 2);
            side(w, u, v, 3);
            // Bands by distance: below 0.07 is the wet edge, below 0.22 is sand, up to 0.3 is a
            // sand-grass mix on about half the pixels, and beyond that nothing is drawn. The tile
            // centre lies 0.5 from every edge and so stays clear.
            if (best > 0.3) continue;
            Col c;
            if (best < 0.07) {
                c = rgb(120, 110, 84);  // wet edge
            } else if (best < 0.22) {
                c = Shade(kSand, 0.94 + 0.12 * Hash01(x, y, seed));
            } else {
                c = Mix(kSand, kGrass, 0.55);  // sparse grass on sand
                if (Hash01(x, y, seed + 1) > 0.5) continue;
            }
            Put(*pm, x, y, c);
        }
    return pm;
}

std::shared_ptr<Pixmap> Caustics(bool streaks)
{
    // A 256-pixel square: with streaks it holds light lines on transparency, without streaks a
    // dark blue noise field on every pixel.
    const int S = 256;
    auto pm = Pixmap::Create(S, S);
    pm->Fill(0);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            if (!streaks) {
                double n = Fbm(x / 32.0, y / 32.0, 71, 4, 8, 8);
                Col c = rgb(22 + int(22 * n), 70 + int(30 * n), 104 + int(30 * n));
                Put(*pm, x, y, c);
            } else {
                // The noise period divides the image, so the texture tiles.
                double n = Fbm(x / 32.0, y / 32.0, 93, 3, 8, 8);
                // ridge is 1 where n is 0.5 and falls to 0 where n is 0 or 1; the tenth power
                // keeps only thin lines near those crests.
                double ridge = 1.0 - std::fabs(2.0 * n - 1.0);
                double k = std::pow(ridge, 10.0);
                // Example of the cut: ridge 0.8 gives about 0.107 and is drawn, while ridge 0.75
                // gives about 0.056 and stays transparent.
                if (k < 0.08) continue;
                Col c = rgb(196, 236, 255, 0);
                // Alpha grows with k up to a cap: k 0.107 gives about 25, and any k above about
                // 0.87 reaches the cap of 200.
                c.a = std::min(200.0, k * 230.0);
                Put(*pm, x, y, c);
            }
        }
    return pm;
}

// Trees on a 32 x 32 frame; the tile's centre is at (16, 24).
void Shadow(Pixmap& pm, double cx, double cy, double rx, double ry)
{
    // Each tree function draws all its shadows before any trunk or crown, so a shadow never covers
    // a neighbouring tree.
    FillEllipse(pm, cx, cy, rx, ry, rgb(62, 94, 44));
}

// A roughly round crown whose radius, as a fraction 0.86 + 0.14 * noise of r, wobbles with the
// angle around the centre. The test runs over a box one pixel wider than r on each side.
void Crown(Pixmap& pm, double cx, double cy, double r, const Col& base, int seed)
{
    Raster(
        pm, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, 1,
        [&](double x, double y) {
            double a = std::atan2(y - cy, x - cx);
            double rr = r * (0.86 + 0.14 * ValueNoise(a * 2.5 + 10, 0, seed));
            return std::hypot(x - cx, y - cy) <= rr;
        },
        [&](double x, double y) {
            // Light falls from the upper left: l is 1.1 at the centre and 1.1 - 0.245 = 0.855 at
            // the crown's right or bottom edge.
            double l = 1.1 - 0.35 * ((x - cx) + (y - cy)) / r * 0.7;
            double d = Hash01(int(x), int(y), seed);
            double clump = ValueNoise(x * 0.5, y * 0.5, seed + 9);
            Col c = Shade(base, l * (0.82 + 0.3 * clump));
            if (d > 0.9) c = Shade(c, 1.2);
            return c;
        });
}

// Fills from y1, the top, down to the foot y0, w wide and centred on x, then repaints the right
// half darker.
void Trunk(Pixmap& pm, double x, double y0, double y1, double w, const Col& c)
{
    FillRect(pm, x - w / 2, y1, w, y0 - y1, c);
    FillRect(pm, x, y1, w / 2, y0 - y1, Shade(c, 0.75));
}

std::shared_ptr<Pixmap> Broadleaf(int variant)
{
    auto pm = Pixmap::Create(32, 32);
    pm->Fill(0);
    Rng rng(400 + variant);
    static const Col greens[] = {rgb(64, 122, 46), rgb(76, 132, 50), rgb(58, 112, 52),
                                 rgb(90, 134, 48), rgb(70, 126, 60)};
    Col g = greens[variant % 5];
    // Variants 0-2 have one tree, 3-5 have two, and 6 and up have three. The single tree shrinks
    // with the variant, from r 8 for variant 0 to 7 for variant 2.
    int count = variant < 3 ? 1 : (variant < 6 ? 2 : 3);
    struct T {
        double x, y, r;
    };
    std::vector<T> trees;
    if (count == 1) trees.push_back({16, 24, 8.0 - variant * 0.5});
    if (count == 2) {
        trees.push_back({11.5, 23, 5.5});
        // The right tree shrinks by 0.4 per variant: 6.5 for variant 3, 5.7 for variant 5.
        trees.push_back({20, 25.5, 6.5 - (variant - 3) * 0.4});
    }
    if (count == 3) {
        trees.push_back({16, 21.5, 5});
        trees.push_back({10, 25, 4.5});
        trees.push_back({21.5, 26, 5});
    }
    for (auto& t : trees) Shadow(*pm, t.x + 1, t.y + 0.5, t.r * 0.9, t.r * 0.4);
    for (auto& t : trees) {
        // The crown's centre sits at y - r - 2. For r 8 at y 24 the crown covers rows 6 to 22,
        // while the trunk runs from 24 up to 15 and its top is hidden under the crown.
        double top = t.y - t.r * 2.0 - 2;
        Trunk(*pm, t.x, t.y, t.y - t.r - 1, std::max(1.5, t.r * 0.3), rgb(98, 72, 46));
        // Each tree gets its own tint from rng and its own noise seed from the variant and its x.
        Crown(*pm, t.x, top + t.r, t.r, Shade(g, 0.94 + 0.12 * rng.Real()), variant * 7 + int(t.x));
    }
    Binarise(*pm);
    Outline(*pm, rgb(34, 58, 30));
    return pm;
}

std::shared_ptr<Pixmap> Conifer(int variant)
{
    auto pm = Pixmap::Create(32, 32);
    pm->Fill(0);
    struct T {
        double x, y, h, w;
    };
    std::vector<T> trees;
    // Any variant above 2 leaves trees empty, so the frame stays blank.
    if (variant == 0) trees = {{16, 24.5, 21, 6.5}};
    if (variant == 1) trees = {{11.5, 23, 17, 5}, {20.5, 25.5, 19, 5.5}};
    if (variant == 2) trees = {{15.5, 21.5, 16, 4.5}, {10, 25, 13, 4}, {22, 26, 15, 4.5}};
    for (auto& t : trees) Shadow(*pm, t.x + 1, t.y + 0.5, t.w * 0.9, t.w * 0.35);
    for (auto& t : trees) {
        Trunk(*pm, t.x, t.y, t.y - 3, 1.5, rgb(90, 64, 40));
        int tiers = 3;
        // Three stacked triangles, each half as tall as the tree, rising 0.26 h and narrowing by
        // 22 % per tier. For variant 0 (h 21, w 6.5) their bases lie at 22.5, about 17.0 and about
        // 11.6, with half-widths of 6.5, about 5.1 and about 3.6.
        for (int k = 0; k < tiers; ++k) {
            double base = t.y - 2 - k * t.h * 0.26;
            double top = base - t.h * 0.5;
            double w = t.w * (1.0 - k * 0.22);
            Col c = rgb(40, 92, 58);
            FillPoly(*pm, {{t.x, top}, {t.x + w, base}, {t.x - w, base}},
                     Shade(c, 0.95 + 0.08 * k));
            // Later tiers cover earlier ones, and the right half of each tier is repainted darker.
            FillPoly(*pm, {{t.x, top}, {t.x + w, base}, {t.x + 0.5, base}}, Shade(c, 0.72));
        }
    }
    Binarise(*pm);
    Outline(*pm, rgb(24, 48, 34));
    return pm;
}

std::shared_ptr<Pixmap> Birch(int variant)
{
    auto pm = Pixmap::Create(32, 32);
    pm->Fill(0);
    // Variant 0 is a pair of smaller trees; any other variant is a single tree.
    std::vector<std::pair<double, double>> pos =
        variant == 0 ? std::vector<std::pair<double, double>>{{13, 23}, {20, 25.5}}
                     : std::vector<std::pair<double, double>>{{16, 24}};
    for (auto& p : pos) Shadow(*pm, p.first + 1, p.second + 0.5, 4.5, 2);
    for (auto& p : pos) {
        double x = p.first, y = p.second;
        FillRect(*pm, x - 0.75, y - 12, 1.5, 12, rgb(232, 230, 222));
        // Four dark bark marks, three pixels apart, going upward from two pixels above the foot.
        for (int k = 0; k < 4; ++k) Put(*pm, int(x), int(y - 2 - k * 3), rgb(50, 50, 48));
        double r = variant == 0 ? 4.5 : 6.0;
        Crown(*pm, x, y - 13 - r * 0.4, r, rgb(122, 168, 70), int(x) * 3 + variant);
        // A second, smaller crown placed lower and to the right fills out the first one.
        Crown(*pm, x + 1.5, y - 9 - r * 0.3, r * 0.6, rgb(112, 160, 64), int(x) * 5 + 2);
    }
    Binarise(*pm);
    Outline(*pm, rgb(52, 78, 36));
    return pm;
}

std::shared_ptr<Pixmap> Poplar(int variant)
{
    auto pm = Pixmap::Create(32, 32);
    pm->Fill(0);
    std::vector<std::pair<double, double>> pos =
        variant == 0 ? std::vector<std::pair<double, double>>{{16, 24}}
                     : std::vector<std::pair<double, double>>{{12, 23}, {17, 25}, {22, 24}};
    for (auto& p : pos) Shadow(*pm, p.first + 1, p.second + 0.5, 3.5, 1.5);
    for (auto& p : pos) {
        double x = p.first, y = p.second;
        double h = variant == 0 ? 22 : 18;
        FillRect(*pm, x - 0.75, y - 4, 1.5, 4, rgb(92, 70, 46));
        Raster(
            *pm, x - 5, y - h - 1, x + 5, y - 2, 1,
            [&](double px, double py) {
                // t runs from 0 at the tip (y - h) to 1 three pixels above the foot. The
                // half-width follows sin(pi * t^0.8), which is 0 at both ends and widest near t
                // 0.42, above the middle.
                double t = (py - (y - h)) / (h - 3);
                if (t < 0 || t > 1) return false;
                double half = (variant == 0 ? 3.8 : 2.8) * std::sin(M_PI * std::pow(t, 0.8));
                return std::fabs(px - x) <= half;
            },
            [&](double px, double py) {
                // The left side is lighter, and the shade falls off toward the right.
                double l = 1.08 - 0.25 * (px - x) / 3.0;
                return Shade(rgb(78, 128, 54), l * (0.86 + 0.25 * ValueNoise(px, py * 0.6, 41)));
            });
    }
    Binarise(*pm);
    Outline(*pm, rgb(36, 62, 30));
    return pm;
}

std::shared_ptr<Pixmap> DeleteMark()
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InDiamond(x, y)) continue;
            // A pixel counts as rim when a neighbour two pixels to the side, or one pixel up or
            // down, leaves the diamond, which matches the 2:1 shape.
            bool rim = !InDiamond(x - 2, y) || !InDiamond(x + 2, y) || !InDiamond(x, y - 1) ||
                       !InDiamond(x, y + 1);
            double u, v;
            TileUV(x + 0.5, y + 0.5, 8.0, u, v);
            // In screen terms u - v is sy/8 and u + v is sx/16, so the two tests give a row band
            // about 1.4 pixels tall and a column band about 2.9 pixels wide. Together they form an
            // upright cross, cut to the middle of the tile by the 0.3 limits. The cross is drawn
            // after the rim and wins where they meet.
            bool cross = (std::fabs(u - 0.5) < 0.3 && std::fabs(v - 0.5) < 0.3) &&
                         (std::fabs(u - v) < 0.09 || std::fabs(u + v - 1) < 0.09);
            if (rim) Put(*pm, x, y, rgb(230, 40, 30));
            if (cross) Put(*pm, x, y, rgb(255, 70, 50));
        }
    return pm;
}

}  // namespace

void MakeTerrain(const std::string& data)
{
    // Ground tiles go into the plugin folder; banks, caustics and trees go into gfx/natur, and the
    // black and delete marks into gfx/felder.
    const std::string plug = data + "/plugins/ground/";
    // Grass in five moods; ground tiles are chosen at random, so they differ only softly.
    const Col grasses[] = {kGrass, rgb(100, 142, 60), rgb(108, 150, 64), rgb(98, 146, 66),
                           rgb(110, 146, 58)};
    // Grass set i is written as gras_(i+1) along with its left and right edges. The seeds 11-15,
    // 21-25 and 31-35 keep every picture distinct, and extras i * 2 gives gras_1 no details.
    for (int i = 0; i < 5; ++i) {
        std::string n = "gras_" + std::to_string(i + 1);
        SavePNG(*GroundTile(11 + i, grasses[i], i * 2), plug + n + ".png");
        SavePNG(*EdgePicture(true, 21 + i, Shade(grasses[i], 0.85), 2), plug + n + "_left.png");
        SavePNG(*EdgePicture(false, 31 + i, Shade(grasses[i], 0.85), 2), plug + n + "_right.png");
    }
    // Water edges show five rows of water blue on top, where grass edges show two rows of grass.
    for (int i = 0; i < 4; ++i) {
        std::string n = "wasser_" + std::to_string(i + 1);
        SavePNG(*WaterTile(51 + i), plug + n + ".png");
        SavePNG(*EdgePicture(true, 61 + i, rgb(44, 92, 126), 5), plug + n + "_left.png");
        SavePNG(*EdgePicture(false, 71 + i, rgb(44, 92, 126), 5), plug + n + "_right.png");
    }

    // River banks: base frames in the order of the water-side table, twice.
    static const bool sides[15][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1},
                                      {1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 1},
                                      {1, 1, 0, 0}, {1, 0, 1, 1}, {1, 1, 1, 0}, {0, 1, 1, 1},
                                      {1, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}};
    // The table holds the 15 non-empty combinations of water sides; a frame with no water side is
    // not among them.
    std::vector<std::shared_ptr<Pixmap>> banks, earth;
    // k % 15 walks the table twice, and the seeds 100-129 make the second pass wobble differently.
    // The strip is 30 * 32 = 960 pixels wide.
    for (int k = 0; k < 30; ++k) {
        const bool* s = sides[k % 15];
        banks.push_back(BankFrame(s[0], s[1], s[2], s[3], 100 + k));
    }
    // Earth frames alternate between left and right halves, each 16 wide, so the strip has 60
    // frames and is also 960 pixels wide, at 48 tall.
    for (int k = 0; k < 30; ++k) {
        earth.push_back(EdgePicture(true, 200 + k, kSand, 3, 16, 0));
        earth.push_back(EdgePicture(false, 260 + k, kSand, 3, 16, 16));
    }
    SavePNG(*Strip(banks), data + "/gfx/natur/flussufer.png");
    SavePNG(*Strip(earth), data + "/gfx/natur/flussufer_earth.png");
    SavePNG(*Caustics(true), data + "/gfx/natur/tex_caustics_001.png");
    SavePNG(*Caustics(false), data + "/gfx/natur/tex_caustics_002.png");

    // A black diamond on a cleared 32 x 16 frame.
    auto black = Pixmap::Create(32, 16);
    black->Fill(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            if (InDiamond(x, y)) Put(*black, x, y, rgb(0, 0, 0));
    SavePNG(*black, data + "/gfx/felder/black.png");
    SavePNG(*DeleteMark(), data + "/gfx/felder/delete.png");

    // Frame order in the strip: broadleaf 0-8, conifer 9-11, birch 12-13 and poplar 14-15; 16
    // frames of 32 pixels give a width of 512.
    std::vector<std::shared_ptr<Pixmap>> trees;
    for (int i = 0; i < 9; ++i) trees.push_back(Broadleaf(i));
    for (int i = 0; i < 3; ++i) trees.push_back(Conifer(i));
    for (int i = 0; i < 2; ++i) trees.push_back(Birch(i));
    for (int i = 0; i < 2; ++i) trees.push_back(Poplar(i));
    SavePNG(*Strip(trees), data + "/gfx/natur/trees.png");
}

}  // namespace cg
