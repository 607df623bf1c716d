// Buildings of every kind and tech level, parks, award buildings and the
// worker pictures. A building image is (SizeX + SizeY) x 16 pixels wide; its
// footprint diamond lies at the bottom, the left corner at (0, height -
// N x 8), which is where the game puts the corner tile's screen position.
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// Bundles what every drawing helper needs for one design: the picture to paint into, the
// projection, the footprint size and a random source. MakeBuildings and SmokeTable each build one
// per design and hand it to the design's draw lambda, which passes it on to the helpers. Of the
// helpers in this file, only Windows draws from the random source, so the pattern of lit windows
// depends on the seed and on how many windows were drawn before.
struct Ctx {
    Pixmap& pm;
    // Converts tile coordinates u, v and a height z into image pixels; both callers build it with
    // ly = imgH − n × 8, so the footprint's left corner sits n × 8 pixels above the bottom edge.
    Iso iso;
    // Side length of the square footprint in tiles; Lot spans 0..n on both axes, and the image is
    // n × 32 pixels wide.
    int n;
    Rng rng;
};

// ---------------------------------------------------------------- helpers

void Lot(Ctx& c, const Col& base, bool paved, int seed)
{
    // The four footprint corners in tile units, so the lot fills the whole diamond; for n = 2 they
    // are (0,0), (2,0), (2,2) and (0,2).
    std::vector<P> d = {c.iso.At(0, 0), c.iso.At(c.n, 0), c.iso.At(c.n, c.n), c.iso.At(0, c.n)};
    // The lambda receives an image position inside the diamond and returns its colour, so the
    // speckle and the paving lines are worked out point by point rather than as one flat fill.
    FillPolyFn(c.pm, d, [&](double x, double y) {
        // The seed differs per design, so two lots with the same base colour still get different
        // speckle. The factor is 0.94 + 0.1 × h; for h = 0.5 it is 0.99.
        double h = Hash01(int(x), int(y), seed);
        Col k = Shade(base, 0.94 + 0.1 * h);
        if (paved) {
            double u, v;
            // Recovers the tile coordinates u and v of this image position, so the paving grid
            // follows the isometric tiles rather than the pixel rows.
            TileUV(x, y, c.iso.ly, u, v);
            // A joint lies where u × 4 or v × 4 is within 0.05 of a whole number, which gives four
            // slabs per tile each way; for u = 0.26, u × 4 = 1.04 is 0.04 away from 1, so that
            // point is darkened to 0.86.
            if (std::fabs(u * 4 - std::round(u * 4)) < 0.05 ||
                std::fabs(v * 4 - std::round(v * 4)) < 0.05)
                k = Shade(base, 0.86);
        }
        return k;
    });
}

// Windows on the two visible walls of a box.
void Windows(Ctx& c, double u0, double v0, double u1, double v1, double z0, double z1,
             double floorH, const Col& glass, double spacing = 0.22, double winW = 0.1,
             double winH = 3, bool lit = true)
{
    // Draws one wall's grid of windows. For left the windows run along u on the face v = v0;
    // otherwise they run along v on the face u = u1. Each wall computes its own column count from
    // its own width.
    auto wall = [&](bool left) {
        double a0 = left ? u0 : v0, a1 = left ? u1 : v1;
        // Number of columns that fit in the wall's width minus a 0.08 margin, never fewer than
        // one; for u0 = 0.2, u1 = 1.8 and spacing 0.22 this is int(1.52 / 0.22) = 6.
        int cols = std::max(1, int((a1 - a0 - 0.08) / spacing));
        // Centres the columns on the wall and each window inside its slot. With the numbers above
        // the leftover 0.28 is split into 0.14 at each end, and (0.22 − 0.1) / 2 = 0.06 is added,
        // so the first window starts at 0.4.
        double start = a0 + (a1 - a0 - cols * spacing) / 2 + (spacing - winW) / 2;
        // The first row's bottom is at z0 + floorH − winH − 1, then one row per floorH while the
        // window top stays at least 1 below z1. For z0 = 0, z1 = 38, floorH 6 and winH 3 this
        // gives rows at 2, 8, 14, 20, 26 and 32. A box lower than about floorH gets no windows.
        for (double z = z0 + floorH - winH - 1; z + winH <= z1 - 1; z += floorH)
            for (int k = 0; k < cols; ++k) {
                double a = start + k * spacing;
                // Maps a position t along the wall and a height to image pixels on the chosen
                // face: along u at v0 for the left wall, along v at u1 for the right wall.
                auto at = [&](double t, double zz) {
                    return left ? c.iso.At(t, v0, zz) : c.iso.At(u1, t, zz);
                };
                Col g = glass;
                // When lit is false the && short-circuits and no random number is drawn. Otherwise
                // one number is drawn per window, and a window becomes warm yellow when Real()
                // exceeds 0.8.
                if (lit && c.rng.Real() > 0.8) g = Mix(glass, rgb(250, 230, 150), 0.6);
                // The u1 wall is darkened to 0.8 so the two window sets follow the two shades that
                // Box gives its walls.
                g = Shade(g, left ? 1.0 : 0.8);
                FillPoly(c.pm, {at(a, z), at(a + winW, z), at(a + winW, z + winH), at(a, z + winH)},
                         g);
            }
    };
    // Left wall first, then right; this order fixes which random draw each window gets.
    wall(true);
    wall(false);
}

// Paints a box's walls in two shades, 0.92 and 0.72 of the wall colour, with the given top.
// Windows, doors and roofs must be drawn after it, because later fills paint over earlier ones.
void Box(Ctx& c, double u0, double v0, double u1, double v1, double z0, double z1, const Col& wall,
         const Col& top)
{
    BoxFaces(c.pm, c.iso, u0, v0, u1, v1, z0, z1, Shade(wall, 0.92), Shade(wall, 0.72), top);
}

// Flat ignores the rise. GableU has its ridge along u at the v midpoint, GableV has its ridge
// along v at the u midpoint, and Hip rises to one apex over the centre.
enum class Roof { Flat, GableU, GableV, Hip };

// z is the eaves height and rh is how far the ridge or apex rises above it; callers pass rh = 0
// for Flat roofs.
void RoofOn(Ctx& c, double u0, double v0, double u1, double v1, double z, double rh, Roof r,
            const Col& col)
{
    const Iso& i = c.iso;
    // Three tones of the roof colour: lit for the slope facing v0 or u0, dark for the slope facing
    // v1 or u1, and end for gable triangles.
    Col lit = Shade(col, 1.05), dark = Shade(col, 0.78), end = Shade(col, 0.9);
    switch (r) {
        case Roof::Flat: {
            // The full top first, then a face inset by 0.05 at 0.88, so a rim of the base colour
            // frames a darker roof.
            FillPoly(c.pm, {i.At(u0, v0, z), i.At(u1, v0, z), i.At(u1, v1, z), i.At(u0, v1, z)},
                     col);
            double m = 0.05;
            FillPoly(c.pm,
                     {i.At(u0 + m, v0 + m, z), i.At(u1 - m, v0 + m, z), i.At(u1 - m, v1 - m, z),
                      i.At(u0 + m, v1 - m, z)},
                     Shade(col, 0.88));
            break;
        }
        case Roof::GableU: {
            double vm = (v0 + v1) / 2;
            // The v1 slope is painted first and the v0 slope second, so where they overlap on
            // screen the v0 slope wins.
            FillPoly(c.pm,
                     {i.At(u0, v1, z), i.At(u1, v1, z), i.At(u1, vm, z + rh), i.At(u0, vm, z + rh)},
                     dark);
            FillPoly(c.pm,
                     {i.At(u0, v0, z), i.At(u1, v0, z), i.At(u1, vm, z + rh), i.At(u0, vm, z + rh)},
                     lit);
            // Only the gable triangle at u = u1 is drawn; nothing closes the u0 end.
            FillPoly(c.pm, {i.At(u1, v0, z), i.At(u1, v1, z), i.At(u1, vm, z + rh)}, end);
            break;
        }
        case Roof::GableV: {
            double um = (u0 + u1) / 2;
            // Here the u0 slope is lit and the u1 slope is dark; the single gable triangle sits at
            // v = v0.
            FillPoly(c.pm,
                     {i.At(u0, v0, z), i.At(u0, v1, z), i.At(um, v1, z + rh), i.At(um, v0, z + rh)},
                     lit);
            FillPoly(c.pm,
                     {i.At(u1, v0, z), i.At(u1, v1, z), i.At(um, v1, z + rh), i.At(um, v0, z + rh)},
                     dark);
            FillPoly(c.pm, {i.At(u0, v0, z), i.At(u1, v0, z), i.At(um, v0, z + rh)}, end);
            break;
        }
        case Roof::Hip: {
            double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
            P apex = i.At(um, vm, z + rh);
            // Three of the four hip faces are drawn: u0, v0, then u1. The u0 face is painted
            // first, so the v0 and u1 faces cover it where they overlap. No face is drawn for v =
            // v1.
            FillPoly(c.pm, {i.At(u0, v1, z), i.At(u0, v0, z), apex}, Shade(col, 0.95));
            FillPoly(c.pm, {i.At(u0, v0, z), i.At(u1, v0, z), apex}, lit);
            FillPoly(c.pm, {i.At(u1, v0, z), i.At(u1, v1, z), apex}, dark);
            break;
        }
    }
}

// A house: walls with windows and a door, then the roof.
void House(Ctx& c, double u0, double v0, double u1, double v1, double h, const Col& wall,
           const Col& roof, Roof r, double rh, const Col& glass, double floorH = 6)
{
    // The Box top gets the roof colour, and RoofOn later paints over it at height h; this is why a
    // Flat roof with rh 0 still looks right.
    Box(c, u0, v0, u1, v1, 0, h, wall, roof);
    // Windows use the same 0..h range as the walls, so with the default floorH 6 a 7-high house
    // gets one row at z = 2.
    Windows(c, u0, v0, u1, v1, 0, h, floorH, glass);
    // Door on the left wall.
    double du = (u0 + u1) / 2;
    // The door, 0.1 wide and 4 high, is drawn after the windows, so it covers any window it
    // overlaps near the middle of the v0 wall.
    FillPoly(c.pm,
             {c.iso.At(du - 0.05, v0, 0), c.iso.At(du + 0.05, v0, 0), c.iso.At(du + 0.05, v0, 4),
              c.iso.At(du - 0.05, v0, 4)},
             rgb(90, 60, 40));
    // The roof is drawn last so its eaves overlap the tops of the walls and windows.
    RoofOn(c, u0, v0, u1, v1, h, rh, r, roof);
}

// Returns the top centre of the chimney in image pixels.
P Chimney(Ctx& c, double u, double v, double z0, double h, double w, const Col& col, bool stripes)
{
    // A square shaft of half-width w from z0 up to z0 + h; its top is darkened to 0.6 so the
    // opening reads as dark.
    Box(c, u - w, v - w, u + w, v + w, z0, z0 + h, col, Shade(col, 0.6));
    if (stripes) {
        // Red bands 2 high, starting 4 below the top and then every 6 lower, while above top − 12
        // and above z0. For z0 0 and h 44 the bands are at 40 and 34; 28 fails the test against
        // 32. The bands are 0.005 wider than the shaft so they lie over its faces.
        for (double z = z0 + h - 4; z > z0 + h - 12 && z > z0; z -= 6)
            Box(c, u - w - 0.005, v - w - 0.005, u + w + 0.005, v + w + 0.005, z, z + 2,
                rgb(210, 50, 40), rgb(210, 50, 40));
    }
    // The top centre in image pixels; the industrial designs store it as a smoke emitter, and
    // SmokeTable turns it into plugin coordinates.
    return c.iso.At(u, v, z0 + h);
}

// A cylinder built from flat shapes: a body rectangle 2 × rx wide with its right half darker, the
// base ellipse drawn over the bottom, and the light top ellipse drawn last. For r = 0.22 this
// gives rx ≈ 4.97 and ry ≈ 2.49.
void Tank(Ctx& c, double u, double v, double r, double h, const Col& col)
{
    P base = c.iso.At(u, v, 0);
    double rx = r * 22.6, ry = r * 11.3;  // one tile unit is 22.6 px along the diagonal
    FillRect(c.pm, base.x - rx, base.y - h, rx * 2, h, Shade(col, 0.85));
    FillRect(c.pm, base.x, base.y - h, rx, h, Shade(col, 0.7));
    FillEllipse(c.pm, base.x, base.y, rx, ry, Shade(col, 0.78));
    FillEllipse(c.pm, base.x, base.y - h, rx, ry, Shade(col, 1.08));
}

// r is a pixel radius here, not tile units. The trunk is r + 2 pixels tall, the crown is centred
// 1.6r + 1 above the ground point, and a smaller highlight sits up and to the left; for r = 4 the
// crown centre is 7.4 pixels up.
void SmallTree(Ctx& c, double u, double v, double r, const Col& g)
{
    P p = c.iso.At(u, v, 0);
    FillRect(c.pm, p.x - 0.5, p.y - r - 2, 1.5, r + 2, rgb(90, 66, 42));
    FillCircle(c.pm, p.x, p.y - r * 1.6 - 1, r, g);
    FillCircle(c.pm, p.x - r * 0.3, p.y - r * 1.9 - 1, r * 0.55, Shade(g, 1.15));
}

// Draws a flat rectangle on the ground (fields, pools, pitches).
void Patch(Ctx& c, double u0, double v0, double u1, double v1, double z, const Col& col)
{
    // The callers use a small z such as 0.1 or 16.5 to lift paths and panels a little, but what
    // ends up on top is decided only by drawing order.
    FillPoly(c.pm,
             {c.iso.At(u0, v0, z), c.iso.At(u1, v0, z), c.iso.At(u1, v1, z), c.iso.At(u0, v1, z)},
             col);
}

void Sign(Ctx& c, double u, double v, double z, const Col& col)
{
    // A plate 0.3 wide and 3 high on the plane of constant v, facing the same way as the left wall
    // in Windows.
    FillPoly(c.pm,
             {c.iso.At(u - 0.15, v, z), c.iso.At(u + 0.15, v, z), c.iso.At(u + 0.15, v, z + 3),
              c.iso.At(u - 0.15, v, z + 3)},
             col);
}

// Stripes 0.08 wide in u that slope 2.5 down and 0.12 outward toward smaller v. They alternate,
// starting with b. The last stripe is clipped at u1, and the 1e-6 keeps rounding from adding a
// sliver; for 0.2..0.8 there are 8 stripes and the last is 0.04 wide.
void Awning(Ctx& c, double u0, double u1, double v, double z, const Col& a, const Col& b)
{
    int k = 0;
    for (double u = u0; u < u1 - 1e-6; u += 0.08, ++k) {
        double e = std::min(u + 0.08, u1);
        FillPoly(c.pm,
                 {c.iso.At(u, v, z), c.iso.At(e, v, z), c.iso.At(e, v - 0.12, z - 2.5),
                  c.iso.At(u, v - 0.12, z - 2.5)},
                 (k % 2) ? a : b);
    }
}

// ---------------------------------------------------------------- building table

struct Smoke {
    // Numeric kind of the emitter, written unchanged into the id column of SmokeTable.
    int id;
    P top;  // chimney top in image pixels
};

// One building picture. The prefix of file chooses the output folder in MakeBuildings; n is the
// footprint side in tiles, so the width is n × 32. The draw lambda paints through the Ctx and may
// add Smoke entries.
struct Design {
    std::string file;
    int n;
    int imgH;  // image height
    std::function<void(Ctx&, std::vector<Smoke>&)> draw;
};

// Shared palette, so many designs use the same glass and lot colours.
const Col kGlass = rgb(70, 96, 124), kGlassDark = rgb(46, 64, 86), kGlassBlue = rgb(96, 150, 190);
const Col kRed = rgb(170, 66, 48), kGrey = rgb(120, 118, 116), kGrassLot = rgb(104, 146, 62);
const Col kPave = rgb(172, 166, 156);

// Builds the full table again on each call. MakeBuildings and SmokeTable both iterate it, so the
// designs have the same order and geometry in both. The lambdas capture nothing and depend only on
// the Ctx they are given.
std::vector<Design> Designs()
{
    std::vector<Design> s;
    // Stores the design in order; the entries have no key, so a repeated file name simply writes
    // the same path twice.
    auto add = [&](std::string f, int n, int h, std::function<void(Ctx&, std::vector<Smoke>&)> d) {
        s.push_back({std::move(f), n, h, std::move(d)});
    };
    // ---- residential
    add("res1_bauernhaus", 1, 40, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 1);
        Patch(c, 0.08, 0.55, 0.45, 0.92, 0, rgb(124, 96, 60));  // vegetable patch
        House(c, 0.2, 0.15, 0.85, 0.6, 7, rgb(226, 214, 186), kRed, Roof::GableU, 7, kGlass);
    });
    add("res1_holzhaus", 1, 40, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 2);
        House(c, 0.25, 0.2, 0.75, 0.75, 6, rgb(140, 100, 62), rgb(90, 80, 70), Roof::GableV, 6,
              kGlass);
        SmallTree(c, 0.85, 0.15, 3, rgb(76, 130, 56));
    });
    add("res2_einfamilienhaus", 1, 40, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 3);
        House(c, 0.15, 0.15, 0.8, 0.7, 9, rgb(238, 236, 228), rgb(82, 86, 96), Roof::Hip, 6,
              kGlass);
        SmallTree(c, 0.9, 0.85, 3, rgb(70, 124, 52));
    });
    // Two houses on one 2×2 lot, one along each side: the first near v = 1.8, the second near u =
    // 1.8.
    add("res2_doppelhaus", 2, 56, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 4);
        House(c, 0.2, 1.1, 0.9, 1.8, 10, rgb(230, 206, 170), kRed, Roof::GableU, 7, kGlass);
        House(c, 1.1, 0.2, 1.8, 0.9, 10, rgb(206, 222, 230), rgb(80, 84, 92), Roof::GableV, 7,
              kGlass);
        SmallTree(c, 0.4, 0.4, 4, rgb(70, 124, 52));
        SmallTree(c, 1.6, 1.6, 4, rgb(80, 134, 56));
    });
    add("res3_reihenhaeuser", 2, 60, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 5);
        const Col walls[] = {rgb(214, 170, 140), rgb(230, 220, 190), rgb(190, 200, 214)};
        // k runs from 2 down to 0, so the house at the largest u is drawn first and each house at
        // smaller u paints over its neighbour.
        for (int k = 2; k >= 0; --k)
            House(c, 0.2 + k * 0.55, 0.3, 0.7 + k * 0.55, 1.2, 14, walls[k], rgb(110, 72, 60),
                  Roof::GableV, 6, kGlass);
    });
    add("res3_stadthaus", 2, 64, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 6);
        House(c, 0.2, 0.2, 1.8, 1.6, 20, rgb(224, 196, 150), rgb(120, 64, 50), Roof::Hip, 8,
              kGlass);
    });
    // A block with a flat roof and a small box on top of it from 38 to 42.
    add("res4_wohnblock", 2, 80, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 7);
        Box(c, 0.2, 0.2, 1.8, 1.7, 0, 38, rgb(214, 208, 196), rgb(150, 146, 140));
        Windows(c, 0.2, 0.2, 1.8, 1.7, 0, 38, 6, kGlass, 0.2);
        RoofOn(c, 0.2, 0.2, 1.8, 1.7, 38, 0, Roof::Flat, rgb(150, 146, 140));
        Box(c, 0.9, 0.9, 1.2, 1.2, 38, 42, rgb(170, 166, 160), rgb(130, 126, 120));
    });
    add("res4_wohnanlage", 3, 96, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 8);
        Box(c, 0.2, 1.6, 2.8, 2.8, 0, 30, rgb(230, 218, 190), rgb(160, 150, 140));
        Windows(c, 0.2, 1.6, 2.8, 2.8, 0, 30, 6, kGlass);
        RoofOn(c, 0.2, 1.6, 2.8, 2.8, 30, 0, Roof::Flat, rgb(160, 150, 140));
        Box(c, 1.6, 0.2, 2.8, 1.5, 0, 30, rgb(214, 200, 176), rgb(160, 150, 140));
        Windows(c, 1.6, 0.2, 2.8, 1.5, 0, 30, 6, kGlass);
        RoofOn(c, 1.6, 0.2, 2.8, 1.5, 30, 0, Roof::Flat, rgb(160, 150, 140));
        SmallTree(c, 0.6, 0.6, 4, rgb(70, 124, 52));
        SmallTree(c, 1.1, 0.3, 3, rgb(80, 134, 56));
    });
    add("res5_wohnturm", 2, 112, [](Ctx& c, auto&) {
        Lot(c, rgb(120, 160, 90), false, 9);
        Box(c, 0.35, 0.35, 1.65, 1.65, 0, 76, rgb(236, 238, 240), rgb(120, 170, 90));
        Windows(c, 0.35, 0.35, 1.65, 1.65, 0, 76, 6, kGlassBlue, 0.18, 0.14, 4);
        RoofOn(c, 0.35, 0.35, 1.65, 1.65, 76, 0, Roof::Flat, rgb(110, 160, 84));
        Box(c, 0.8, 0.8, 1.3, 1.3, 76, 82, rgb(200, 220, 230), rgb(220, 230, 236));
        SmallTree(c, 0.2, 1.2, 3, rgb(80, 140, 60));
        SmallTree(c, 1.2, 0.15, 3, rgb(80, 140, 60));
    });
    add("res5_wohnpark", 3, 96, [](Ctx& c, auto&) {
        Lot(c, rgb(112, 156, 80), false, 10);
        Patch(c, 1.9, 1.9, 2.7, 2.7, 0, rgb(80, 160, 200));  // pool
        // Three stacked tiers 12 high that shrink upward. For k = 2 the inset is 0.5, so that tier
        // spans u 0.7..1.9, v 0.7..1.45 and z 24..36.
        for (int k = 0; k < 3; ++k) {
            double z = k * 12;
            double inset = k * 0.25;
            Box(c, 0.2 + inset, 0.2 + inset, 2.0 - inset * 0.2, 1.6 - inset * 0.3, z, z + 12,
                rgb(244, 244, 240), rgb(120, 170, 90));
            Windows(c, 0.2 + inset, 0.2 + inset, 2.0 - inset * 0.2, 1.6 - inset * 0.3, z, z + 12, 6,
                    kGlassBlue, 0.16, 0.12, 4);
            RoofOn(c, 0.2 + inset, 0.2 + inset, 2.0 - inset * 0.2, 1.6 - inset * 0.3, z + 12, 0,
                   Roof::Flat, rgb(112, 166, 86));
        }
        SmallTree(c, 2.5, 0.5, 4, rgb(80, 140, 60));
        SmallTree(c, 0.5, 2.5, 4, rgb(80, 140, 60));
    });
    // ---- commercial
    add("com1_kraemer", 1, 40, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 11);
        House(c, 0.15, 0.2, 0.85, 0.8, 8, rgb(222, 200, 150), rgb(120, 80, 50), Roof::GableU, 6,
              kGlass);
        Awning(c, 0.2, 0.8, 0.2, 6, rgb(200, 50, 40), rgb(240, 236, 226));
    });
    add("com1_markt", 1, 36, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 12);
        const Col tops[] = {rgb(210, 60, 50), rgb(60, 120, 200), rgb(230, 190, 40),
                            rgb(60, 150, 80)};
        for (int k = 0; k < 4; ++k) {
            // k % 2 and k / 2 place four stalls on a 2×2 grid; k = 3 gives u = v = 0.6. Each hip
            // roof is 0.03 wider all round than its 3-high counter, with its eaves at 7.
            double u = 0.15 + (k % 2) * 0.45, v = 0.15 + (k / 2) * 0.45;
            Box(c, u, v, u + 0.3, v + 0.3, 0, 3, rgb(150, 110, 70), rgb(170, 130, 80));
            RoofOn(c, u - 0.03, v - 0.03, u + 0.33, v + 0.33, 7, 3, Roof::Hip, tops[k]);
        }
    });
    add("com2_baeckerei", 1, 44, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 13);
        House(c, 0.15, 0.15, 0.85, 0.8, 12, rgb(240, 226, 196), rgb(130, 70, 50), Roof::GableV, 7,
              kGlass);
        Awning(c, 0.2, 0.8, 0.15, 7, rgb(230, 180, 60), rgb(250, 246, 236));
        Chimney(c, 0.7, 0.5, 14, 6, 0.05, rgb(150, 90, 70), false);
    });
    add("com2_gasthaus", 2, 56, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 14);
        House(c, 0.3, 0.3, 1.7, 1.3, 12, rgb(236, 224, 200), rgb(110, 60, 46), Roof::GableU, 9,
              kGlass);
        Sign(c, 1.0, 0.3, 8, rgb(60, 110, 60));
        for (int k = 0; k < 3; ++k) {
            // Three parasols spaced 0.45 apart along v = 1.65, each an ellipse on a one-pixel
            // pole, drawn in image pixels.
            P p = c.iso.At(0.4 + k * 0.45, 1.65, 0);
            FillEllipse(c.pm, p.x, p.y - 4, 3, 1.5, rgb(230, 70, 60));  // parasols
            FillRect(c.pm, p.x, p.y - 4, 1, 4, rgb(80, 70, 60));
        }
    });
    add("com3_kaufhaus", 2, 64, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 15);
        Box(c, 0.15, 0.15, 1.85, 1.85, 0, 24, rgb(196, 176, 150), rgb(150, 140, 130));
        Windows(c, 0.15, 0.15, 1.85, 1.85, 6, 24, 6, kGlass, 0.2, 0.14, 3);
        // Glass strip on the ground along v = 0.15 under the awning.
        Patch(c, 0.3, 0.15, 1.7, 0.15, 0, kGlass);
        Awning(c, 0.3, 1.7, 0.15, 5, rgb(40, 90, 170), rgb(236, 236, 236));
        RoofOn(c, 0.15, 0.15, 1.85, 1.85, 24, 0, Roof::Flat, rgb(150, 140, 130));
        Sign(c, 1.0, 0.15, 19, rgb(220, 60, 50));
    });
    add("com3_buerohaus", 2, 72, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 16);
        Box(c, 0.3, 0.3, 1.7, 1.7, 0, 34, rgb(170, 176, 186), rgb(130, 134, 140));
        Windows(c, 0.3, 0.3, 1.7, 1.7, 0, 34, 5, kGlassDark, 0.16, 0.13, 3, false);
        RoofOn(c, 0.3, 0.3, 1.7, 1.7, 34, 0, Roof::Flat, rgb(130, 134, 140));
    });
    add("com4_einkaufszentrum", 3, 72, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 17);
        for (int k = 0; k < 3; ++k)
            Patch(c, 0.2 + k * 0.25, 0.15, 0.35 + k * 0.25, 0.9, 0, rgb(230, 230, 230));
        Box(c, 0.3, 1.0, 2.8, 2.8, 0, 22, rgb(230, 226, 214), rgb(170, 170, 166));
        Windows(c, 0.3, 1.0, 2.8, 2.8, 6, 22, 8, kGlassBlue, 0.3, 0.22, 4);
        RoofOn(c, 0.3, 1.0, 2.8, 2.8, 22, 0, Roof::Flat, rgb(170, 170, 166));
        RoofOn(c, 1.1, 1.6, 2.1, 2.4, 22, 6, Roof::Hip, rgb(120, 170, 200));
        Sign(c, 1.55, 1.0, 16, rgb(230, 120, 30));
    });
    add("com4_buerokomplex", 2, 96, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 18);
        Box(c, 0.25, 0.25, 1.75, 1.75, 0, 14, rgb(150, 150, 156), rgb(120, 120, 126));
        Windows(c, 0.25, 0.25, 1.75, 1.75, 0, 14, 7, kGlassDark, 0.3, 0.25, 5, false);
        Box(c, 0.45, 0.45, 1.55, 1.55, 14, 62, rgb(140, 156, 176), rgb(110, 120, 130));
        Windows(c, 0.45, 0.45, 1.55, 1.55, 14, 62, 5, kGlassBlue, 0.15, 0.12, 3);
        RoofOn(c, 0.45, 0.45, 1.55, 1.55, 62, 0, Roof::Flat, rgb(110, 120, 130));
    });
    add("com5_glasturm", 2, 128, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 19);
        Box(c, 0.4, 0.4, 1.6, 1.6, 0, 96, rgb(90, 140, 190), rgb(60, 80, 100));
        // Light bands 1 high every 5 from z = 4 up to 94 on the v0 and u1 faces, the two walls
        // that Windows would use.
        for (double z = 4; z < 96; z += 5) {
            FillPoly(c.pm,
                     {c.iso.At(0.4, 0.4, z), c.iso.At(1.6, 0.4, z), c.iso.At(1.6, 0.4, z + 1),
                      c.iso.At(0.4, 0.4, z + 1)},
                     rgb(150, 196, 230));
            FillPoly(c.pm,
                     {c.iso.At(1.6, 0.4, z), c.iso.At(1.6, 1.6, z), c.iso.At(1.6, 1.6, z + 1),
                      c.iso.At(1.6, 0.4, z + 1)},
                     rgb(110, 150, 186));
        }
        RoofOn(c, 0.4, 0.4, 1.6, 1.6, 96, 10, Roof::Hip, rgb(140, 190, 220));
        // The antenna base sits at the hip apex, 96 + 10 = 106.
        P top = c.iso.At(1.0, 1.0, 106);
        FillRect(c.pm, top.x, top.y - 8, 1, 8, rgb(200, 200, 210));
    });
    add("com5_konzernzentrale", 3, 128, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 20);
        Patch(c, 0.3, 0.3, 1.0, 1.0, 0, rgb(100, 160, 200));
        Box(c, 0.3, 1.2, 2.8, 2.8, 0, 16, rgb(220, 224, 228), rgb(150, 150, 156));
        Windows(c, 0.3, 1.2, 2.8, 2.8, 0, 16, 8, kGlassBlue, 0.3, 0.24, 5);
        Box(c, 1.3, 1.4, 2.6, 2.6, 16, 84, rgb(60, 90, 130), rgb(50, 60, 70));
        Windows(c, 1.3, 1.4, 2.6, 2.6, 16, 84, 4, rgb(130, 180, 220), 0.12, 0.1, 2, false);
        RoofOn(c, 1.3, 1.4, 2.6, 2.6, 84, 0, Roof::Flat, rgb(70, 80, 90));
        Box(c, 1.8, 1.8, 2.1, 2.1, 84, 92, rgb(200, 200, 210), rgb(220, 60, 50));
    });
    // ---- industrial
    add("ind1_saegewerk", 1, 40, [](Ctx& c, auto&) {
        Lot(c, rgb(150, 130, 90), false, 21);
        House(c, 0.4, 0.15, 0.9, 0.85, 7, rgb(130, 94, 60), rgb(100, 90, 80), Roof::GableV, 5,
              kGlass);
        for (int k = 0; k < 3; ++k) {  // log pile
            // Three log ends on a short row along v at height 1.5, drawn as two ellipses each.
            P p = c.iso.At(0.18, 0.25 + k * 0.16, 1.5);
            FillEllipse(c.pm, p.x, p.y, 2, 1.5, rgb(150, 110, 70));
            FillEllipse(c.pm, p.x, p.y, 1, 0.7, rgb(200, 170, 120));
        }
    });
    add("ind1_schmiede", 1, 48, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(140, 130, 110), false, 22);
        House(c, 0.2, 0.2, 0.85, 0.8, 8, rgb(140, 130, 120), rgb(90, 70, 60), Roof::GableU, 6,
              kGlass);
        // The chimney is drawn after the house so the house cannot cover it; its top is stored
        // with id 0.
        smoke.push_back({0, Chimney(c, 0.7, 0.65, 10, 10, 0.07, rgb(120, 80, 60), false)});
    });
    add("ind2_ziegelei", 2, 72, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(160, 120, 90), false, 23);
        House(c, 0.2, 0.3, 1.6, 1.4, 12, rgb(170, 80, 56), rgb(90, 80, 76), Roof::GableU, 8,
              kGlass);
        // A tall free-standing chimney at the back corner, drawn before the brick stacks along v
        // 1.6..1.85.
        smoke.push_back({0, Chimney(c, 1.7, 1.7, 0, 36, 0.1, rgb(160, 72, 50), false)});
        for (int k = 0; k < 3; ++k)
            Box(c, 0.2 + k * 0.3, 1.6, 0.45 + k * 0.3, 1.85, 0, 3, rgb(180, 90, 60),
                rgb(196, 100, 70));
    });
    add("ind2_lagerhalle", 2, 52, [](Ctx& c, auto&) {
        Lot(c, rgb(150, 148, 140), true, 24);
        Box(c, 0.2, 0.4, 1.8, 1.8, 0, 12, rgb(170, 170, 164), rgb(130, 130, 126));
        RoofOn(c, 0.2, 0.4, 1.8, 1.8, 12, 6, Roof::GableU, rgb(120, 124, 130));
        for (int k = 0; k < 2; ++k)
            FillPoly(c.pm,
                     {c.iso.At(0.5 + k * 0.7, 0.4, 0), c.iso.At(0.8 + k * 0.7, 0.4, 0),
                      c.iso.At(0.8 + k * 0.7, 0.4, 8), c.iso.At(0.5 + k * 0.7, 0.4, 8)},
                     rgb(100, 100, 96));
    });
    add("ind3_fabrik", 2, 76, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(140, 138, 132), true, 25);
        Box(c, 0.2, 0.2, 1.8, 1.6, 0, 14, rgb(180, 130, 100), rgb(140, 140, 140));
        Windows(c, 0.2, 0.2, 1.8, 1.6, 0, 14, 7, kGlass, 0.25, 0.15, 4, false);
        // Four teeth 0.4 wide across u 0.2..1.8, each a triangle on the v0 face plus a glazed
        // vertical face at u + 0.4 rising from 14 to 20.
        for (int k = 0; k < 4; ++k) {  // sawtooth roof
            double u = 0.2 + k * 0.4;
            FillPoly(c.pm,
                     {c.iso.At(u, 0.2, 14), c.iso.At(u + 0.4, 0.2, 14), c.iso.At(u + 0.4, 0.2, 20)},
                     rgb(120, 120, 124));
            FillPoly(c.pm,
                     {c.iso.At(u + 0.4, 0.2, 20), c.iso.At(u + 0.4, 1.6, 20),
                      c.iso.At(u + 0.4, 1.6, 14), c.iso.At(u + 0.4, 0.2, 14)},
                     rgb(96, 130, 160));
        }
        // Chimney with stripes, stored with id 1.
        smoke.push_back({1, Chimney(c, 1.6, 1.75, 0, 44, 0.09, rgb(130, 120, 116), true)});
    });
    add("ind3_brauerei", 2, 64, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(150, 146, 136), true, 26);
        // The tanks are drawn before the house, so the house covers them where they overlap.
        Tank(c, 1.5, 1.5, 0.22, 20, rgb(200, 200, 204));
        Tank(c, 1.5, 1.0, 0.22, 20, rgb(200, 200, 204));
        House(c, 0.2, 0.2, 1.2, 1.7, 18, rgb(190, 120, 80), rgb(100, 60, 46), Roof::GableV, 8,
              kGlass);
        smoke.push_back({2, Chimney(c, 0.5, 1.5, 18, 12, 0.07, rgb(170, 100, 70), false)});
    });
    add("ind4_stahlwerk", 3, 104, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(120, 116, 110), true, 27);
        Box(c, 0.2, 0.2, 2.4, 1.8, 0, 22, rgb(110, 106, 104), rgb(90, 86, 84));
        Windows(c, 0.2, 0.2, 2.4, 1.8, 4, 22, 9, rgb(240, 150, 60), 0.35, 0.15, 5, false);
        RoofOn(c, 0.2, 0.2, 2.4, 1.8, 22, 8, Roof::GableU, rgb(90, 90, 96));
        // Two emitters from one design; SmokeTable joins them with ';' in the order they are
        // pushed here.
        smoke.push_back({1, Chimney(c, 2.7, 2.3, 0, 64, 0.13, rgb(120, 110, 106), true)});
        smoke.push_back({1, Chimney(c, 2.1, 2.6, 0, 56, 0.12, rgb(120, 110, 106), true)});
    });
    add("ind4_chemiewerk", 3, 88, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(150, 150, 146), true, 28);
        Tank(c, 2.4, 2.4, 0.3, 22, rgb(230, 230, 230));
        Tank(c, 1.7, 2.5, 0.25, 18, rgb(230, 230, 230));
        Box(c, 0.2, 0.2, 1.6, 1.6, 0, 18, rgb(200, 200, 196), rgb(160, 160, 160));
        Windows(c, 0.2, 0.2, 1.6, 1.6, 0, 18, 6, kGlass, 0.22);
        RoofOn(c, 0.2, 0.2, 1.6, 1.6, 18, 0, Roof::Flat, rgb(160, 160, 160));
        smoke.push_back({2, Chimney(c, 2.5, 1.2, 0, 46, 0.08, rgb(200, 200, 200), true)});
        Tank(c, 2.5, 0.5, 0.25, 14, rgb(230, 200, 60));
    });
    add("ind5_hightech", 3, 80, [](Ctx& c, auto&) {
        Lot(c, rgb(120, 170, 90), false, 29);
        Box(c, 0.3, 0.3, 2.7, 2.2, 0, 16, rgb(240, 242, 244), rgb(200, 206, 210));
        Windows(c, 0.3, 0.3, 2.7, 2.2, 2, 16, 7, kGlassBlue, 0.2, 0.18, 5, false);
        RoofOn(c, 0.3, 0.3, 2.7, 2.2, 16, 0, Roof::Flat, rgb(200, 206, 210));
        for (int k = 0; k < 4; ++k)
            Patch(c, 0.5 + k * 0.5, 0.5, 0.9 + k * 0.5, 1.9, 16.5, rgb(50, 70, 120));
        SmallTree(c, 0.3, 2.6, 4, rgb(80, 140, 60));
        SmallTree(c, 2.6, 2.6, 4, rgb(80, 140, 60));
    });
    add("ind5_solarfabrik", 2, 64, [](Ctx& c, auto&) {
        Lot(c, rgb(120, 170, 90), false, 30);
        Box(c, 0.2, 0.2, 1.8, 1.4, 0, 14, rgb(236, 236, 232), rgb(190, 190, 190));
        Windows(c, 0.2, 0.2, 1.8, 1.4, 0, 14, 7, kGlassBlue, 0.25, 0.18, 4, false);
        RoofOn(c, 0.2, 0.2, 1.8, 1.4, 14, 6, Roof::GableU, rgb(40, 60, 110));
        // The turbine is drawn in image pixels: a 30-pixel mast and three blades as lines from its
        // top.
        P p = c.iso.At(1.5, 1.7, 0);
        FillRect(c.pm, p.x, p.y - 30, 1.5, 30, rgb(230, 230, 230));  // wind turbine
        Line(c.pm, p.x, p.y - 30, p.x - 8, p.y - 36, 1.2, rgb(240, 240, 240));
        Line(c.pm, p.x, p.y - 30, p.x + 7, p.y - 37, 1.2, rgb(240, 240, 240));
        Line(c.pm, p.x, p.y - 30, p.x + 1, p.y - 20, 1.2, rgb(240, 240, 240));
    });
    // ---- public buildings
    add("pub_wasserturm", 1, 64, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 31);
        Box(c, 0.4, 0.4, 0.6, 0.6, 0, 30, rgb(170, 160, 150), rgb(150, 140, 130));
        // A ground-level tank under the shaft; the raised water tank itself is drawn below in
        // image pixels, 30 to 47 pixels above the ground point.
        Tank(c, 0.5, 0.5, 0.3, 10, rgb(90, 150, 200));
        P p = c.iso.At(0.5, 0.5, 0);
        FillEllipse(c.pm, p.x, p.y - 30, 7, 3.5, rgb(90, 150, 200));
        FillRect(c.pm, p.x - 7, p.y - 40, 14, 10, rgb(80, 140, 190));
        FillRect(c.pm, p.x, p.y - 40, 7, 10, rgb(64, 116, 160));
        FillEllipse(c.pm, p.x, p.y - 40, 7, 3.5, rgb(120, 180, 220));
        FillPoly(c.pm, {{p.x - 7, p.y - 40}, {p.x, p.y - 47}, {p.x + 7, p.y - 40}},
                 rgb(70, 90, 110));
    });
    add("pub_kraftwerk", 2, 88, [](Ctx& c, auto& smoke) {
        Lot(c, rgb(140, 140, 136), true, 32);
        Box(c, 0.2, 0.2, 1.3, 1.6, 0, 24, rgb(160, 150, 140), rgb(120, 116, 110));
        Windows(c, 0.2, 0.2, 1.3, 1.6, 0, 24, 8, kGlass, 0.25, 0.12, 5, false);
        RoofOn(c, 0.2, 0.2, 1.3, 1.6, 24, 0, Roof::Flat, rgb(120, 116, 110));
        smoke.push_back({1, Chimney(c, 1.6, 1.6, 0, 54, 0.12, rgb(150, 146, 140), true)});
        Tank(c, 1.6, 0.6, 0.28, 16, rgb(200, 196, 190));
    });
    add("pub_windpark", 2, 72, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 33);
        // Three turbines, each a 34-pixel mast with three line blades; they are drawn in list
        // order, so later ones overlap earlier ones.
        for (auto [u, v] :
             std::vector<std::pair<double, double>>{{0.5, 1.4}, {1.4, 1.5}, {1.0, 0.6}}) {
            P p = c.iso.At(u, v, 0);
            FillRect(c.pm, p.x - 0.5, p.y - 34, 2, 34, rgb(236, 236, 236));
            Line(c.pm, p.x, p.y - 34, p.x - 9, p.y - 40, 1.3, rgb(246, 246, 246));
            Line(c.pm, p.x, p.y - 34, p.x + 8, p.y - 41, 1.3, rgb(246, 246, 246));
            Line(c.pm, p.x, p.y - 34, p.x + 1, p.y - 23, 1.3, rgb(246, 246, 246));
        }
    });
    add("pub_arztpraxis", 1, 44, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 34);
        // A Flat roof with rise 0 on a 12-high house; the red cross is then painted at height 8 on
        // the v0 wall.
        House(c, 0.15, 0.15, 0.85, 0.85, 12, rgb(240, 240, 240), rgb(90, 100, 110), Roof::Flat, 0,
              kGlass);
        P p = c.iso.At(0.5, 0.15, 8);
        FillRect(c.pm, p.x - 1, p.y - 3, 2, 6, rgb(220, 40, 40));
        FillRect(c.pm, p.x - 3, p.y - 1, 6, 2, rgb(220, 40, 40));
    });
    add("pub_krankenhaus", 2, 80, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 35);
        Box(c, 0.2, 0.2, 1.8, 1.8, 0, 40, rgb(236, 238, 240), rgb(180, 184, 190));
        Windows(c, 0.2, 0.2, 1.8, 1.8, 0, 40, 6, kGlassBlue, 0.2);
        RoofOn(c, 0.2, 0.2, 1.8, 1.8, 40, 0, Roof::Flat, rgb(180, 184, 190));
        P p = c.iso.At(1.0, 1.0, 40);
        // Two crossing bars at 40.5, just above the roof height of 40, drawn after the roof so
        // they lie on top of it.
        FillPoly(c.pm,
                 {c.iso.At(0.8, 0.95, 40.5), c.iso.At(1.2, 0.95, 40.5), c.iso.At(1.2, 1.05, 40.5),
                  c.iso.At(0.8, 1.05, 40.5)},
                 rgb(220, 40, 40));
        FillPoly(c.pm,
                 {c.iso.At(0.95, 0.8, 40.5), c.iso.At(1.05, 0.8, 40.5), c.iso.At(1.05, 1.2, 40.5),
                  c.iso.At(0.95, 1.2, 40.5)},
                 rgb(220, 40, 40));
        (void)p;
    });
    add("pub_kapelle", 1, 56, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 36);
        House(c, 0.3, 0.15, 0.7, 0.85, 8, rgb(236, 230, 214), rgb(90, 80, 80), Roof::GableV, 8,
              kGlass);
        // Tower at the v0 end of the nave, drawn after the house so it covers the nave there; the
        // cross stands on the hip apex at 22 + 8 = 30.
        Box(c, 0.38, 0.15, 0.62, 0.38, 0, 22, rgb(236, 230, 214), rgb(90, 80, 80));
        RoofOn(c, 0.38, 0.15, 0.62, 0.38, 22, 8, Roof::Hip, rgb(90, 80, 80));
        P t = c.iso.At(0.5, 0.26, 30);
        FillRect(c.pm, t.x, t.y - 5, 1, 5, rgb(220, 190, 60));
        FillRect(c.pm, t.x - 1.5, t.y - 4, 4, 1, rgb(220, 190, 60));
    });
    add("pub_kirche", 2, 96, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 37);
        House(c, 0.5, 0.3, 1.5, 1.8, 16, rgb(220, 210, 190), rgb(70, 80, 90), Roof::GableV, 12,
              kGlass);
        // Tower rising to 44 with dark openings from 24 up, then a hip roof rising 20 more; the
        // cross at 64 is the apex height.
        Box(c, 0.7, 0.15, 1.3, 0.65, 0, 44, rgb(220, 210, 190), rgb(70, 80, 90));
        Windows(c, 0.7, 0.15, 1.3, 0.65, 24, 44, 10, rgb(60, 60, 70), 0.3, 0.1, 5, false);
        RoofOn(c, 0.7, 0.15, 1.3, 0.65, 44, 20, Roof::Hip, rgb(70, 110, 100));
        P t = c.iso.At(1.0, 0.4, 64);
        FillRect(c.pm, t.x, t.y - 6, 1, 6, rgb(230, 200, 70));
        FillRect(c.pm, t.x - 1.5, t.y - 5, 4, 1, rgb(230, 200, 70));
    });
    add("pub_sportplatz", 2, 48, [](Ctx& c, auto&) {
        // The whole lot is the track colour, and the inner patch covers all but a 0.25 border.
        Lot(c, rgb(170, 90, 60), false, 38);  // running track
        Patch(c, 0.25, 0.25, 1.75, 1.75, 0, rgb(80, 160, 70));
        Patch(c, 0.98, 0.25, 1.02, 1.75, 0.1, rgb(240, 240, 240));
        // One goal at each end of the pitch: two posts 4 pixels high joined by a line at the top.
        for (double v : {0.25, 1.75}) {
            P a = c.iso.At(0.85, v, 0), b = c.iso.At(1.15, v, 0);
            FillRect(c.pm, a.x, a.y - 4, 1, 4, rgb(250, 250, 250));
            FillRect(c.pm, b.x, b.y - 4, 1, 4, rgb(250, 250, 250));
            Line(c.pm, a.x, a.y - 4, b.x, b.y - 4, 1, rgb(250, 250, 250));
        }
        Box(c, 1.8, 0.3, 1.95, 1.7, 0, 6, rgb(200, 200, 200), rgb(60, 110, 180));  // stand
    });
    add("pub_polizei", 1, 48, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 39);
        House(c, 0.15, 0.15, 0.85, 0.85, 14, rgb(226, 230, 236), rgb(40, 80, 60), Roof::Flat, 0,
              kGlass);
        Sign(c, 0.5, 0.15, 9, rgb(40, 110, 70));
        P p = c.iso.At(0.5, 0.5, 15);
        FillRect(c.pm, p.x - 1, p.y - 4, 2, 4, rgb(50, 90, 200));
    });
    add("pub_feuerwache", 2, 64, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 40);
        // Three light door panels 0.35 wide and 10 high on the v0 wall, followed by a flat roof
        // and a tower with a hip roof.
        Box(c, 0.3, 0.2, 1.7, 1.6, 0, 16, rgb(200, 70, 56), rgb(120, 120, 120));
        for (int k = 0; k < 3; ++k)
            FillPoly(c.pm,
                     {c.iso.At(0.45 + k * 0.42, 0.2, 0), c.iso.At(0.8 + k * 0.42, 0.2, 0),
                      c.iso.At(0.8 + k * 0.42, 0.2, 10), c.iso.At(0.45 + k * 0.42, 0.2, 10)},
                     rgb(236, 230, 220));
        RoofOn(c, 0.3, 0.2, 1.7, 1.6, 16, 0, Roof::Flat, rgb(120, 120, 120));
        Box(c, 1.3, 1.3, 1.7, 1.7, 16, 34, rgb(200, 70, 56), rgb(120, 120, 120));
        RoofOn(c, 1.3, 1.3, 1.7, 1.7, 34, 6, Roof::Hip, rgb(90, 90, 90));
    });
    add("pub_theater", 2, 72, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 41);
        Box(c, 0.3, 0.3, 1.7, 1.7, 0, 26, rgb(232, 220, 196), rgb(120, 100, 80));
        // Five columns 0.08 square, 0.3 apart in front of the v0 wall, topped by a triangular
        // pediment rising from 20 to 28.
        for (int k = 0; k < 5; ++k) {  // columns
            double u = 0.4 + k * 0.3;
            Box(c, u, 0.2, u + 0.08, 0.28, 0, 20, rgb(250, 246, 236), rgb(250, 246, 236));
        }
        FillPoly(c.pm, {c.iso.At(0.3, 0.2, 20), c.iso.At(1.7, 0.2, 20), c.iso.At(1.0, 0.2, 28)},
                 rgb(240, 232, 214));
        RoofOn(c, 0.3, 0.3, 1.7, 1.7, 26, 14, Roof::Hip, rgb(80, 140, 120));
    });
    add("pub_kino", 1, 48, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 42);
        House(c, 0.15, 0.15, 0.85, 0.85, 14, rgb(60, 50, 70), rgb(40, 36, 46), Roof::Flat, 0,
              rgb(230, 200, 80));
        Awning(c, 0.2, 0.8, 0.15, 8, rgb(230, 200, 60), rgb(200, 40, 60));
        Sign(c, 0.5, 0.15, 15, rgb(240, 220, 90));
    });
    add("pub_freibad", 2, 48, [](Ctx& c, auto&) {
        Lot(c, rgb(200, 196, 186), true, 43);
        Patch(c, 0.3, 0.3, 1.7, 1.3, 0, rgb(60, 170, 220));
        Patch(c, 0.35, 0.35, 1.65, 1.25, 0.1, rgb(80, 190, 235));
        House(c, 0.2, 1.5, 1.8, 1.85, 7, rgb(240, 240, 236), rgb(60, 120, 200), Roof::Flat, 0,
              kGlass);
        for (int k = 0; k < 3; ++k) {
            P p = c.iso.At(1.85, 0.3 + k * 0.4, 0);
            FillEllipse(c.pm, p.x, p.y - 5, 3, 1.5, k % 2 ? rgb(240, 120, 40) : rgb(240, 240, 240));
            FillRect(c.pm, p.x, p.y - 5, 1, 5, rgb(90, 90, 90));
        }
    });
    add("pub_schule", 2, 64, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 44);
        House(c, 0.2, 0.2, 1.8, 1.0, 18, rgb(230, 190, 120), rgb(150, 70, 50), Roof::GableU, 8,
              kGlass);
        Patch(c, 0.3, 1.2, 1.7, 1.8, 0, rgb(180, 170, 150));  // schoolyard
        SmallTree(c, 1.6, 1.6, 4, rgb(76, 130, 56));
    });
    add("pub_universitaet", 3, 96, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 45);
        House(c, 0.3, 1.6, 2.7, 2.7, 24, rgb(220, 200, 170), rgb(110, 70, 60), Roof::GableU, 10,
              kGlass);
        House(c, 1.6, 0.3, 2.7, 1.5, 24, rgb(220, 200, 170), rgb(110, 70, 60), Roof::GableV, 10,
              kGlass);
        Box(c, 1.9, 1.9, 2.4, 2.4, 34, 44, rgb(220, 200, 170), rgb(110, 70, 60));
        RoofOn(c, 1.9, 1.9, 2.4, 2.4, 44, 10, Roof::Hip, rgb(70, 120, 110));
        SmallTree(c, 0.6, 0.6, 5, rgb(76, 130, 56));
    });
    add("pub_radiosender", 1, 80, [](Ctx& c, auto&) {
        Lot(c, kGrassLot, false, 46);
        House(c, 0.15, 0.45, 0.6, 0.9, 7, rgb(220, 220, 214), rgb(120, 120, 126), Roof::Flat, 0,
              kGlass);
        P p = c.iso.At(0.7, 0.3, 0);
        // The lattice mast is 14 segments, for k = 0 to 52 in steps of 4. Their half-width falls
        // from 3.5 to 3.5 × (1 − 52/64) ≈ 0.66, and each segment crosses a red and a white line.
        for (int k = 0; k < 56; k += 4) {
            double w = 3.5 * (1 - k / 64.0);
            Line(c.pm, p.x - w, p.y - k, p.x + w, p.y - k - 4, 1, rgb(210, 60, 50));
            Line(c.pm, p.x + w, p.y - k, p.x - w, p.y - k - 4, 1, rgb(230, 230, 230));
        }
        // Light at the top, 58 pixels above the ground point, just above the last segment ending
        // at 56.
        FillCircle(c.pm, p.x, p.y - 58, 1.5, rgb(255, 60, 50));
    });
    add("pub_fernsehturm", 1, 128, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 47);
        P p = c.iso.At(0.5, 0.5, 0);
        // Shaft 70 pixels tall with a darker right half, a head around 74, and a red mast up to
        // 100 with one white band.
        FillRect(c.pm, p.x - 3, p.y - 70, 6, 70, rgb(210, 210, 206));
        FillRect(c.pm, p.x, p.y - 70, 3, 70, rgb(170, 170, 166));
        FillEllipse(c.pm, p.x, p.y - 74, 7, 6, rgb(190, 190, 196));
        FillEllipse(c.pm, p.x + 2, p.y - 74, 5, 5, rgb(160, 160, 170));
        FillRect(c.pm, p.x - 7, p.y - 75, 14, 2, rgb(80, 110, 150));
        FillRect(c.pm, p.x - 1, p.y - 100, 2, 26, rgb(220, 80, 60));
        FillRect(c.pm, p.x - 1, p.y - 92, 2, 3, rgb(240, 240, 240));
    });
    // ---- parks
    add("park_klein", 1, 32, [](Ctx& c, auto&) {
        Lot(c, rgb(110, 160, 70), false, 51);
        // Path across the whole tile along v, lifted to 0.1.
        Patch(c, 0.45, 0.0, 0.55, 1.0, 0.1, rgb(200, 180, 140));
        SmallTree(c, 0.25, 0.3, 4, rgb(70, 130, 56));
        SmallTree(c, 0.75, 0.75, 4, rgb(84, 140, 60));
        P b = c.iso.At(0.7, 0.25, 0);
        FillRect(c.pm, b.x - 2, b.y - 2, 4, 1.5, rgb(130, 90, 60));
    });
    add("park_brunnen", 1, 36, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 52);
        P p = c.iso.At(0.5, 0.5, 0);
        // A stone rim ellipse with a smaller water ellipse inside it, and a column with a spray
        // ellipse on top.
        FillEllipse(c.pm, p.x, p.y, 9, 4.5, rgb(170, 164, 150));
        FillEllipse(c.pm, p.x, p.y, 7.5, 3.6, rgb(80, 160, 210));
        FillRect(c.pm, p.x - 1, p.y - 7, 2, 7, rgb(200, 196, 186));
        FillEllipse(c.pm, p.x, p.y - 8, 3, 1.5, rgb(160, 210, 240));
        SmallTree(c, 0.1, 0.9, 3, rgb(76, 136, 60));
        SmallTree(c, 0.9, 0.1, 3, rgb(76, 136, 60));
    });
    add("park_stadtpark", 2, 52, [](Ctx& c, auto&) {
        Lot(c, rgb(108, 158, 68), false, 53);
        // Two crossing paths through the centre of the 2×2 lot; the flower bed at their crossing
        // is drawn after the trees.
        Patch(c, 0.9, 0.0, 1.1, 2.0, 0.1, rgb(200, 180, 140));
        Patch(c, 0.0, 0.9, 2.0, 1.1, 0.1, rgb(200, 180, 140));
        for (auto [u, v] : std::vector<std::pair<double, double>>{
                 {0.4, 0.4}, {1.6, 0.5}, {0.5, 1.6}, {1.5, 1.5}, {0.3, 1.2}})
            SmallTree(c, u, v, 5, rgb(70, 128, 52));
        P p = c.iso.At(1.0, 1.0, 0);
        FillEllipse(c.pm, p.x, p.y, 5, 2.5, rgb(220, 90, 100));
    });
    add("park_teich", 3, 64, [](Ctx& c, auto&) {
        Lot(c, rgb(108, 158, 68), false, 54);
        P p = c.iso.At(1.5, 1.5, 0);
        // The shore ellipse is 3 pixels wider and 2 taller than the water ellipse drawn inside it.
        FillEllipse(c.pm, p.x, p.y, 28, 13, rgb(200, 186, 140));
        FillEllipse(c.pm, p.x, p.y, 25, 11, rgb(70, 140, 190));
        FillEllipse(c.pm, p.x - 6, p.y - 2, 6, 2, rgb(110, 170, 210));
        for (auto [u, v] : std::vector<std::pair<double, double>>{
                 {0.3, 0.4}, {0.4, 2.5}, {2.6, 2.6}, {2.5, 0.4}, {0.3, 1.5}, {1.5, 2.7}})
            SmallTree(c, u, v, 5, rgb(70, 128, 52));
    });
    // ---- awards
    add("award_denkmal", 1, 48, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 61);
        // A two-step plinth with a figure standing on the top at height 14.
        Box(c, 0.3, 0.3, 0.7, 0.7, 0, 6, rgb(180, 176, 168), rgb(200, 196, 188));
        Box(c, 0.42, 0.42, 0.58, 0.58, 6, 14, rgb(170, 166, 158), rgb(190, 186, 178));
        P p = c.iso.At(0.5, 0.5, 14);
        FillRect(c.pm, p.x - 1.5, p.y - 9, 3, 9, rgb(120, 150, 130));
        FillCircle(c.pm, p.x, p.y - 10, 2, rgb(120, 150, 130));
    });
    add("award_rathaus", 2, 88, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 62);
        House(c, 0.2, 0.3, 1.8, 1.7, 20, rgb(226, 206, 170), rgb(90, 60, 50), Roof::Hip, 10,
              kGlass);
        // The tower is drawn after the hall and covers it; the clock face goes on before the tower
        // roof, and the flag at 58 sits on the tower's apex.
        Box(c, 0.8, 0.15, 1.2, 0.55, 0, 46, rgb(226, 206, 170), rgb(90, 60, 50));
        P clock = c.iso.At(1.0, 0.15, 38);
        FillCircle(c.pm, clock.x - 1, clock.y - 1, 2.5, rgb(250, 246, 230));
        RoofOn(c, 0.8, 0.15, 1.2, 0.55, 46, 12, Roof::Hip, rgb(70, 120, 100));
        P f = c.iso.At(1.0, 0.35, 58);
        FillRect(c.pm, f.x, f.y - 8, 1, 8, rgb(90, 90, 90));
        FillRect(c.pm, f.x + 1, f.y - 8, 5, 3, rgb(200, 40, 40));
    });
    add("award_triumphbogen", 2, 72, [](Ctx& c, auto&) {
        Lot(c, kPave, true, 63);
        // Two piers and a lintel from 30 to 40, with a gold band on the v0 face at 35..37.
        Box(c, 0.5, 0.7, 0.8, 1.3, 0, 30, rgb(226, 220, 206), rgb(236, 230, 216));
        Box(c, 1.2, 0.7, 1.5, 1.3, 0, 30, rgb(226, 220, 206), rgb(236, 230, 216));
        Box(c, 0.5, 0.7, 1.5, 1.3, 30, 40, rgb(226, 220, 206), rgb(236, 230, 216));
        FillPoly(c.pm,
                 {c.iso.At(0.6, 0.7, 35), c.iso.At(1.4, 0.7, 35), c.iso.At(1.4, 0.7, 37),
                  c.iso.At(0.6, 0.7, 37)},
                 rgb(200, 170, 80));
    });
    add("award_goldstatue", 1, 64, [](Ctx& c, auto&) {
        Lot(c, rgb(110, 160, 70), false, 64);
        // A dark plinth 10 high; the figure stands on its top with a raised arm and a torch.
        Box(c, 0.3, 0.3, 0.7, 0.7, 0, 10, rgb(60, 60, 66), rgb(80, 80, 86));
        P p = c.iso.At(0.5, 0.5, 10);
        FillRect(c.pm, p.x - 2, p.y - 20, 4, 20, rgb(230, 190, 60));
        FillRect(c.pm, p.x, p.y - 20, 2, 20, rgb(190, 150, 40));
        FillCircle(c.pm, p.x, p.y - 23, 3, rgb(240, 204, 80));
        Line(c.pm, p.x + 2, p.y - 16, p.x + 7, p.y - 27, 1.5, rgb(230, 190, 60));
        FillCircle(c.pm, p.x + 7, p.y - 28, 2, rgb(255, 230, 120));
    });
    return s;
}

// ---------------------------------------------------------------- workers

std::shared_ptr<Pixmap> Worker(const Col& shirt, const Col& hat, int hatKind, const Col& skin)
{
    // A 28×28 round badge, cleared to 0 first. It is painted back to front: outer ring, inner
    // disc, shirt, head, eyes, then the hat.
    auto pm = Pixmap::Create(28, 28);
    pm->Fill(0);
    FillCircle(*pm, 14, 14, 13.5, rgb(226, 232, 240), 4);
    FillCircle(*pm, 14, 14, 12, rgb(190, 210, 230), 4);
    RoundRect(*pm, 6, 18, 16, 12, 5, shirt, 4);
    FillCircle(*pm, 14, 12, 5.5, skin, 4);
    FillCircle(*pm, 12, 12, 0.8, rgb(40, 40, 40), 4);
    FillCircle(*pm, 16, 12, 0.8, rgb(40, 40, 40), 4);
    // hatKind 1 is a brimmed ellipse with a darker band, 2 is a rounded crown with a wide brim, 3
    // is a small ellipse. Any other value, including 0, gets the default ellipse.
    switch (hatKind) {
        case 1:
            FillEllipse(*pm, 14, 8, 7, 3.5, hat, 4);
            FillRect(*pm, 8, 8, 12, 1.5, Shade(hat, 0.8), 4);
            break;
        case 2:
            RoundRect(*pm, 9, 4, 10, 5, 2, hat, 4);
            FillRect(*pm, 7, 8, 14, 1.5, hat, 4);
            break;
        case 3:
            FillEllipse(*pm, 14, 7.5, 6, 3, hat, 4);
            break;
        default:
            FillEllipse(*pm, 14, 8, 5.5, 3, hat, 4);
            break;
    }
    // Round frame, transparent outside.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            if (std::hypot(x + 0.5 - 14, y + 0.5 - 14) > 13.8) pm->WritePixel(x, y, 0);
    // Every pixel whose centre lies more than 13.8 from the middle has been reset to 0, so the
    // corners stay empty whatever was drawn there.
    return pm;
}

}  // namespace

// Writes one PNG per design under data/plugins/<folder>/, then the worker badges, and finally the
// default worker picture under data/gfx/felder.
void MakeBuildings(const std::string& data)
{
    const std::string plugins = data + "/plugins/";
    std::string smokeInfo;
    for (const Design& sp : Designs()) {
        // n × 32 equals (SizeX + SizeY) × 16 with both sides n, as the header of the file
        // describes.
        int w = sp.n * 32;
        auto pm = Pixmap::Create(w, sp.imgH);
        pm->Fill(0);
        // With ly = imgH − n × 8 the footprint's left corner is n × 8 above the bottom; for n = 2
        // and imgH 56, ly is 40. The seed comes from the name length and the height; for
        // res1_bauernhaus it is 15 × 7919 + 40 = 118825. Designs with equal name length and height
        // share a seed.
        Ctx c{*pm, Iso{0, double(sp.imgH - sp.n * 8)}, sp.n,
              Rng(uint32_t(sp.file.size() * 7919 + sp.imgH))};
        // The emitters are collected only because draw needs somewhere to put them; this function
        // discards them, and SmokeTable writes them out.
        std::vector<Smoke> smoke;
        sp.draw(c, smoke);
        // Runs once the drawing is complete and before saving, so the saved file reflects its
        // result.
        Binarise(*pm);
        // rfind(prefix, 0) == 0 is a starts-with test; any name that matches none of the five
        // prefixes lands in awards.
        std::string folder = sp.file.rfind("res", 0) == 0    ? "residential"
                             : sp.file.rfind("com", 0) == 0  ? "commercial"
                             : sp.file.rfind("ind", 0) == 0  ? "industrial"
                             : sp.file.rfind("pub", 0) == 0  ? "public"
                             : sp.file.rfind("park", 0) == 0 ? "parks"
                                                             : "awards";
        SavePNG(*pm, plugins + folder + "/" + sp.file + ".png");
    }
    // One worker badge: path below plugins, the colours, and the hat shape number passed to
    // Worker.
    struct W {
        std::string file;
        Col shirt, hat;
        int hatKind;
        Col skin;
    };
    // The paths already include the folder, so a badge lands next to the buildings of its group.
    const std::vector<W> workers = {
        {"commercial/arbeiter_verkauf", rgb(60, 120, 200), rgb(90, 60, 40), 0, rgb(240, 200, 170)},
        {"commercial/arbeiter_buero", rgb(50, 60, 80), rgb(60, 44, 30), 0, rgb(220, 180, 150)},
        {"industrial/arbeiter_fabrik", rgb(60, 80, 140), rgb(250, 200, 40), 2, rgb(230, 190, 160)},
        {"industrial/arbeiter_handwerk", rgb(130, 90, 60), rgb(80, 60, 40), 3, rgb(230, 190, 160)},
        {"public/arbeiter_arzt", rgb(246, 246, 246), rgb(60, 40, 30), 0, rgb(236, 196, 166)},
        {"public/arbeiter_polizei", rgb(40, 90, 70), rgb(40, 90, 70), 1, rgb(226, 186, 156)},
        {"public/arbeiter_feuerwehr", rgb(50, 60, 90), rgb(220, 50, 40), 2, rgb(230, 190, 160)},
        {"public/arbeiter_lehrer", rgb(160, 70, 60), rgb(120, 110, 100), 0, rgb(236, 196, 166)},
        {"public/arbeiter_pfarrer", rgb(30, 30, 34), rgb(50, 40, 30), 0, rgb(230, 190, 160)},
        {"public/arbeiter_technik", rgb(240, 140, 30), rgb(240, 240, 240), 2, rgb(220, 180, 150)},
        {"public/arbeiter_kultur", rgb(150, 50, 120), rgb(40, 30, 30), 3, rgb(236, 196, 166)},
        {"parks/arbeiter_gaertner", rgb(70, 130, 60), rgb(150, 120, 60), 1, rgb(230, 190, 160)},
        {"awards/arbeiter_waerter", rgb(90, 70, 120), rgb(40, 40, 60), 1, rgb(236, 196, 166)},
    };
    for (const W& wk : workers)
        SavePNG(*Worker(wk.shirt, wk.hat, wk.hatKind, wk.skin), plugins + wk.file + ".png");
    // The default badge goes to a separate path directly under data, not under plugins.
    SavePNG(*Worker(rgb(110, 110, 120), rgb(70, 60, 50), 0, rgb(230, 190, 160)),
            data + "/gfx/felder/defaultworkerpic.png");
}

// Smoke emitter positions relative to the building's drawing point (x right,
// y up), for the plugin files.
std::string SmokeTable()
{
    // One line per design that has smoke: name, ids, x values and y values, each list joined with
    // ';', then the image height.
    std::string out;
    for (const Design& sp : Designs()) {
        // Same picture size and projection as in MakeBuildings, so the chimney tops land where
        // they do in the saved images. Rng(1) is enough because the random draws only colour
        // windows and never move a chimney.
        auto pm = Pixmap::Create(sp.n * 32, sp.imgH);
        Ctx c{*pm, Iso{0, double(sp.imgH - sp.n * 8)}, sp.n, Rng(1)};
        std::vector<Smoke> smoke;
        sp.draw(c, smoke);
        // Designs that push no Smoke produce no line.
        if (smoke.empty()) continue;
        std::string ids, xs, ys;
        for (const Smoke& s : smoke) {
            char buf[64];
            // The comma operator appends a ';' to all three lists before every entry except the
            // first.
            if (!ids.empty()) ids += ";", xs += ";", ys += ";";
            std::snprintf(buf, sizeof buf, "%d", s.id);
            ids += buf;
            // The x value is the rounded pixel column of the chimney top, counted from the image's
            // left edge.
            std::snprintf(buf, sizeof buf, "%d", int(std::lround(s.top.x)));
            xs += buf;
            // Turns the downward image y into a height above the footprint corner row, plus 3. For
            // ind1_schmiede, ly is 48 − 8 = 40, so a top at y = 10 gives 40 − 10 + 3 = 33.
            std::snprintf(buf, sizeof buf, "%d", int(std::lround(c.iso.ly - s.top.y + 3)));
            ys += buf;
        }
        // The image height is written last, so a reader can place the emitters against the full
        // image.
        out += sp.file + " " + ids + " " + xs + " " + ys + " " + std::to_string(sp.imgH) + "\n";
    }
    return out;
}

}  // namespace cg
