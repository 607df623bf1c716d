/*
 * Keeps triangles and lines within the sums SDL's software renderer can make without overflow.
 * FitsSoftwareRenderer repeats SDL's own conversions to test a triangle. SplitTriangle hands a
 * triangle that fails to a recursive Splitter, which cuts it to the margin box and fans the
 * result, then halves what is still too large along its longest edge until every piece fits.
 * CutLine cuts a segment to the same box.
 */
#include "platform/SdlGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::detail {
namespace {

// At t = 0 this gives a and at t = 1 it gives b, so a cut point carries the texture coordinates of
// its place on the edge.
GeoPoint Between(const GeoPoint& a, const GeoPoint& b, double t)
{
    return GeoPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                    a.v + (b.v - a.v) * t};
}

// The part of a convex polygon where inside(p) >= 0 (one side of a line).
template <class Inside>
std::vector<GeoPoint> CutPolygon(const std::vector<GeoPoint>& in, Inside inside)
{
    std::vector<GeoPoint> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const GeoPoint& a = in[i];
        const GeoPoint& b = in[(i + 1) % in.size()];
        const double da = inside(a), db = inside(b);
        if (da >= 0) out.push_back(a);
        // The edge crosses the line, so its crossing point is added: da / (da - db) is where
        // inside reaches zero. For example, da = 2 and db = -6 give t = 0.25.
        if ((da >= 0) != (db >= 0)) out.push_back(Between(a, b, da / (da - db)));
    }
    return out;
}

// Holds references to SplitTriangle's clip rectangle and callback, so it lives only for that call.
struct Splitter {
    int texW, texH, width, height;
    const PixelRect& clip;
    const std::function<void(const GeoPoint (&)[3])>& draw;

    void Piece(const GeoPoint t[3], int depth) const
    {
        const double x0 = std::min({t[0].x, t[1].x, t[2].x}),
                     x1 = std::max({t[0].x, t[1].x, t[2].x});
        const double y0 = std::min({t[0].y, t[1].y, t[2].y}),
                     y1 = std::max({t[0].y, t[1].y, t[2].y});
        // Drops pieces whose bounds miss the clip rectangle widened by a pixel; the negated test
        // drops NaN corners too, since every comparison with NaN is false.
        if (!(x1 >= clip.x - 1 && x0 <= clip.x + clip.w + 1 && y1 >= clip.y - 1 &&
              y0 <= clip.y + clip.h + 1))
            return;  // also NaN
        if (FitsSoftwareRenderer(t, texW, texH, width, height)) {
            const GeoPoint piece[3] = {t[0], t[1], t[2]};
            draw(piece);
            return;
        }
        // Caps the recursion for triangles that never fit; pieces past the cap are not drawn.
        if (depth >= 48) return;
        const double lo = -kGeometryMargin;
        const double right = width + kGeometryMargin, bottom = height + kGeometryMargin;
        // A triangle cut by four edges has at most seven corners, so the fan gives at most five
        // pieces.
        if (x0 < lo || x1 > right || y0 < lo || y1 > bottom) {
            std::vector<GeoPoint> poly(t, t + 3);
            poly = CutPolygon(poly, [&](const GeoPoint& p) { return p.x - lo; });
            poly = CutPolygon(poly, [&](const GeoPoint& p) { return right - p.x; });
            poly = CutPolygon(poly, [&](const GeoPoint& p) { return p.y - lo; });
            poly = CutPolygon(poly, [&](const GeoPoint& p) { return bottom - p.y; });
            for (GeoPoint& p : poly) {  // a hair outside after rounding
                p.x = std::clamp(p.x, lo, right);
                p.y = std::clamp(p.y, lo, bottom);
            }
            for (size_t k = 1; k + 1 < poly.size(); ++k) {
                const GeoPoint fan[3] = {poly[0], poly[k], poly[k + 1]};
                Piece(fan, depth + 1);
            }
            return;
        }
        // Splitting the longest edge at its middle halves the area each time.
        int longest = 0;
        double most = -1;
        for (int k = 0; k < 3; ++k) {
            const GeoPoint& a = t[k];
            const GeoPoint& b = t[(k + 1) % 3];
            const double d = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            if (d > most) {
                most = d;
                longest = k;
            }
        }
        const GeoPoint& a = t[longest];
        const GeoPoint& b = t[(longest + 1) % 3];
        const GeoPoint& c = t[(longest + 2) % 3];
        const GeoPoint mid = Between(a, b, 0.5);
        const GeoPoint first[3] = {a, mid, c}, second[3] = {mid, b, c};
        Piece(first, depth + 1);
        Piece(second, depth + 1);
    }
};

}  // namespace

// Positions are cut to int and doubled as SDL does, and area is the doubled cross product. For
// example, corners (0,0), (100,0) and (0,100) give area 200·200 = 40000; with a largest texel of
// 256 the product 10,240,000 is far below 2^30.
bool FitsSoftwareRenderer(const GeoPoint t[3], int texW, int texH, int width, int height)
{
    const double lo = -kGeometryMargin;
    const double right = width + kGeometryMargin, bottom = height + kGeometryMargin;
    int64_t x[3], y[3];
    int64_t texel = 0;
    for (int k = 0; k < 3; ++k) {
        // A corner outside the box fails before the int conversions could overflow.
        if (!(t[k].x >= lo && t[k].x <= right && t[k].y >= lo && t[k].y <= bottom))
            return false;  // also NaN
        x[k] = int64_t{static_cast<int>(static_cast<float>(t[k].x))} * 2;
        y[k] = int64_t{static_cast<int>(static_cast<float>(t[k].y))} * 2;
        // Untextured triangles pass texW = texH = 0, so texel stays 0 and only the box test
        // counts.
        texel = std::max({texel, int64_t{static_cast<int>(static_cast<float>(t[k].u) * texW)},
                          int64_t{static_cast<int>(static_cast<float>(t[k].v) * texH)}});
    }
    const int64_t area = std::abs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
    return static_cast<double>(texel) * static_cast<double>(area) < kGeometryProduct;
}

void SplitTriangle(const GeoPoint t[3], int texW, int texH, int width, int height,
                   const PixelRect& clip, const std::function<void(const GeoPoint (&)[3])>& draw)
{
    Splitter{texW, texH, width, height, clip, draw}.Piece(t, 0);
}

bool CutLine(float& ax, float& ay, float& bx, float& by, int width, int height)
{
    const double lo = -kGeometryMargin;
    const double right = width + kGeometryMargin, bottom = height + kGeometryMargin;
    const double x0 = ax, y0 = ay, dx = double(bx) - ax, dy = double(by) - ay;
    if (!(std::isfinite(dx) && std::isfinite(dy))) return false;
    // t0 and t1 bound the kept part as fractions from a to b. Each edge raises t0 where the
    // segment enters and lowers t1 where it leaves.
    double t0 = 0, t1 = 1;
    // Liang and Barsky: the part of the segment on the inner side of each edge.
    auto edge = [&](double p, double q) {
        // If the segment is parallel to this edge, it is kept or dropped by the side its start
        // lies on.
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!(edge(-dx, x0 - lo) && edge(dx, right - x0) && edge(-dy, y0 - lo) &&
          edge(dy, bottom - y0)))
        return false;
    // Ends already inside keep their exact values.
    if (t0 > 0) {
        ax = static_cast<float>(x0 + t0 * dx);
        ay = static_cast<float>(y0 + t0 * dy);
    }
    if (t1 < 1) {
        bx = static_cast<float>(x0 + t1 * dx);
        by = static_cast<float>(y0 + t1 * dy);
    }
    return true;
}

}  // namespace platform::detail
