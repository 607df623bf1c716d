// Street strips (40 frames), traffic lights, bridges, the direction masks and
// the route overlay.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

using Arms = std::array<bool, 4>;  // open toward direction 0, 1, 2, 3

// Road frame -> open directions; frames not listed show a single tile.
Arms ArmsOfFrame(int f)
{
    // Directions 0..3 are the tile edges toward v = 0, u = 1, v = 1 and u = 0, as RoadDist reads
    // them; frames 2, 3, 13 to 15 and 20 upward have no arms.
    switch (f) {
        case 0:
            return {1, 0, 1, 0};
        case 1:
            return {0, 1, 0, 1};
        case 4:
            return {1, 0, 0, 0};
        case 5:
            return {0, 0, 1, 0};
        case 6:
            return {0, 1, 0, 0};
        case 7:
            return {0, 0, 0, 1};
        case 8:
            return {1, 0, 0, 1};
        case 9:
            return {1, 1, 0, 0};
        case 10:
            return {0, 1, 1, 0};
        case 11:
            return {0, 0, 1, 1};
        case 12:
            return {1, 1, 1, 1};
        case 16:
            return {1, 0, 1, 1};
        case 17:
            return {1, 1, 0, 1};
        case 18:
            return {0, 1, 1, 1};
        case 19:
            return {1, 1, 1, 0};
        default:
            return {0, 0, 0, 0};
    }
}

// Ruts also roughen the road edge in SurfaceAt; the rut lines leave out junction squares, and the
// other markings leave out squares and plazas.
enum class Marking { None, Ruts, Dashed, Median, Double };

struct Style {
    std::string file;
    double half;  // half width of the paved part in tile units
    double walk;  // width of the sidewalk beyond it (0 = none)
    Col surface;  // main surface
    Col edge;     // verge or curb
    Col walkCol;  // sidewalk
    Marking marking;
    bool lights;
};

// Entry i pairs with bridges[i] in MakeStreets and seeds its road frames with 500 + 10 * i, so
// reordering this list changes both.
const std::vector<Style>& Styles()
{
    static const std::vector<Style> s = {
        {"feldweg", 0.16, 0.0, rgb(150, 120, 82), rgb(128, 120, 72), rgb(0, 0, 0), Marking::Ruts,
         false},
        {"landstrasse", 0.17, 0.0, rgb(104, 104, 108), rgb(130, 126, 110), rgb(0, 0, 0),
         Marking::Dashed, false},
        {"stadtstrasse", 0.16, 0.1, rgb(92, 92, 98), rgb(70, 70, 72), rgb(176, 172, 162),
         Marking::Dashed, true},
        {"allee", 0.2, 0.1, rgb(88, 88, 94), rgb(70, 70, 72), rgb(186, 170, 150), Marking::Median,
         true},
        {"boulevard", 0.23, 0.1, rgb(76, 78, 86), rgb(64, 64, 66), rgb(200, 196, 188),
         Marking::Double, true},
    };
    return s;
}

// Distance of (u, v) from the open road axes; -1 when not on the road at all.
// along returns the coordinate along the arm the point belongs to.
double RoadDist(const Arms& a, double u, double v, double reach, double& along, int& arm)
{
    // Stays 1e9 with arm -1 when no arm or square reaches the point, which SurfaceAt then treats
    // as off the road.
    double best = 1e9;
    arm = -1;
    bool any = a[0] || a[1] || a[2] || a[3];
    auto consider = [&](double d, double al, int k) {
        if (d < best) {
            best = d;
            along = al;
            arm = k;
        }
    };
    // With no arms the distance is from the tile centre, so the road is a disc of radius reach;
    // arm becomes -1 and along 0.
    if (!any) {
        // A single tile: a small round plaza.
        double d = std::hypot(u - 0.5, v - 0.5);
        consider(d, 0, -1);
        return best;
    }
    double cu = u - 0.5, cv = v - 0.5;
    // Each arm runs from its edge to reach past the centre, so a dead end (frames 4 to 7) stops
    // square instead of crossing the tile; e.g. landstrasse (reach 0.17), frame 0, point (0.6,
    // 0.2): arm 0 gives d = 0.1 and along 0.2, arm 2 needs v >= 0.33, so the point is paved.
    if (a[0] && v <= 0.5 + reach) consider(std::fabs(cu), v, 0);
    if (a[2] && v >= 0.5 - reach) consider(std::fabs(cu), v, 2);
    if (a[1] && u >= 0.5 - reach) consider(std::fabs(cv), u, 1);
    if (a[3] && u <= 0.5 + reach) consider(std::fabs(cv), u, 3);
    // The junction square.
    double sq = std::max(std::fabs(cu), std::fabs(cv));
    if (sq < reach) {
        if (sq < best) {
            best = std::min(best, sq);
            arm = -2;
        }
    }
    return best;
}

Col SurfaceAt(const Style& st, const Arms& a, double u, double v, int x, int y, int seed, bool& on)
{
    // Paved half width plus sidewalk; stadtstrasse, for instance, reaches 0.26 from the axis and
    // is paved to 0.16.
    double total = st.half + st.walk;
    double along = 0;
    int arm = -1;
    double d = RoadDist(a, u, v, total, along, arm);
    on = false;
    bool any = a[0] || a[1] || a[2] || a[3];
    double ragged = 0;
    // Only rut-marked styles get a noisy cut-off, shifted by 0.05 * (ValueNoise - 0.5).
    if (st.marking == Marking::Ruts) ragged = 0.05 * (ValueNoise(u * 9, v * 9, seed) - 0.5);
    // Off the road: an empty colour with on false, so callers must check on before using it.
    if (d > total + ragged) return Col{};
    on = true;
    double n = Hash01(x, y, seed);
    if (d > st.half) {
        // Sidewalk with a darker curb line next to the road.
        Col c = Shade(st.walkCol, 0.95 + 0.08 * n);
        // Slab joints every 1/8 tile along the arm, wherever along * 8 is within 0.06 of a whole
        // number.
        double along2 = along * 8;
        if (std::fabs(along2 - std::round(along2)) < 0.06) c = Shade(c, 0.88);  // slab joints
        return c;
    }
    Col c = Shade(st.surface, 0.95 + 0.1 * n);
    if (st.marking == Marking::Ruts) {
        // Two ruts, one on each side of the axis at half the paved half width, left off junction
        // squares; the outer 0.04 of the paving blends into the verge.
        if (std::fabs(d - st.half * 0.5) < 0.04 && arm != -2) c = Shade(st.surface, 0.8);
        if (d > st.half - 0.04) c = Mix(c, st.edge, 0.6);
        if (Hash01(x, y, seed + 3) > 0.94) c = rgb(170, 160, 130);  // gravel
        return c;
    }
    if (!any || arm == -2) return c;  // no lines on junction squares and plazas
    Col white = rgb(226, 224, 214);
    // Fractional part of along * 2, so the pattern repeats every half tile: dashes cover along
    // 0..0.25, gaps 0.25..0.5, and so on.
    double phase = along * 2.0 - std::floor(along * 2.0);
    switch (st.marking) {
        case Marking::Dashed:
            if (d < 0.03 && phase < 0.5) c = white;
            break;
        case Marking::Median:
            // A median 0.1 wide: green within 0.035 of the axis, a grey kerb out to 0.05, and
            // darker green inside 0.03 where the hash exceeds 0.5.
            if (d < 0.05) c = (d < 0.035) ? rgb(86, 132, 64) : rgb(160, 158, 150);
            if (d < 0.03 && Hash01(x, y, seed + 9) > 0.5) c = rgb(62, 110, 50);
            break;
        case Marking::Double:
            // A yellow centre line plus white lines centred 0.03 inside each paved edge.
            if (d < 0.035) c = rgb(232, 200, 90);
            if (std::fabs(d - (st.half - 0.03)) < 0.025) c = white;
            break;
        default:
            break;
    }
    return c;
}

// One 32 x 16 diamond; pixels outside InDiamond or off the road stay transparent, and TileUV gets
// pixel centres with 8.0, the origin row Iso{0, 8} uses for frames of this size.
std::shared_ptr<Pixmap> RoadFrame(const Style& st, int frame, int seed)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    Arms a = ArmsOfFrame(frame);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InDiamond(x, y)) continue;
            double u, v;
            TileUV(x + 0.5, y + 0.5, 8.0, u, v);
            bool on;
            Col c = SurfaceAt(st, a, u, v, x, y, seed, on);
            if (on) Put(*pm, x, y, c);
        }
    return pm;
}

void Lamp(Pixmap& pm, double x, double yTop, int lit)
{
    // Housing with red, yellow and green from the top.
    FillRect(pm, x - 1.5, yTop, 3, 8, rgb(36, 36, 38));
    // Index 0 is red, 1 yellow, 2 green; lamps that are not lit are shaded to 0.3, so a lit value
    // outside 0..2 leaves all three dim.
    const Col on[3] = {rgb(255, 50, 40), rgb(255, 200, 40), rgb(60, 240, 80)};
    for (int k = 0; k < 3; ++k) {
        Col c = (k == lit) ? on[k] : Shade(on[k], 0.3);
        FillRect(pm, x - 0.5, yTop + 1 + k * 2.3, 1.5, 1.6, c);
    }
}

std::shared_ptr<Pixmap> TrafficLight(const Style& st, int phase)
{
    auto pm = Pixmap::Create(32, 32);
    pm->Fill(0);
    Iso iso{0, 24};
    double w = st.half + st.walk + 0.04;
    // Phase 0 lets traffic along x pass, phase 2 along y; 1 and 3 stop both.
    int litX = phase == 0 ? 2 : (phase == 1 ? 1 : 0);
    int litY = phase == 2 ? 2 : (phase == 3 ? 1 : 0);
    struct Pole {
        P base;
        int lit;
    };
    // The poles stand on opposite corners, 0.04 beyond half + walk; the first shows litX, the
    // second litY.
    Pole poles[2] = {{iso.At(0.5 - w, 0.5 + w), litX}, {iso.At(0.5 + w, 0.5 - w), litY}};
    for (auto& p : poles) {
        FillRect(*pm, p.base.x - 0.5, p.base.y - 12, 1.5, 12, rgb(60, 62, 66));
        // The housing top sits 17 pixels above the base and is 8 tall, so it overlaps the top 3
        // pixels of the 12-pixel pole.
        Lamp(*pm, p.base.x + 0.25, p.base.y - 17, p.lit);
    }
    return pm;
}

struct BridgeKind {
    std::string file;
    int height;    // deck height in pixels
    Col deck;      // side of the deck
    Col rail;      // railing
    Col pillar;    // pillars
    bool arches;   // stone arches instead of posts
    bool girders;  // steel truss on the sides
    bool planks;   // wooden deck surface instead of the street's
};

// One bridge frame of 32 x 48; the tile's left corner is at (0, 40).
std::shared_ptr<Pixmap> BridgeFrame(const Style& st, const BridgeKind& bk, int frame, int seed)
{
    auto pm = Pixmap::Create(32, 48);
    pm->Fill(0);
    Iso iso{0, 40};
    const double H = bk.height;
    // Never narrower than 0.28, so feldweg (half 0.16) still gets a deck 0.56 wide.
    const double w = std::max(0.28, st.half + 0.04);
    // Frame -> axis (0 = along y, 1 = along x), piece, front part, ramp rising toward.
    bool alongX = frame >= 2 && frame != 4 && frame != 5 && frame != 6 && frame != 8 &&
                  frame != 9 && frame != 10;
    if (frame == 7 || frame == 11 || frame == 15) return pm;
    bool ramp = frame <= 3;
    // Front frames 8 to 10 and 16 to 18 carry only the near railing; the others carry pillars,
    // deck and far railing.
    bool front = (frame >= 8 && frame <= 10) || frame >= 16;
    int piece = 0;
    if (!ramp) {
        // Example: frame 13 is a back frame along x with k = 1, piece 2; frame 9 is a front frame
        // along y, also piece 2. Ramps keep piece 0.
        int k = alongX ? (front ? frame - 16 : frame - 12) : (front ? frame - 8 : frame - 4);
        piece = 3 - k;  // 4/12: piece 3, 5/13: piece 2, 6/14: piece 1
    }
    // Height of the deck at a position t (0..1) along the bridge axis.
    auto zAt = [&](double t) {
        if (!ramp) return H;
        switch (frame) {
            case 0:
                return H * t;  // rises toward +y
            case 1:
                return H * (1 - t);  // rises toward -y
            case 2:
                return H * (1 - t);  // rises toward -x
            default:
                return H * t;  // 3: rises toward +x
        }
    };
    // World point on the deck: t along the axis, s across it (0.5 = middle).
    auto at = [&](double t, double s, double z) {
        // Swapping the arguments lets the same t, s code serve both axes.
        return alongX ? iso.At(t, s, z) : iso.At(s, t, z);
    };
    const int steps = 8;
    if (!front) {
        // Pillars below the span: one in the middle of every inner piece 2
        // and one at the land side of the first span.
        if (!ramp && (piece == 2 || piece == 1)) {
            // Both pieces put the pillar or arch at mid-tile.
            double t = piece == 2 ? 0.5 : 0.5;
            double pw = 0.12;
            Col pc = bk.pillar;
            if (bk.arches) {
                // A solid wall with an arch opening below the deck.
                for (int k = 0; k < steps; ++k) {
                    double t0 = double(k) / steps, t1 = double(k + 1) / steps;
                    double tm = (t0 + t1) * 0.5;
                    // The opening is a half ellipse up to 0.75 H; piece 2's factor 2.4 closes it
                    // 0.083 from each tile edge so the wall reaches the ground there, while piece
                    // 1's factor 2.0 leaves the first step (tm = 0.0625) open to about 0.36 H.
                    double open =
                        H * 0.75 * std::sqrt(std::max(0.0, 1 - std::pow((tm - 0.5) * 2.4, 2)));
                    if (piece == 1)
                        open =
                            H * 0.75 * std::sqrt(std::max(0.0, 1 - std::pow((tm - 0.5) * 2.0, 2)));
                    double sFront = 0.5 + (alongX ? -w : w);
                    FillPoly(*pm,
                             {at(t0, sFront, open), at(t1, sFront, open), at(t1, sFront, H),
                              at(t0, sFront, H)},
                             Shade(pc, alongX ? 0.9 : 0.75));
                }
            } else {
                // Posts span 70 % of the deck width across and 0.12 along the axis, from z = -2 up
                // to H.
                double s0 = 0.5 - w * 0.7, s1 = 0.5 + w * 0.7;
                double u0 = alongX ? t - pw / 2 : s0, u1 = alongX ? t + pw / 2 : s1;
                double v0 = alongX ? s0 : t - pw / 2, v1 = alongX ? s1 : t + pw / 2;
                BoxFaces(*pm, iso, u0, v0, u1, v1, -2, H, Shade(pc, 0.9), Shade(pc, 0.7), pc);
            }
        }
        // Deck side (the face toward the viewer) and the deck itself.
        double sFront = 0.5 + (alongX ? -w : w);
        double sBack = 0.5 + (alongX ? w : -w);
        // The side band hangs 3 below the deck surface and follows the ramp slope step by step.
        for (int k = 0; k < steps; ++k) {
            double t0 = double(k) / steps, t1 = double(k + 1) / steps;
            double z0 = zAt(t0), z1 = zAt(t1);
            Col side = Shade(bk.deck, alongX ? 0.85 : 0.7);
            FillPoly(*pm,
                     {at(t0, sFront, z0 - 3), at(t1, sFront, z1 - 3), at(t1, sFront, z1),
                      at(t0, sFront, z0)},
                     side);
        }
        // Deck surface, pixel by pixel so it carries the street's look.
        Arms straight = alongX ? Arms{0, 1, 0, 1} : Arms{1, 0, 1, 0};
        // Sixteen strips, each lifted by the deck height at its midpoint, so a pixel maps back to
        // the tile by adding that height before TileUV.
        for (int k = 0; k < steps * 2; ++k) {
            double t0 = double(k) / (steps * 2), t1 = double(k + 1) / (steps * 2);
            std::vector<P> quad = {at(t0, sFront, zAt(t0)), at(t1, sFront, zAt(t1)),
                                   at(t1, sBack, zAt(t1)), at(t0, sBack, zAt(t0))};
            FillPolyFn(
                *pm, quad,
                [&](double px, double py) {
                    // Back to deck coordinates: remove the height, then to (u, v).
                    double tm = (t0 + t1) * 0.5;
                    double u, v;
                    TileUV(px, py + zAt(tm), 40.0, u, v);
                    // Planks 1/20 tile wide, each shaded by its own index hash, with dark gaps
                    // where a * 10 is within 0.08 of a whole number.
                    if (bk.planks) {
                        double a = alongX ? u : v;
                        Col c = Shade(bk.deck, 1.05 + 0.08 * Hash01(int(a * 20), 0, seed));
                        if (std::fabs(a * 10 - std::round(a * 10)) < 0.08) c = Shade(c, 0.75);
                        return c;
                    }
                    bool on;
                    Col c = SurfaceAt(st, straight, u, v, int(px), int(py), seed, on);
                    // Where the street is narrower than the deck, the outer 0.05 of the deck
                    // becomes a light kerb and the rest takes the street surface colour.
                    if (!on) {
                        double across = alongX ? v : u;
                        c = std::fabs(across - 0.5) > w - 0.05 ? Shade(bk.deck, 1.1)
                                                               : Shade(st.surface, 0.95);
                    }
                    return c;
                },
                1);
        }
        // Far railing.
        for (int k = 0; k <= steps; k += 2) {
            double t = double(k) / steps;
            P p = at(t, sBack, zAt(t));
            FillRect(*pm, p.x - 0.5, p.y - 4, 1, 4, Shade(bk.rail, 0.8));
        }
        for (int k = 0; k < steps; ++k) {
            double t0 = double(k) / steps, t1 = double(k + 1) / steps;
            P a = at(t0, sBack, zAt(t0) + 4), b = at(t1, sBack, zAt(t1) + 4);
            Line(*pm, a.x, a.y, b.x, b.y, 1.0, Shade(bk.rail, 0.8));
        }
    } else {
        // The near railing or truss, drawn over the cars.
        double sFront = 0.5 + (alongX ? -w : w);
        // Girders get a 7-high post at every step and a zigzag of diagonals between them; other
        // railings get 4-high posts at every second step.
        int post = bk.girders ? 1 : 2;
        for (int k = 0; k <= steps; k += post) {
            double t = double(k) / steps;
            P p = at(t, sFront, H);
            double hgt = bk.girders ? 7 : 4;
            FillRect(*pm, p.x - 0.5, p.y - hgt, 1, hgt, bk.rail);
        }
        for (int k = 0; k < steps; ++k) {
            double t0 = double(k) / steps, t1 = double(k + 1) / steps;
            double hgt = bk.girders ? 7 : 4;
            P a = at(t0, sFront, H + hgt), b = at(t1, sFront, H + hgt);
            Line(*pm, a.x, a.y, b.x, b.y, 1.0, bk.rail);
            if (bk.girders) {
                P c = at(t0, sFront, H), d = at(t1, sFront, H + hgt);
                // Swapping on odd steps reverses every second diagonal, which forms the zigzag.
                if (k % 2) std::swap(c, d);
                Line(*pm, c.x, c.y, d.x, d.y, 1.0, Shade(bk.rail, 0.85));
            }
        }
    }
    Binarise(*pm);
    return pm;
}

// Arrows from the tile centre toward each open direction.
std::shared_ptr<Pixmap> MaskFrame(const Arms& a, int fill)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    Iso iso{0, 8};
    if (fill >= 0) {
        // Fill modes 0, 1 and 2 paint the whole diamond yellow, green or red and draw no arrows.
        const Col cols[3] = {rgb(240, 210, 40), rgb(60, 220, 70), rgb(235, 50, 40)};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                if (InDiamond(x, y)) Put(*pm, x, y, cols[fill]);
        return pm;
    }
    P c = iso.At(0.5, 0.5);
    // Arrow tips stop 0.05 inside the tile edges so the heads stay in the frame.
    const double tu[4] = {0.5, 0.95, 0.5, 0.05}, tv[4] = {0.05, 0.5, 0.95, 0.5};
    for (int d = 0; d < 4; ++d) {
        if (!a[d]) continue;
        P e = iso.At(tu[d], tv[d]);
        Line(*pm, c.x, c.y, e.x, e.y, 2.0, rgb(250, 250, 240));
        // Arrow head at the edge.
        double dx = e.x - c.x, dy = e.y - c.y, len = std::hypot(dx, dy);
        double ux = dx / len, uy = dy / len;
        // b lies 4 pixels back from the tip; the head's base reaches 2.5 pixels to each side,
        // perpendicular to the arrow.
        P b = {e.x - ux * 4, e.y - uy * 4};
        FillPoly(*pm, {e, {b.x - uy * 2.5, b.y + ux * 2.5}, {b.x + uy * 2.5, b.y - ux * 2.5}},
                 rgb(250, 250, 240));
    }
    // Drawn in every arrow-mode frame, even one with no arms.
    FillCircle(*pm, c.x, c.y, 1.5, rgb(250, 250, 240));
    Binarise(*pm);
    Outline(*pm, rgb(30, 90, 40));
    return pm;
}

std::shared_ptr<Pixmap> WayFrame(const Arms& a, bool dot)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    Iso iso{0, 8};
    P c = iso.At(0.5, 0.5);
    // Unlike the mask arrows, these lines run all the way to the tile edges.
    const double tu[4] = {0.5, 1.0, 0.5, 0.0}, tv[4] = {0.0, 0.5, 1.0, 0.5};
    for (int d = 0; d < 4; ++d) {
        if (!a[d]) continue;
        P e = iso.At(tu[d], tv[d]);
        Line(*pm, c.x, c.y, e.x, e.y, 3.0, rgb(250, 250, 250));
    }
    // Radius 3 marks a lone point, 1.5 rounds the joint of the arms; with neither, the frame stays
    // blank.
    if (dot || a[0] || a[1] || a[2] || a[3])
        FillCircle(*pm, c.x, c.y, dot ? 3.0 : 1.5, rgb(250, 250, 250));
    Binarise(*pm);
    return pm;
}

}  // namespace

void MakeStreets(const std::string& data)
{
    const std::string dir = data + "/plugins/streets/";
    // One list per entry of Styles(), in the same order; feldweg has one bridge kind, the others
    // two each.
    const std::vector<std::vector<BridgeKind>> bridges = {
        {{"feldweg_holzbruecke", 6, rgb(128, 92, 56), rgb(96, 68, 40), rgb(92, 70, 46), false,
          false, true}},
        {{"landstrasse_holzbruecke", 7, rgb(128, 92, 56), rgb(96, 68, 40), rgb(92, 70, 46), false,
          false, true},
         {"landstrasse_steinbruecke", 9, rgb(150, 140, 126), rgb(170, 160, 146), rgb(150, 140, 126),
          true, false, false}},
        {{"stadtstrasse_steinbruecke", 9, rgb(150, 140, 126), rgb(170, 160, 146),
          rgb(150, 140, 126), true, false, false},
         {"stadtstrasse_stahlbruecke", 11, rgb(110, 112, 118), rgb(176, 60, 48), rgb(120, 120, 124),
          false, true, false}},
        {{"allee_steinbruecke", 10, rgb(160, 150, 136), rgb(180, 170, 156), rgb(160, 150, 136),
          true, false, false},
         {"allee_stahlbruecke", 12, rgb(110, 112, 118), rgb(60, 100, 150), rgb(120, 120, 124),
          false, true, false}},
        {{"boulevard_betonbruecke", 12, rgb(176, 176, 170), rgb(200, 200, 196), rgb(170, 170, 166),
          false, false, false},
         {"boulevard_stahlbruecke", 13, rgb(110, 112, 118), rgb(220, 220, 226), rgb(120, 120, 124),
          false, true, false}},
    };
    for (size_t i = 0; i < Styles().size(); ++i) {
        const Style& st = Styles()[i];
        std::vector<std::shared_ptr<Pixmap>> frames;
        // All 40 frames of a style share one seed, so the hashed texture is the same at each pixel
        // position in every frame.
        for (int f = 0; f < 40; ++f) frames.push_back(RoadFrame(st, f, 500 + int(i) * 10));
        SavePNG(*Strip(frames), dir + st.file + ".png");
        if (st.lights) {
            std::vector<std::shared_ptr<Pixmap>> tl;
            // Styles with lights get four frames, one per TrafficLight phase.
            for (int p = 0; p < 4; ++p) tl.push_back(TrafficLight(st, p));
            SavePNG(*Strip(tl), dir + st.file + "_ampel.png");
        }
        for (const BridgeKind& bk : bridges[i]) {
            std::vector<std::shared_ptr<Pixmap>> bf;
            // Frames 0 to 18, laid out as BridgeFrame decodes them; bridge seeds are 600 + i.
            for (int f = 0; f < 19; ++f) bf.push_back(BridgeFrame(st, bk, f, 600 + int(i)));
            SavePNG(*Strip(bf), dir + bk.file + ".png");
        }
    }

    // Direction masks: road-shaped frames 0..14, then the marks 15 (end
    // tile), 16 (possible) and 17 (not possible).
    static const int maskToRoad[15] = {1, 7, 6, 4, 5, 0, 17, 16, 18, 19, 8, 11, 10, 9, 12};
    // maskToRoad names each of the 15 frames with arms in ArmsOfFrame exactly once; e.g. mask 0
    // takes frame 1, open toward directions 1 and 3.
    std::vector<std::shared_ptr<Pixmap>> masks;
    // 40 frames: 15 road shapes, 3 fills (m - 15 gives 0, 1, 2) and 22 that are cleared below.
    for (int m = 0; m < 40; ++m) {
        if (m < 15)
            masks.push_back(MaskFrame(ArmsOfFrame(maskToRoad[m]), -1));
        else if (m < 18)
            masks.push_back(MaskFrame({0, 0, 0, 0}, m - 15));
        else
            masks.push_back(MaskFrame({0, 0, 0, 0}, -2));
    }
    // MaskFrame with fill -2 and no arms gives only the centre dot: clear it.
    for (int m = 18; m < 40; ++m) masks[m]->Fill(0);
    SavePNG(*Strip(masks), data + "/gfx/verkehr/direction_possible.png");

    std::vector<std::shared_ptr<Pixmap>> way;
    // The 12 frames take the arms of road frames 0 to 11; frame 2 has no arms and shows only the
    // large dot, frame 3 is left empty.
    for (int f = 0; f < 12; ++f) {
        if (f == 3) {
            auto empty = Pixmap::Create(32, 16);
            empty->Fill(0);
            way.push_back(empty);
        } else {
            way.push_back(WayFrame(ArmsOfFrame(f), f == 2));
        }
    }
    SavePNG(*Strip(way), data + "/gfx/felder/way_path.png");
}

}  // namespace cg
