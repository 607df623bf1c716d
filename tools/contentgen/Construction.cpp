// Building-layer images: zone diamonds, status symbols, construction ground,
// scaffolding strips and tower cranes.
#include <cmath>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// Writes only diamond pixels, replacing them. A pixel is rim when the pixel two to the left or
// right, or one up or down, leaves the diamond; the 2:1 step matches the slope of the diamond's
// edges.
std::shared_ptr<Pixmap> Zone(const Col& c)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InDiamond(x, y)) continue;
            bool rim = !InDiamond(x - 2, y) || !InDiamond(x + 2, y) || !InDiamond(x, y - 1) ||
                       !InDiamond(x, y + 1);
            // Integer division groups x + 2y into runs of 3, and every third run is lit, giving
            // bands parallel to the upper-left edge. (0, 0) and (9, 0) are hatched; (3, 0) is not.
            bool hatch = ((x + 2 * y) / 3) % 3 == 0;
            Put(*pm, x, y, rim ? Shade(c, 0.7) : (hatch ? Shade(c, 1.15) : c));
        }
    return pm;
}

// Kinds 0 and 1 pick the no-road and unhappy symbols; any other value gives the briefcase. All
// shapes use 4 x 4 sampling for smooth edges.
std::shared_ptr<Pixmap> Symbol(int kind)
{
    auto pm = Pixmap::Create(16, 16);
    pm->Fill(0);
    switch (kind) {
        case 0: {  // no road: a road sign with a red bar
            FillCircle(*pm, 8, 8, 7.5, rgb(250, 250, 250), 4);
            FillRing(*pm, 8, 8, 5.5, 7.5, rgb(210, 30, 30), 4);
            // The road narrows from 4 pixels at the bottom to 1.6 at the top. The red bar is drawn
            // last, so it crosses both road and centre line.
            FillPoly(*pm, {{6, 13}, {7.2, 3}, {8.8, 3}, {10, 13}}, rgb(70, 70, 76), 4);
            Line(*pm, 8, 4, 8, 12, 0.8, rgb(250, 250, 250), 4);
            Line(*pm, 3, 3.5, 13, 12.5, 2, rgb(210, 30, 30), 4);
            break;
        }
        case 1: {  // unhappy face
            FillCircle(*pm, 8, 8, 7.5, rgb(60, 40, 20), 4);
            FillCircle(*pm, 8, 8, 6.6, rgb(250, 200, 50), 4);
            FillCircle(*pm, 5.5, 6, 1, rgb(50, 40, 30), 4);
            FillCircle(*pm, 10.5, 6, 1, rgb(50, 40, 30), 4);
            // With angles clockwise from +x, 200..340 degrees is the upper arc of a ring centred
            // below the eyes. Its ends (about y 12) hang lower than its middle (about y 9.2),
            // forming a frown.
            FillSector(*pm, 8, 13.5, 3, 4.3, 200, 340, rgb(50, 40, 30), 4);
            break;
        }
        default: {  // no job: a briefcase crossed out
            RoundRect(*pm, 1.5, 5, 13, 9, 1.5, rgb(130, 84, 44), 4);
            // The handle ring is centred on the case's top edge and drawn after the case, so it
            // shows whole over it.
            FillRing(*pm, 8, 5, 2, 3.2, rgb(90, 60, 30), 4);
            FillRect(*pm, 1.5, 8.5, 13, 1.2, rgb(90, 60, 30), 4);
            Line(*pm, 2, 2, 14, 14, 2.2, rgb(220, 40, 30), 4);
            break;
        }
    }
    return pm;
}

std::shared_ptr<Pixmap> BuildGround(const Col& peg)
{
    auto pm = Pixmap::Create(32, 16);
    pm->Fill(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InDiamond(x, y)) continue;
            // The fixed seed 77 makes the soil identical on every run. n scales brightness between
            // 0.9 and 1.1, and the top 7 % become pebbles.
            double n = Hash01(x, y, 77);
            Col c = Shade(rgb(150, 118, 80), 0.9 + 0.2 * n);
            if (n > 0.93) c = rgb(170, 160, 140);
            Put(*pm, x, y, c);
        }
    // Corner pegs in the kind's colour.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{3, 8}, {16, 2}, {28, 8}, {16, 14}})
        FillRect(*pm, x - 0.5, y - 1, 1.5, 2, peg);
    return pm;
}

// One scaffolding segment of 8 pixels on a tile, frame k of 6 shows
// (k + 1) / 6 of its height. Frame size 32 x 24, tile diamond at the bottom.
std::shared_ptr<Pixmap> ScaffoldFrame(int k, const Col& pole, const Col& plank)
{
    auto pm = Pixmap::Create(32, 24);
    pm->Fill(0);
    // Putting the left corner at (0, 16) places the diamond in rows 8 to 24, at the bottom of the
    // frame, with 8 pixels above it for the scaffold.
    Iso iso{0, 16};
    // Height grows by 4/3 pixels per frame: k 0 gives 1.33, k 5 the full 8.
    double h = 8.0 * (k + 1) / 6.0;
    double m = 0.1;
    // Poles on the four corners, planks at the top, a diagonal brace.
    P corners[4] = {iso.At(m, 1 - m), iso.At(m, m), iso.At(1 - m, 1 - m), iso.At(1 - m, m)};
    for (auto& p : corners) FillRect(*pm, p.x - 0.5, p.y - h, 1.2, h, pole);
    // Planks and brace appear only in the last two frames, on the two edges toward the viewer, v =
    // m and u = 1 - m. The brace climbs from the foot at (m, m) to the top of the pole at (1 - m,
    // m).
    if (k >= 4) {
        FillPoly(*pm,
                 {iso.At(m, m, h), iso.At(1 - m, m, h), iso.At(1 - m, m, h - 1.5),
                  iso.At(m, m, h - 1.5)},
                 plank);
        FillPoly(*pm,
                 {iso.At(1 - m, m, h), iso.At(1 - m, 1 - m, h), iso.At(1 - m, 1 - m, h - 1.5),
                  iso.At(1 - m, m, h - 1.5)},
                 Shade(plank, 0.8));
        P a = iso.At(m, m, 0), b = iso.At(1 - m, m, h);
        Line(*pm, a.x, a.y, b.x, b.y, 0.8, Shade(pole, 0.85));
    }
    Binarise(*pm);
    return pm;
}

// Crane frames 64 wide: 0 and 1 mast segments, 2 and 3 the top with the jib.
// The mast stands on the footprint's first tile; the drawing point is the
// footprint's left corner at (0, H - 16).
std::shared_ptr<Pixmap> CraneFrame(int f, int H, const Col& col)
{
    auto pm = Pixmap::Create(64, H);
    pm->Fill(0);
    // base is H - 14, which is 34 for H = 48. Mast frames draw one 8 pixel segment just above it,
    // and top frames start at base - 8.
    double mx = 22, base = H - 16 + 2;  // mast foot
    if (f < 2) {
        double y0 = base, y1 = base - 8;
        FillRect(*pm, mx - 2, y1, 1, 8.5, col);
        FillRect(*pm, mx + 1, y1, 1, 8.5, Shade(col, 0.75));
        Line(*pm, mx - 2, y0, mx + 2, y1, 0.8, col);
        // Frame 1 crosses its braces into an X, while frame 0 draws two parallel braces.
        if (f == 1)
            Line(*pm, mx - 2, y1, mx + 2, y0, 0.8, Shade(col, 0.85));
        else
            Line(*pm, mx - 2, y0 - 4, mx + 2, y0 - 8, 0.8, Shade(col, 0.85));
    } else {
        double y = base - 8;
        FillRect(*pm, mx - 3, y - 3, 6, 4, Shade(col, 0.7));  // cabin
        FillRect(*pm, mx - 2, y - 2, 2, 2, rgb(140, 180, 220));
        // Frames 2 and 3 differ only in jib tip (x 58 or 54) and hook position (x 44 or 36).
        double jx = f == 2 ? 58 : 54;
        // The jib runs at y - 5 from 12 pixels behind the mast to jx; the thin lines from the mast
        // top at y - 11 are its ties.
        Line(*pm, mx - 12, y - 5, jx, y - 5, 1.5, col);  // jib and counter-jib
        Line(*pm, mx, y - 11, mx, y - 4, 1.2, col);      // top
        Line(*pm, mx, y - 11, jx, y - 5, 0.7, Shade(col, 0.8));
        Line(*pm, mx, y - 11, mx - 12, y - 5, 0.7, Shade(col, 0.8));
        FillRect(*pm, mx - 13, y - 6, 4, 4, rgb(120, 120, 120));  // counterweight
        double hookX = f == 2 ? 44 : 36;
        // The hook line drops 13 pixels from the jib and ends in a 2 x 2 block.
        Line(*pm, hookX, y - 5, hookX, y + 8, 0.6, rgb(60, 60, 60));
        FillRect(*pm, hookX - 1, y + 8, 2, 2, rgb(60, 60, 60));
    }
    Binarise(*pm);
    return pm;
}

}  // namespace

void MakeConstruction(const std::string& data)
{
    const std::string f = data + "/gfx/felder/";
    SavePNG(*Zone(rgb(90, 190, 80)), f + "Res.png");
    SavePNG(*Zone(rgb(70, 120, 220)), f + "Com.png");
    SavePNG(*Zone(rgb(230, 200, 50)), f + "Ind.png");
    SavePNG(*Zone(rgb(170, 176, 190)), f + "Def.png");
    SavePNG(*Symbol(0), f + "no_road.png");
    SavePNG(*Symbol(1), f + "unhappy.png");
    SavePNG(*Symbol(2), f + "nojob.png");
    const std::string b = f + "building/";
    SavePNG(*BuildGround(rgb(60, 200, 70)), b + "build_res.png");
    SavePNG(*BuildGround(rgb(60, 110, 230)), b + "build_com.png");
    SavePNG(*BuildGround(rgb(240, 210, 40)), b + "build_ind.png");
    SavePNG(*BuildGround(rgb(200, 200, 210)), b + "build_def.png");
    struct K {
        std::string suffix;
        Col pole, plank;
    };
    const std::vector<K> scaffolds = {{"", rgb(150, 110, 70), rgb(180, 140, 90)},
                                      {"_blue", rgb(60, 100, 180), rgb(180, 150, 100)},
                                      {"_yellow", rgb(220, 190, 40), rgb(170, 130, 80)},
                                      {"_red", rgb(190, 60, 50), rgb(180, 140, 90)},
                                      {"_grey", rgb(150, 150, 156), rgb(170, 130, 80)}};
    // Each style yields a 6-frame strip named progress plus its suffix; the first entry has no
    // suffix.
    for (const K& k : scaffolds) {
        std::vector<std::shared_ptr<Pixmap>> frames;
        for (int i = 0; i < 6; ++i) frames.push_back(ScaffoldFrame(i, k.pole, k.plank));
        SavePNG(*Strip(frames), b + "progress" + k.suffix + ".png");
    }
    const std::vector<std::pair<std::string, Col>> cranes = {{"", rgb(230, 190, 40)},
                                                             {"_blue", rgb(60, 110, 200)},
                                                             {"_yellow", rgb(250, 210, 30)},
                                                             {"_green", rgb(70, 160, 80)},
                                                             {"_gray", rgb(150, 150, 156)}};
    for (const auto& [suffix, col] : cranes) {
        std::vector<std::shared_ptr<Pixmap>> frames;
        // Each crane strip holds 4 frames of 64 x 48.
        for (int i = 0; i < 4; ++i) frames.push_back(CraneFrame(i, 48, col));
        SavePNG(*Strip(frames), b + "crane" + suffix + ".png");
    }
}

}  // namespace cg
