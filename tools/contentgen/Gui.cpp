// Interface images under data/gfx/gui: button faces, icons, the pointer,
// the finger light, the tooltip box and the start logo.
#include <cmath>
#include <functional>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// Every drawing call below receives SS as its last argument; the start logo sets its own values
// instead, 2 for the sun and 1 for the ground raster.
const int SS = 4;  // smooth edges on everything of the interface
// Shared dark colour for outlines, glyph strokes and the dark parts of icons, so all symbols
// match.
const Col kInk = rgb(52, 60, 72);
// An off-white at 250 rather than 255, used for highlights and the light parts of symbols.
const Col kWhite = rgb(250, 250, 250);

using Fn = std::function<void(Pixmap&)>;

// Creates a w×h pixmap, fills it with 0 so every pixel the callback leaves alone keeps that value,
// then runs the drawing callback on it. The callback runs before Make returns, so lambdas that
// capture locals by reference are fine here.
std::shared_ptr<Pixmap> Make(int w, int h, const Fn& fn)
{
    // Each call allocates a new pixmap, so two images never share pixels.
    auto pm = Pixmap::Create(w, h);
    pm->Fill(0);
    fn(*pm);
    return pm;
}

// Radial face of a round button.
void Disc(Pixmap& pm, double cx, double cy, double r, const Col& light, const Col& dark,
          const Col& rim)
{
    // The full-radius circle in the rim colour is drawn first. The face at 0.92·r then covers all
    // of it except an outer band; for r = 31.5 the face radius is about 28.98, which leaves a rim
    // about 2.5 px wide.
    FillCircle(pm, cx, cy, r, rim, SS);
    Raster(
        pm, cx - r, cy - r, cx + r, cy + r, SS,
        [&](double x, double y) { return std::hypot(x - cx, y - cy) <= r * 0.92; },
        [&](double, double y) {
            // Maps y from the top of the disc (cy − r, t = 0, light) through the centre (t = 0.5)
            // to the bottom (cy + r, t = 1, dark). The clamp keeps t in range for samples just
            // outside the circle.
            double t = std::clamp(((y - cy) / r + 1) * 0.5, 0.0, 1.0);
            return Mix(light, dark, t);
        });
    // A translucent white band between 0.62·r and 0.8·r over the 200–290 degree span is laid over
    // the gradient as a gloss highlight.
    FillSector(pm, cx, cy, r * 0.62, r * 0.8, 200, 290, WithAlpha(kWhite, 90), SS);
}

// ------------------------------------------------------------------ symbols
void House(Pixmap& p, double x, double y, double s, const Col& wall, const Col& roof)
{
    // All symbol helpers share one scheme: (x, y) is the top-left corner of an s×s box and every
    // coordinate is a fraction of s, so one shape scales to 28 px icons, 22 px hide icons or 64 px
    // images. In House the wall is drawn first, then the roof triangle that overlaps its top edge,
    // then the door in ink.
    FillRect(p, x + 0.18 * s, y + 0.45 * s, 0.64 * s, 0.5 * s, wall, SS);
    FillPoly(
        p, {{x + 0.05 * s, y + 0.5 * s}, {x + 0.5 * s, y + 0.08 * s}, {x + 0.95 * s, y + 0.5 * s}},
        roof, SS);
    FillRect(p, x + 0.43 * s, y + 0.66 * s, 0.16 * s, 0.29 * s, kInk, SS);
}

// Awning stripes alternate between blue (even k) and white (odd k); four stripes 0.21·s wide start
// at 0.08·s and end at 0.92·s.
void Shop(Pixmap& p, double x, double y, double s)
{
    FillRect(p, x + 0.12 * s, y + 0.42 * s, 0.76 * s, 0.52 * s, rgb(230, 230, 236), SS);
    for (int k = 0; k < 4; ++k)
        FillRect(p, x + (0.08 + k * 0.21) * s, y + 0.22 * s, 0.21 * s, 0.22 * s,
                 k % 2 ? kWhite : rgb(60, 110, 210), SS);
    FillRect(p, x + 0.2 * s, y + 0.55 * s, 0.3 * s, 0.22 * s, rgb(120, 170, 220), SS);
    FillRect(p, x + 0.6 * s, y + 0.55 * s, 0.18 * s, 0.39 * s, kInk, SS);
}

// The chimney is drawn before the saw-tooth hall polygon, so the hall covers its lower end and
// only the top sticks out.
void Factory(Pixmap& p, double x, double y, double s)
{
    FillRect(p, x + 0.68 * s, y + 0.1 * s, 0.14 * s, 0.6 * s, rgb(150, 80, 60), SS);
    FillPoly(p,
             {{x + 0.08 * s, y + 0.94 * s},
              {x + 0.08 * s, y + 0.5 * s},
              {x + 0.3 * s, y + 0.36 * s},
              {x + 0.3 * s, y + 0.5 * s},
              {x + 0.52 * s, y + 0.36 * s},
              {x + 0.52 * s, y + 0.5 * s},
              {x + 0.92 * s, y + 0.5 * s},
              {x + 0.92 * s, y + 0.94 * s}},
             rgb(230, 190, 50), SS);
    for (int k = 0; k < 3; ++k)
        FillRect(p, x + (0.16 + k * 0.25) * s, y + 0.64 * s, 0.14 * s, 0.12 * s, kInk, SS);
}

// The trunk comes first so the crown circle covers its top. The small lighter circle, Shade(g,
// 1.2), is a highlight offset up and left from the crown centre.
void Tree(Pixmap& p, double x, double y, double s, const Col& g)
{
    FillRect(p, x + 0.44 * s, y + 0.6 * s, 0.12 * s, 0.35 * s, rgb(120, 80, 50), SS);
    FillCircle(p, x + 0.5 * s, y + 0.4 * s, 0.3 * s, g, SS);
    FillCircle(p, x + 0.4 * s, y + 0.32 * s, 0.12 * s, Shade(g, 1.2), SS);
}

// A single triangle over a short trunk. The trunk starts at 0.75·s, inside the triangle, so only
// its lower part shows below the base at 0.8·s.
void Conifer(Pixmap& p, double x, double y, double s)
{
    FillRect(p, x + 0.45 * s, y + 0.75 * s, 0.1 * s, 0.2 * s, rgb(110, 76, 48), SS);
    FillPoly(
        p, {{x + 0.5 * s, y + 0.05 * s}, {x + 0.85 * s, y + 0.8 * s}, {x + 0.15 * s, y + 0.8 * s}},
        rgb(40, 120, 70), SS);
}

// The body is a rounded rectangle with a cabin trapezoid on top. The two window polygons are inset
// inside the cabin, and the wheels are centred on the body's lower edge (0.75·s), so they overhang
// it.
void Car(Pixmap& p, double x, double y, double s, const Col& c)
{
    RoundRect(p, x + 0.05 * s, y + 0.45 * s, 0.9 * s, 0.3 * s, 0.08 * s, c, SS);
    FillPoly(p,
             {{x + 0.25 * s, y + 0.46 * s},
              {x + 0.35 * s, y + 0.25 * s},
              {x + 0.68 * s, y + 0.25 * s},
              {x + 0.8 * s, y + 0.46 * s}},
             c, SS);
    FillPoly(p,
             {{x + 0.33 * s, y + 0.45 * s},
              {x + 0.39 * s, y + 0.31 * s},
              {x + 0.5 * s, y + 0.31 * s},
              {x + 0.5 * s, y + 0.45 * s}},
             rgb(170, 210, 240), SS);
    FillPoly(p,
             {{x + 0.54 * s, y + 0.45 * s},
              {x + 0.54 * s, y + 0.31 * s},
              {x + 0.65 * s, y + 0.31 * s},
              {x + 0.72 * s, y + 0.45 * s}},
             rgb(170, 210, 240), SS);
    FillCircle(p, x + 0.27 * s, y + 0.76 * s, 0.1 * s, kInk, SS);
    FillCircle(p, x + 0.73 * s, y + 0.76 * s, 0.1 * s, kInk, SS);
}

// Three overlapping circles form the puffs. The rectangle fills the gap between them and flattens
// the bottom edge.
void Cloud(Pixmap& p, double x, double y, double s, const Col& c)
{
    FillCircle(p, x + 0.35 * s, y + 0.55 * s, 0.2 * s, c, SS);
    FillCircle(p, x + 0.55 * s, y + 0.42 * s, 0.25 * s, c, SS);
    FillCircle(p, x + 0.75 * s, y + 0.58 * s, 0.17 * s, c, SS);
    FillRect(p, x + 0.35 * s, y + 0.55 * s, 0.4 * s, 0.2 * s, c, SS);
}

// The ink ring from 0.22·s to 0.32·s forms the frame and the pale circle fills the lens. The
// handle runs diagonally from the lower right of the ring toward the corner of the box. For s = 26
// at (1, 1), the lens is centred near (11.9, 11.9) with radius about 5.7.
void Magnifier(Pixmap& p, double x, double y, double s)
{
    FillRing(p, x + 0.42 * s, y + 0.42 * s, 0.22 * s, 0.32 * s, kInk, SS);
    FillCircle(p, x + 0.42 * s, y + 0.42 * s, 0.22 * s, rgb(200, 225, 245), SS);
    Line(p, x + 0.64 * s, y + 0.64 * s, x + 0.9 * s, y + 0.9 * s, 0.14 * s, kInk, SS, true);
}

// (ux, uy) is the unit direction from start to tip. The shaft stops at the head base, 2.2·w before
// the tip, so it never pokes through the point. The two base corners sit 1.6·w either side along
// the perpendicular (−uy, ux). Example: from (14, 14) to (26, 14) with w = 2.6, the head base is
// at x = 20.28 and its corners at y = 14 ± 4.16.
void Arrow(Pixmap& p, double x0, double y0, double x1, double y1, double w, const Col& c)
{
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    double ux = dx / len, uy = dy / len;
    double hx = x1 - ux * w * 2.2, hy = y1 - uy * w * 2.2;
    Line(p, x0, y0, hx, hy, w, c, SS);
    FillPoly(
        p,
        {{x1, y1}, {hx - uy * w * 1.6, hy + ux * w * 1.6}, {hx + uy * w * 1.6, hy - ux * w * 1.6}},
        c, SS);
}

// A right-pointing triangle whose flat side stands at x, spanning y ± h/2, with its tip 0.8·h
// further right. Triangle(8, 14, 16) covers x 8 to 20.8 and y 6 to 22.
void Triangle(Pixmap& p, double x, double y, double h, const Col& c)
{
    FillPoly(p, {{x, y - h / 2}, {x + h * 0.8, y}, {x, y + h / 2}}, c, SS);
}

// Layers from the bottom up: a white disc, an ink ring at the edge, an ink almond, a white pupil,
// and finally a red diagonal stroke drawn last so it crosses everything.
void SlashedEye(Pixmap& p, double cx, double cy, double r)
{
    FillCircle(p, cx, cy, r, rgb(250, 250, 250), SS);
    FillRing(p, cx, cy, r * 0.85, r, kInk, SS);
    FillEllipse(p, cx, cy, r * 0.6, r * 0.35, kInk, SS);
    FillCircle(p, cx, cy, r * 0.2, kWhite, SS);
    Line(p, cx - r * 0.6, cy + r * 0.6, cx + r * 0.6, cy - r * 0.6, r * 0.22, rgb(210, 40, 40), SS);
}

// Centres the text horizontally on cx by subtracting half of TextWidth at height h, and vertically
// by starting h/2 above cy. The name notwithstanding, callers also pass "?" and "%".
void Digit(Pixmap& p, const std::string& t, double cx, double cy, double h, const Col& c, double w)
{
    DrawText(p, t, cx - TextWidth(t, h) / 2, cy - h / 2, h, w, c, SS);
}

// Eight spokes at 45-degree steps of length r and width 0.35·r form the teeth. The disc at 0.75·r
// hides their inner parts, and the pale centre circle is the hole.
void Gear(Pixmap& p, double cx, double cy, double r, const Col& c)
{
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        Line(p, cx, cy, cx + std::cos(a) * r, cy + std::sin(a) * r, r * 0.35, c, SS);
    }
    FillCircle(p, cx, cy, r * 0.75, c, SS);
    FillCircle(p, cx, cy, r * 0.3, rgb(220, 226, 234), SS);
}

// Cab, window and body are drawn first, then the ink track. The four grey rollers are spaced
// 0.14·s apart on the track's middle line. The blade polygon on the right and the arm line are
// added last.
void Bulldozer(Pixmap& p, double x, double y, double s)
{
    FillRect(p, x + 0.3 * s, y + 0.3 * s, 0.35 * s, 0.3 * s, rgb(240, 180, 30), SS);
    FillRect(p, x + 0.36 * s, y + 0.34 * s, 0.18 * s, 0.14 * s, rgb(170, 210, 240), SS);
    FillRect(p, x + 0.22 * s, y + 0.55 * s, 0.58 * s, 0.14 * s, rgb(240, 180, 30), SS);
    RoundRect(p, x + 0.2 * s, y + 0.68 * s, 0.62 * s, 0.2 * s, 0.1 * s, kInk, SS);
    for (int k = 0; k < 4; ++k)
        FillCircle(p, x + (0.3 + k * 0.14) * s, y + 0.78 * s, 0.05 * s, rgb(150, 150, 150), SS);
    FillPoly(p,
             {{x + 0.8 * s, y + 0.45 * s},
              {x + 0.95 * s, y + 0.5 * s},
              {x + 0.95 * s, y + 0.9 * s},
              {x + 0.8 * s, y + 0.88 * s}},
             rgb(120, 124, 130), SS);
    Line(p, x + 0.72 * s, y + 0.62 * s, x + 0.85 * s, y + 0.6 * s, 0.05 * s, kInk, SS);
}

// Pediment triangle, four pillars 0.2·s apart and a base slab, all in one colour c.
void Columns(Pixmap& p, double x, double y, double s, const Col& c)
{
    FillPoly(
        p,
        {{x + 0.08 * s, y + 0.32 * s}, {x + 0.5 * s, y + 0.08 * s}, {x + 0.92 * s, y + 0.32 * s}},
        c, SS);
    for (int k = 0; k < 4; ++k)
        FillRect(p, x + (0.17 + k * 0.2) * s, y + 0.36 * s, 0.1 * s, 0.44 * s, c, SS);
    FillRect(p, x + 0.08 * s, y + 0.82 * s, 0.84 * s, 0.1 * s, c, SS);
}

// The cup is the half-disc of radius 0.3·s over angles 0–180 below the rim bar. The handles are
// two rings at the rim's ends. The foot is a darker shade, 0.8 of the gold.
void Trophy(Pixmap& p, double x, double y, double s)
{
    Col g = rgb(236, 186, 40);
    FillSector(p, x + 0.5 * s, y + 0.2 * s, 0, 0.3 * s, 0, 180, g, SS);
    FillRect(p, x + 0.2 * s, y + 0.1 * s, 0.6 * s, 0.12 * s, g, SS);
    FillRing(p, x + 0.2 * s, y + 0.3 * s, 0.06 * s, 0.12 * s, g, SS);
    FillRing(p, x + 0.8 * s, y + 0.3 * s, 0.06 * s, 0.12 * s, g, SS);
    FillRect(p, x + 0.45 * s, y + 0.5 * s, 0.1 * s, 0.2 * s, g, SS);
    FillRect(p, x + 0.28 * s, y + 0.72 * s, 0.44 * s, 0.14 * s, Shade(g, 0.8), SS);
}

// (cx, y) is the top centre, not a corner. The head circle sits at 0.22·s and the shoulders are a
// half-disc over 180–360 around 0.8·s.
void Person(Pixmap& p, double cx, double y, double s, const Col& c)
{
    FillCircle(p, cx, y + 0.22 * s, 0.14 * s, c, SS);
    FillSector(p, cx, y + 0.8 * s, 0, 0.3 * s, 180, 360, c, SS);
}

// Standard 28×28 canvas for panel and map buttons.
std::shared_ptr<Pixmap> Icon(const Fn& fn)
{
    return Make(28, 28, fn);
}
// 20×20 canvas for the influence symbols.
std::shared_ptr<Pixmap> Small(const Fn& fn)
{
    return Make(20, 20, fn);
}

// The symbol is drawn first so the eye goes on top of it. With centre (21, 21) and radius 6.5 the
// eye covers x and y from 14.5 to 27.5, the lower-right corner. For that reason the hide symbols
// are drawn at size 22 or less from (0, 0).
std::shared_ptr<Pixmap> HideIcon(const Fn& fn)
{
    // fn is captured by reference, which works because Icon runs the lambda before HideIcon
    // returns.
    return Icon([&](Pixmap& p) {
        fn(p);
        SlashedEye(p, 21, 21, 6.5);
    });
}

// Border ring for the 140 px preview faces. The outer ring from 61 to 70, in a darker shade (0.7),
// stays visible only as thin edges (61–62.5 and 68.5–70) around the coloured band drawn over it. A
// translucent white arc over 200–300 degrees adds a highlight.
std::shared_ptr<Pixmap> Ring(const Col& c)
{
    return Make(140, 140, [&](Pixmap& p) {
        FillRing(p, 70, 70, 61, 70, Shade(c, 0.7), SS);
        FillRing(p, 70, 70, 62.5, 68.5, c, SS);
        FillSector(p, 70, 70, 63.5, 66, 200, 300, WithAlpha(kWhite, 110), SS);
    });
}

// Draws one 32×32 pointer cell. Kind 1 is the four-way drag cross. Any other value gives the arrow
// pointer, and kind 2 also gets a small magnifier with a question mark. MakeGui passes kinds 0, 1
// and 2 in that order to Strip for mouse.png.
std::shared_ptr<Pixmap> Pointer(int kind)
{
    return Make(32, 32, [&](Pixmap& p) {
        if (kind == 1) {  // map drag: four arrows
            // The dark arrows are longer (13) and wider (2.6) than the white ones drawn afterwards
            // (11.5, 1.4), so a dark outline stays around each white arrow.
            for (int d = 0; d < 4; ++d) {
                double a = d * M_PI / 2;
                Arrow(p, 16, 16, 16 + std::cos(a) * 13, 16 + std::sin(a) * 13, 2.6, kInk);
            }
            for (int d = 0; d < 4; ++d) {
                double a = d * M_PI / 2;
                Arrow(p, 16, 16, 16 + std::cos(a) * 11.5, 16 + std::sin(a) * 11.5, 1.4, kWhite);
            }
            // Returning here keeps kind 1 from also receiving the arrow pointer.
            return;
        }
        // The tip is at the cell centre, where the handle is.
        std::vector<P> arrow = {{16, 16}, {16, 31}, {19.5, 27.5}, {22.5, 31.5},
                                {25, 30}, {22, 26}, {27, 25.5}};
        // The inner polygon follows the outline polygon's shape inset by about one pixel. Filled
        // in white over the ink shape, it leaves a dark border.
        std::vector<P> inner = {{17.2, 18.6}, {17.2, 28.2}, {19.8, 25.6}, {22.8, 29.8},
                                {23.5, 29.4}, {20.4, 25.1}, {24.2, 24.8}};
        // The ink outline must be filled before the white inset; in the other order the white
        // would be covered.
        FillPoly(p, arrow, kInk, SS);
        FillPoly(p, inner, kWhite, SS);
        // The help badge is centred at (8, 8), away from the tip at (16, 16). Its handle line runs
        // toward the tip.
        if (kind == 2) {
            FillRing(p, 8, 8, 4, 6, kInk, SS);
            FillCircle(p, 8, 8, 4, rgb(200, 226, 250), SS);
            Line(p, 12, 12, 15, 15, 2, kInk, SS, true);
            Digit(p, "?", 8, 8, 5, rgb(40, 90, 170), 1.1);
        }
    });
}

}  // namespace

// data is the content root. Every image goes under data/gfx/gui/, and the start logo also reads
// building images from data/plugins/.
void MakeGui(const std::string& data)
{
    // g ends in a slash, so file names are simply appended to it.
    const std::string g = data + "/gfx/gui/";
    // The lambda captures g by reference; it is only used while MakeGui is running.
    auto save = [&](const std::string& name, const std::shared_ptr<Pixmap>& pm) {
        SavePNG(*pm, g + name);
    };

    // ---- faces
    save("button.png", Make(64, 64, [](Pixmap& p) {
             // The light, dark and rim colours are passed to Disc; the radius of 31.5 leaves a
             // half-pixel margin in the 64 px canvas.
             Disc(p, 32, 32, 31.5, rgb(240, 243, 247), rgb(186, 196, 210), rgb(96, 108, 124));
         }));
    save("sidebarbutton.png", Make(64, 64, [](Pixmap& p) {
             Disc(p, 32, 32, 31.5, rgb(252, 236, 200), rgb(214, 176, 116), rgb(120, 92, 56));
         }));
    save("circle.png", Make(40, 40, [](Pixmap& p) {
             Disc(p, 20, 20, 19.5, rgb(236, 240, 246), rgb(170, 182, 198), rgb(90, 100, 116));
         }));
    save("arc.png", Make(140, 140, [](Pixmap& p) {
             // The outer sector is the rim. The inner one is 2 px narrower on both radii and 2
             // degrees shorter at each end, so a border remains all around the −120 to 0 degree
             // arc.
             FillSector(p, 70, 70, 20, 70, -120, 0, rgb(96, 108, 124), SS);
             FillSector(p, 70, 70, 22, 68, -118, -2, rgb(214, 222, 232), SS);
         }));
    save("button_bar.png", Make(160, 40, [](Pixmap& p) {
             // The outline capsule is filled first. The raster then paints a gradient face inset
             // by 2 px.
             RoundRect(p, 0, 0, 160, 40, 20, rgb(96, 108, 124), SS);
             Raster(
                 p, 2, 2, 158, 38, SS,
                 [](double x, double y) {
                     // Clamping x to [20, 140] gives the closest point on the capsule's centre
                     // line, so the test accepts a stadium of radius 18. At (5, 20) the nearest
                     // point is (20, 20), 15 away, so the pixel is inside; at (1, 20) it is 19
                     // away, so outside.
                     double cx = std::clamp(x, 20.0, 140.0);
                     return std::hypot(x - cx, y - 20) <= 18;
                 },
                 [](double, double y) {
                     // t = y/40 runs from light at the top edge to darker at the bottom.
                     return Mix(rgb(242, 245, 249), rgb(190, 200, 214), y / 40.0);
                 });
         }));
    // A dark inset field: the text entry writes white text over a dark
    // shadow and blinks a white cursor.
    save("textfield.png", Make(240, 40, [](Pixmap& p) {
             // Outline, then a dark field 2 px smaller, then a darker strip 5 px tall along the
             // top inside edge that reads as an inset shadow.
             RoundRect(p, 0, 0, 240, 40, 20, rgb(96, 108, 124), SS);
             RoundRect(p, 2, 2, 236, 36, 18, rgb(44, 52, 64), SS);
             RoundRect(p, 16, 2, 208, 5, 2, rgb(30, 36, 46), SS);
         }));
    save("preview.png", Make(140, 140, [](Pixmap& p) {
             // Same face as the buttons at 140 px. Its radius of 69.5 matches the outer edge of
             // the Ring borders, so a border can lie over the face.
             Disc(p, 70, 70, 69.5, rgb(236, 244, 250), rgb(196, 214, 226), rgb(96, 108, 124));
         }));
    save("info.png", Make(140, 140, [](Pixmap& p) {
             Disc(p, 70, 70, 69.5, rgb(252, 248, 236), rgb(226, 216, 190), rgb(120, 108, 84));
         }));
    // One border per colour; each call to Ring draws a new pixmap.
    save("preview_roadborder.png", Ring(rgb(110, 112, 118)));
    save("preview_greenborder.png", Ring(rgb(70, 180, 70)));
    save("preview_blueborder.png", Ring(rgb(60, 110, 220)));
    save("preview_yellowborder.png", Ring(rgb(236, 196, 40)));
    save("preview_greyborder.png", Ring(rgb(170, 176, 186)));
    save("preview_parkborder.png", Ring(rgb(120, 200, 90)));
    save("preview_destroyborder.png", Ring(rgb(220, 60, 50)));
    save("preview_bridgeborder.png", Ring(rgb(150, 110, 70)));
    save("preview_awardborder.png", Ring(rgb(230, 180, 40)));
    save("tut.png", Make(320, 180, [](Pixmap& p) {
             // Border, cream panel inset by 3 px, then a 30 px header band over the panel's top.
             RoundRect(p, 0, 0, 320, 180, 16, rgb(120, 100, 70), SS);
             RoundRect(p, 3, 3, 314, 174, 14, rgb(252, 246, 228), SS);
             RoundRect(p, 3, 3, 314, 30, 12, rgb(236, 222, 186), SS);
         }));
    save("tooltip.png", Make(36, 36, [](Pixmap& p) {
             // A thin frame with a 1.5 px inset fill.
             RoundRect(p, 0, 0, 36, 36, 8, rgb(90, 80, 60), SS);
             RoundRect(p, 1.5, 1.5, 33, 33, 7, rgb(255, 250, 228), SS);
         }));
    save("smileys.png", Make(75, 15, [](Pixmap& p) {
             // One colour per face, from red (k = 0) to green (k = 4); the strip is 5 faces × 15
             // px = 75 px wide.
             const Col cols[5] = {rgb(220, 60, 50), rgb(236, 140, 50), rgb(236, 206, 60),
                                  rgb(150, 210, 60), rgb(70, 190, 70)};
             for (int k = 0; k < 5; ++k) {
                 // Face k is centred in its own 15 px cell: k = 0 at 7.5, k = 4 at 67.5.
                 double cx = k * 15 + 7.5, cy = 7.5;
                 FillCircle(p, cx, cy, 7.2, rgb(60, 50, 40), SS);
                 FillCircle(p, cx, cy, 6.2, cols[k], SS);
                 FillCircle(p, cx - 2.3, cy - 1.8, 0.9, rgb(40, 30, 20), SS);
                 FillCircle(p, cx + 2.3, cy - 1.8, 0.9, rgb(40, 30, 20), SS);
                 // bend is −2.2, −1.1, 0, 1.1 and 2.2 for k = 0 to 4.
                 double bend = (k - 2) * 1.1;  // mouth from frown to smile
                 std::vector<P> mouth;
                 // Nine points with t from −0.5 to 0.5 span cx ± 3. The y offset bend·(0.25 −
                 // t²)·2 is zero at both ends and bend/2 at the middle. Because y grows downward,
                 // k = 4 has its middle 1.1 px lower than its corners (a smile), and k = 0 has it
                 // 1.1 px higher (a frown).
                 for (int i = 0; i <= 8; ++i) {
                     double t = i / 8.0 - 0.5;
                     mouth.push_back({cx + t * 6, cy + 2.6 + bend * (0.25 - t * t) * 2});
                 }
                 Polyline(p, mouth, 1.1, rgb(40, 30, 20), SS);
             }
         }));
    save("clock_face.png", Make(24, 24, [](Pixmap& p) {
             FillCircle(p, 12, 12, 11.5, kInk, SS);
             FillCircle(p, 12, 12, 10.2, rgb(252, 250, 244), SS);
             // Twelve ticks between radius 7.5 and 9.3. k % 3 is 0 at k = 0, 3, 6 and 9, so those
             // four ticks get width 1.5 and the others 0.8.
             for (int k = 0; k < 12; ++k) {
                 double a = k * M_PI / 6;
                 Line(p, 12 + std::cos(a) * 7.5, 12 + std::sin(a) * 7.5, 12 + std::cos(a) * 9.3,
                      12 + std::sin(a) * 9.3, k % 3 ? 0.8 : 1.5, kInk, SS);
             }
         }));
    save("clock_needle.png", Make(24, 24, [](Pixmap& p) {
             // The needle points straight up from the centre (12, 12) to y = 3.5. The hub circle
             // is drawn after it and covers its base.
             Line(p, 12, 12, 12, 3.5, 1.6, rgb(200, 50, 40), SS, true);
             FillCircle(p, 12, 12, 1.8, kInk, SS);
         }));
    save("lvl_up.png", Make(12, 12, [](Pixmap& p) {
             FillCircle(p, 6, 6, 5.8, rgb(40, 120, 40), SS);
             // The arrow runs from y = 10 up to y = 2, pointing up.
             Arrow(p, 6, 10, 6, 2, 1.6, kWhite);
         }));
    // Writes button_level_1.png through button_level_6.png. The colour for level i is lv[i − 1].
    for (int i = 1; i <= 6; ++i) {
        // The array is static, so it is built once rather than on each pass.
        static const Col lv[6] = {rgb(120, 170, 80), rgb(80, 150, 200), rgb(200, 150, 60),
                                  rgb(190, 90, 160), rgb(220, 70, 60),  rgb(100, 100, 110)};
        save("button_level_" + std::to_string(i) + ".png", Icon([&](Pixmap& p) {
                 // A darker ring (0.7 shade) at radius 13 under the face at 11.5 gives a 1.5 px
                 // edge.
                 FillCircle(p, 14, 14, 13, Shade(lv[i - 1], 0.7), SS);
                 FillCircle(p, 14, 14, 11.5, lv[i - 1], SS);
                 Digit(p, std::to_string(i), 14, 14, 14, kWhite, 2.6);
             }));
    }

    // ---- icons for the map and panels
    save("move.png", Icon([](Pixmap& p) {
             // Four arrows of length 12 at 90-degree steps from the centre (14, 14); each tip
             // stays 2 px inside the 28 px canvas.
             for (int d = 0; d < 4; ++d) {
                 double a = d * M_PI / 2;
                 Arrow(p, 14, 14, 14 + std::cos(a) * 12, 14 + std::sin(a) * 12, 2.6, kInk);
             }
         }));
    save("scale.png", Icon([](Pixmap& p) {
             // Two arrows from the centre in opposite diagonal directions.
             Arrow(p, 14, 14, 25, 25, 2.4, kInk);
             Arrow(p, 14, 14, 3, 3, 2.4, kInk);
         }));
    save("zoomIn.png", Icon([](Pixmap& p) {
             // Magnifier(p, 1, 1, 26) puts the lens centre near (11.9, 11.9) with a radius of
             // about 5.7. The sign strokes from 8 to 16 around (12, 12) stay inside the lens.
             Magnifier(p, 1, 1, 26);
             Line(p, 8, 12, 16, 12, 2, kInk, SS);
             Line(p, 12, 8, 12, 16, 2, kInk, SS);
         }));
    save("zoomOut.png", Icon([](Pixmap& p) {
             Magnifier(p, 1, 1, 26);
             // Only the horizontal stroke of zoomIn, giving a minus.
             Line(p, 8, 12, 16, 12, 2, kInk, SS);
         }));
    save("button_close.png", Icon([](Pixmap& p) {
             Line(p, 7, 7, 21, 21, 3.5, rgb(200, 50, 40), SS, true);
             Line(p, 21, 7, 7, 21, 3.5, rgb(200, 50, 40), SS, true);
         }));
    save("button_ok.png", Icon([](Pixmap& p) {
             // Three points form a check mark; the polyline joins them with width 3.8.
             Polyline(p, {{5, 15}, {11, 21}, {23, 7}}, 3.8, rgb(40, 150, 60), SS);
         }));
    save("build.png", Icon([](Pixmap& p) {
             // The handle runs diagonally. The head polygon covers its upper end, and the small
             // house in the lower right is drawn last, over both.
             Line(p, 6, 23, 18, 11, 3, rgb(140, 96, 56), SS, true);  // hammer
             FillPoly(p, {{13, 6}, {22, 6}, {24, 10}, {22, 15}, {18, 15}, {13, 10}}, kInk, SS);
             House(p, 12, 14, 13, rgb(240, 240, 240), rgb(200, 70, 50));
         }));
    save("view.png", Icon([](Pixmap& p) {
             // The outer ink almond, a white almond 1.5 px smaller, then the iris and pupil.
             FillEllipse(p, 14, 14, 12, 7.5, kInk, SS);
             FillEllipse(p, 14, 14, 10.5, 6, kWhite, SS);
             FillCircle(p, 14, 14, 4.5, rgb(60, 120, 200), SS);
             FillCircle(p, 14, 14, 2, kInk, SS);
         }));
    save("settings.png", Icon([](Pixmap& p) { Gear(p, 14, 14, 11, kInk); }));
    save("button_exit.png", Icon([](Pixmap& p) {
             // The arc covers 300 of 360 degrees and leaves a 60-degree gap from 240 to 300
             // degrees. The vertical stroke from y = 3 to 14 stands at the top.
             FillSector(p, 14, 15, 7.5, 10.5, -60, 240, rgb(200, 50, 40), SS);
             Line(p, 14, 3, 14, 14, 3, rgb(200, 50, 40), SS, true);
         }));
    save("button_award.png", Icon([](Pixmap& p) { Trophy(p, 1, 1, 26); }));
    save("button_buldozer.png", Icon([](Pixmap& p) { Bulldozer(p, 0, 0, 28); }));
    // The same drawing at 64 px. All of the Bulldozer geometry scales from s, so only the size
    // changes.
    save("bulldozer.png", Make(64, 64, [](Pixmap& p) { Bulldozer(p, 0, 0, 64); }));
    save("button_change_minimap.png", Icon([](Pixmap& p) {
             // Two stacked diamonds. The lower one is drawn with alpha 220, so it partly shows the
             // green one under it where they overlap.
             FillPoly(p, {{14, 4}, {26, 10}, {14, 16}, {2, 10}}, rgb(90, 170, 80), SS);
             FillPoly(p, {{14, 11}, {26, 17}, {14, 23}, {2, 17}}, WithAlpha(rgb(230, 90, 60), 220),
                      SS);
             Arrow(p, 24, 25, 24, 19, 1.6, kInk);
         }));
    save("button_res.png",
         Icon([](Pixmap& p) { House(p, 1, 1, 26, rgb(240, 240, 236), rgb(70, 170, 70)); }));
    save("button_com.png", Icon([](Pixmap& p) { Shop(p, 1, 1, 26); }));
    save("button_ind.png", Icon([](Pixmap& p) { Factory(p, 1, 1, 26); }));
    save("button_park.png", Icon([](Pixmap& p) {
             // Two trees of size 18 overlap; the second, drawn later, lies over the first. The
             // strip at y = 22 is the ground line.
             Tree(p, 1, 0, 18, rgb(70, 160, 60));
             Tree(p, 10, 5, 18, rgb(90, 180, 70));
             FillRect(p, 4, 22, 20, 2, rgb(140, 96, 56), SS);
         }));
    save("button_public.png", Icon([](Pixmap& p) { Columns(p, 1, 1, 26, rgb(120, 130, 150)); }));
    save("button_road_rail.png", Icon([](Pixmap& p) {
             FillPoly(p, {{10, 3}, {18, 3}, {25, 25}, {3, 25}}, rgb(90, 92, 100), SS);
             // Three dashes 1.6 px wide centred on x = 14 at y = 5, 12 and 19 form the centre
             // line.
             for (int k = 0; k < 3; ++k) FillRect(p, 13.2, 5 + k * 7, 1.6, 4, kWhite, SS);
         }));
    save("button_load.png", Icon([](Pixmap& p) {
             // The folder back with its tab, then the front flap drawn over its lower part.
             FillPoly(p, {{3, 7}, {11, 7}, {13, 9}, {25, 9}, {25, 23}, {3, 23}}, rgb(220, 170, 60),
                      SS);
             FillPoly(p, {{3, 23}, {7, 13}, {27, 13}, {25, 23}}, rgb(240, 200, 90), SS);
         }));
    save("button_save.png", Icon([](Pixmap& p) {
             // The blue body, a pale shutter at the top and a white label area at the bottom.
             RoundRect(p, 4, 4, 20, 20, 2, rgb(60, 90, 160), SS);
             FillRect(p, 8, 4, 12, 7, rgb(220, 226, 234), SS);
             FillRect(p, 8, 15, 12, 9, kWhite, SS);
         }));
    save("button_left.png", Icon([](Pixmap& p) {
             FillPoly(p, {{6, 14}, {20, 5}, {20, 23}}, kInk, SS);
         }));
    save("button_right.png", Icon([](Pixmap& p) {
             FillPoly(p, {{22, 14}, {8, 5}, {8, 23}}, kInk, SS);
         }));
    save("button_photo.png", Icon([](Pixmap& p) {
             RoundRect(p, 3, 8, 22, 15, 3, kInk, SS);
             FillRect(p, 9, 5, 8, 4, kInk, SS);
             FillCircle(p, 14, 15.5, 5, rgb(200, 220, 240), SS);
             FillCircle(p, 14, 15.5, 2.5, kInk, SS);
             FillCircle(p, 21, 11, 1, rgb(250, 200, 60), SS);
         }));
    // Game speed: pause, then one to four arrows.
    save("speed_pause.png", Icon([](Pixmap& p) {
             // Two 4 px bars with a 4 px gap between them, centred on x = 14.
             FillRect(p, 8, 6, 4, 16, kInk, SS);
             FillRect(p, 16, 6, 4, 16, kInk, SS);
         }));
    // Slow uses a 12 px triangle and default a 16 px one, both centred on y = 14.
    save("speed_slow.png", Icon([](Pixmap& p) { Triangle(p, 10, 14, 12, rgb(60, 140, 70)); }));
    save("speed_default.png", Icon([](Pixmap& p) { Triangle(p, 8, 14, 16, rgb(60, 140, 70)); }));
    save("speed_fast.png", Icon([](Pixmap& p) {
             // The second triangle starts at 13, before the first one's tip at 15.2, so they
             // overlap by 2.2 px.
             Triangle(p, 4, 14, 14, rgb(220, 150, 40));
             Triangle(p, 13, 14, 14, rgb(220, 150, 40));
         }));
    save("speed_verryfast.png", Icon([](Pixmap& p) {
             // Three 12 px triangles at x = 2, 10 and 18, each 9.6 wide. The last ends at 27.6,
             // inside the 28 px canvas.
             for (int k = 0; k < 3; ++k) Triangle(p, 2 + k * 8, 14, 12, rgb(210, 60, 50));
         }));
    // Hide switches: the thing that disappears, with a crossed-out eye.
    save("hide_res.png",
         HideIcon([](Pixmap& p) { House(p, 0, 0, 22, rgb(240, 240, 236), rgb(70, 170, 70)); }));
    // Each hide icon draws its symbol at size 22 or less from (0, 0), which keeps it mostly clear
    // of the eye in the lower right.
    save("hide_com.png", HideIcon([](Pixmap& p) { Shop(p, 0, 0, 22); }));
    save("hide_ind.png", HideIcon([](Pixmap& p) { Factory(p, 0, 0, 22); }));
    save("hide_park.png", HideIcon([](Pixmap& p) { Tree(p, 0, 0, 22, rgb(90, 180, 70)); }));
    save("hide_public.png", HideIcon([](Pixmap& p) { Columns(p, 0, 0, 22, rgb(120, 130, 150)); }));
    save("hide_award.png", HideIcon([](Pixmap& p) { Trophy(p, 0, 0, 22); }));
    save("hide_forest.png", HideIcon([](Pixmap& p) {
             // Two conifers of different sizes; the second is offset and drawn over the first.
             Conifer(p, 0, 0, 16);
             Conifer(p, 8, 4, 18);
         }));
    save("hide_cars.png", HideIcon([](Pixmap& p) { Car(p, 0, 0, 24, rgb(200, 50, 40)); }));
    save("hide_smoke.png", HideIcon([](Pixmap& p) {
             FillRect(p, 4, 12, 5, 12, rgb(150, 80, 60), SS);
             // Chimney first, then the cloud. The cloud is placed at y = −2, so its top puffs are
             // clipped by the canvas edge.
             Cloud(p, 2, -2, 20, rgb(150, 150, 156));
         }));
    save("hide_rci.png", HideIcon([](Pixmap& p) {
             // Three small diamonds in green, blue and yellow. The blue one sits to the right,
             // between the other two.
             FillPoly(p, {{7, 2}, {13, 5}, {7, 8}, {1, 5}}, rgb(90, 190, 80), SS);
             FillPoly(p, {{15, 6}, {21, 9}, {15, 12}, {9, 9}}, rgb(70, 120, 220), SS);
             FillPoly(p, {{7, 10}, {13, 13}, {7, 16}, {1, 13}}, rgb(230, 200, 50), SS);
         }));
    // Inspector and tools.
    save("button_info.png", Icon([](Pixmap& p) {
             // A blue disc with a white dot and a rounded white bar forming a lower-case i.
             FillCircle(p, 14, 14, 12, rgb(50, 110, 200), SS);
             FillCircle(p, 14, 8, 2, kWhite, SS);
             RoundRect(p, 12, 12, 4, 10, 1.5, kWhite, SS);
         }));
    save("button_influences.png", Icon([](Pixmap& p) {
             // Rings are drawn from the outside in, with k = 3, 2, 1 giving bands 10.5–12 (red),
             // 6.5–8 (yellow) and 2.5–4 (green). The centre dot comes last.
             for (int k = 3; k >= 1; --k)
                 FillRing(
                     p, 14, 14, k * 4 - 1.5, k * 4,
                     k == 3 ? rgb(220, 80, 60) : (k == 2 ? rgb(240, 180, 50) : rgb(70, 170, 70)),
                     SS);
             FillCircle(p, 14, 14, 2.5, kInk, SS);
         }));
    save("button_centerMap.png", Icon([](Pixmap& p) {
             // A ring with four strokes pointing inward from the edges. Each stroke stops at the
             // ring (9 or 19), and a red dot marks the centre.
             FillRing(p, 14, 14, 7, 9, kInk, SS);
             Line(p, 14, 2, 14, 9, 2, kInk, SS);
             Line(p, 14, 19, 14, 26, 2, kInk, SS);
             Line(p, 2, 14, 9, 14, 2, kInk, SS);
             Line(p, 19, 14, 26, 14, 2, kInk, SS);
             FillCircle(p, 14, 14, 2.5, rgb(210, 50, 40), SS);
         }));
    save("button_infoMode.png", Icon([](Pixmap& p) {
             Magnifier(p, 1, 1, 26);
             // The question mark is centred at (12, 12), close to the lens centre that
             // Magnifier(p, 1, 1, 26) gives, so it sits inside the glass.
             Digit(p, "?", 12, 12, 9, rgb(40, 90, 170), 1.8);
         }));
    save("button_jumpTo.png", Icon([](Pixmap& p) {
             // A red marker with a white centre in the upper right, and an arrow from the lower
             // left pointing at it.
             FillCircle(p, 20, 8, 6, rgb(210, 50, 40), SS);
             FillCircle(p, 20, 8, 2.5, kWhite, SS);
             Arrow(p, 4, 24, 15, 13, 2.4, kInk);
         }));
    save("button_people.png", Icon([](Pixmap& p) {
             // The smaller figure in the back is drawn first; the larger dark one in front
             // overlaps it.
             Person(p, 9, 3, 18, rgb(90, 110, 150));
             Person(p, 18, 6, 20, kInk);
         }));
    save("keyboard.png", Icon([](Pixmap& p) {
             RoundRect(p, 1, 7, 26, 15, 2.5, kInk, SS);
             // Two rows of five 3 px keys spaced 4.4 px apart, plus a wider space bar below them.
             for (int r = 0; r < 2; ++r)
                 for (int k = 0; k < 5; ++k)
                     FillRect(p, 3.5 + k * 4.4, 9.5 + r * 4, 3, 3, kWhite, SS);
             FillRect(p, 7, 17.5, 14, 2.5, kWhite, SS);
         }));
    // Shared coin drawing for both tax icons. It sits left of centre at (11, 15) to leave room for
    // the arrow at x = 23.
    auto coin = [](Pixmap& p) {
        FillCircle(p, 11, 15, 9, rgb(200, 150, 30), SS);
        FillCircle(p, 11, 15, 7.5, rgb(240, 200, 60), SS);
        Digit(p, "%", 11, 15, 8, rgb(150, 100, 20), 1.4);
    };
    // The lambda captures coin by reference; the coin is drawn first and the arrow over it.
    save("tax_up.png", Icon([&](Pixmap& p) {
             coin(p);
             // The arrow goes from y = 24 to y = 4 (up, green) here, and from 4 to 24 (down, red)
             // in tax_down.
             Arrow(p, 23, 24, 23, 4, 2.2, rgb(40, 150, 60));
         }));
    save("tax_down.png", Icon([&](Pixmap& p) {
             coin(p);
             Arrow(p, 23, 4, 23, 24, 2.2, rgb(200, 50, 40));
         }));

    // ---- influence symbols, index order 0 to 14
    save("infWater.png", Small([](Pixmap& p) {
             // A circle plus a triangle whose base at y = 11 lies inside the circle makes a drop.
             // infWaterPollution repeats the shape in a different colour.
             FillCircle(p, 10, 12.5, 5.5, rgb(50, 130, 220), SS);
             FillPoly(p, {{10, 2}, {15, 11}, {5, 11}}, rgb(50, 130, 220), SS);
         }));
    save("infEnergy.png", Small([](Pixmap& p) {
             // A single six-point polygon draws the zigzag bolt.
             FillPoly(p, {{12, 1}, {4, 11}, {9, 11}, {7, 19}, {16, 8}, {11, 8}}, rgb(240, 190, 30),
                      SS);
         }));
    save("infMedic.png", Small([](Pixmap& p) {
             // Two crossing bars, both centred on (10, 10).
             FillRect(p, 7.5, 3, 5, 14, rgb(220, 40, 40), SS);
             FillRect(p, 3, 7.5, 14, 5, rgb(220, 40, 40), SS);
         }));
    save("infReligion.png", Small([](Pixmap& p) {
             FillRect(p, 8.5, 2, 3, 16, rgb(140, 100, 60), SS);
             FillRect(p, 4, 6, 12, 3, rgb(140, 100, 60), SS);
         }));
    save("infSport.png", Small([](Pixmap& p) {
             // An ink disc, then a white disc 1 px smaller, then the central pentagon.
             FillCircle(p, 10, 10, 8, kInk, SS);
             FillCircle(p, 10, 10, 7, kWhite, SS);
             FillPoly(p, {{10, 6}, {13.5, 8.5}, {12, 12.5}, {8, 12.5}, {6.5, 8.5}}, kInk, SS);
         }));
    save("infPolice.png", Small([](Pixmap& p) {
             std::vector<P> star;
             for (int k = 0; k < 10; ++k) {
                 // Ten vertices at 36-degree steps, starting at −π/2 (straight up, since y grows
                 // downward). Even k use radius 9 and odd k radius 3.8, which gives a five-point
                 // star centred at (10, 10.5).
                 double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 3.8 : 9;
                 star.push_back({10 + std::cos(a) * r, 10.5 + std::sin(a) * r});
             }
             FillPoly(p, star, rgb(40, 90, 170), SS);
         }));
    save("infFireDepartment.png", Small([](Pixmap& p) {
             // A flame shape like the drop, in orange, with a smaller yellow core drawn over its
             // lower part.
             FillEllipse(p, 10, 13, 6, 6, rgb(230, 80, 30), SS);
             FillPoly(p, {{10, 1}, {15, 11}, {5, 11}}, rgb(230, 80, 30), SS);
             FillEllipse(p, 10, 14, 3, 3.5, rgb(250, 200, 60), SS);
         }));
    save("infCulture.png", Small([](Pixmap& p) {
             // Two overlapping discs with one eye each. The purple one is drawn last, over the
             // yellow one, and its mouth is the thin white arc.
             FillCircle(p, 8, 9, 6.5, rgb(240, 200, 60), SS);
             FillCircle(p, 12.5, 11, 6.5, rgb(150, 60, 160), SS);
             FillCircle(p, 6, 8, 1, kInk, SS);
             FillCircle(p, 14.5, 10, 1, kWhite, SS);
             FillSector(p, 12.5, 15, 1.5, 2.6, 200, 340, kWhite, SS);
         }));
    save("infFreeTime.png", Small([](Pixmap& p) {
             // A rim ring with six spokes at 60-degree steps from the hub (10, 9). The ink
             // triangle added last is the stand under the wheel.
             FillRing(p, 10, 9, 6.5, 8, rgb(220, 80, 120), SS);
             for (int k = 0; k < 6; ++k) {
                 double a = k * M_PI / 3;
                 Line(p, 10, 9, 10 + std::cos(a) * 7, 9 + std::sin(a) * 7, 0.9, rgb(220, 80, 120),
                      SS);
             }
             FillPoly(p, {{10, 9}, {14, 19}, {6, 19}}, kInk, SS);
         }));
    save("infLearn.png", Small([](Pixmap& p) {
             // A diamond board over a rectangular cap body, with a yellow tassel line hanging from
             // its right corner.
             FillPoly(p, {{10, 4}, {19, 8}, {10, 12}, {1, 8}}, kInk, SS);
             FillRect(p, 5, 9, 10, 5, kInk, SS);
             Line(p, 17, 8.5, 17, 15, 1, rgb(240, 190, 40), SS);
         }));
    save("infRadio.png", Small([](Pixmap& p) {
             // A rounded box with a speaker disc, two white slits and an antenna line.
             RoundRect(p, 2, 8, 16, 10, 2, rgb(140, 90, 50), SS);
             FillCircle(p, 7, 13, 3, kInk, SS);
             FillRect(p, 12, 11, 4, 1, kWhite, SS);
             FillRect(p, 12, 14, 4, 1, kWhite, SS);
             Line(p, 6, 8, 14, 2, 1, kInk, SS);
         }));
    save("infTV.png", Small([](Pixmap& p) {
             // An ink case, then a blue screen inset by 2 px, then two antenna strokes meeting at
             // (10, 5) on the case's top.
             RoundRect(p, 2, 5, 16, 12, 2, kInk, SS);
             FillRect(p, 4, 7, 12, 8, rgb(110, 180, 230), SS);
             Line(p, 7, 1, 10, 5, 1, kInk, SS);
             Line(p, 13, 1, 10, 5, 1, kInk, SS);
         }));
    save("infAirPollution.png", Small([](Pixmap& p) {
             // The same chimney-and-cloud pattern as hide_smoke, scaled to 20 px.
             FillRect(p, 3, 10, 4, 9, rgb(150, 80, 60), SS);
             Cloud(p, 1, -2, 19, rgb(110, 104, 100));
         }));
    save("infWaterPollution.png", Small([](Pixmap& p) {
             FillCircle(p, 10, 12.5, 5.5, rgb(110, 130, 70), SS);
             FillPoly(p, {{10, 2}, {15, 11}, {5, 11}}, rgb(110, 130, 70), SS);
             // A darker dot inside the drop marks the dirt.
             FillCircle(p, 8.5, 13, 1.3, rgb(60, 70, 40), SS);
         }));
    save("infNoise.png", Small([](Pixmap& p) {
             // A speaker polygon with two arc bands centred at its mouth (11, 10). The bands sit
             // at radii 3.5–5 and 6.5–8 over −50 to 50 degrees.
             FillPoly(p, {{2, 7.5}, {6, 7.5}, {11, 3}, {11, 17}, {6, 12.5}, {2, 12.5}}, kInk, SS);
             FillSector(p, 11, 10, 3.5, 5, -50, 50, kInk, SS);
             FillSector(p, 11, 10, 6.5, 8, -50, 50, kInk, SS);
         }));

    // ---- pointer, finger light
    SavePNG(*Strip({Pointer(0), Pointer(1), Pointer(2)}), g + "mouse.png");
    // The glow is computed per pixel instead of drawn with shapes.
    save("fingerLight.png", Make(64, 64, [](Pixmap& p) {
             for (int y = 0; y < 64; ++y)
                 for (int x = 0; x < 64; ++x) {
                     // d uses pixel centres (x + 0.5) and is 0 at the middle and 1 at a distance
                     // of 32 px, the edge of the inscribed circle.
                     double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 32.0;
                     // v = (1 − d)^2.2, floored at 0, so the glow drops fast. d = 0.5 gives v ≈
                     // 0.218, and the corners, where d > 1, get 0.
                     double v = std::pow(std::max(0.0, 1 - d), 2.2);
                     // All channels scale together, so the centre is rgb(120, 190, 255) and the
                     // glow fades toward black rather than through alpha.
                     Put(p, x, y, rgb(int(120 * v), int(190 * v), int(255 * v)));
                 }
         }));

    // ---- start logo: an evening sky over a small skyline, and the name.
    Pixmap logo(800, 600);
    // Background first: every pixel is set before the sun, skyline and ground are drawn over it.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Rows with t below 0.62 (y < 372) fade from blue at the top to orange at the horizon.
            // Below that they fade from green to darker green; that band shows between the
            // buildings above the ground line at y = 430.
            double t = y / 600.0;
            Col c = t < 0.62 ? Mix(rgb(40, 70, 130), rgb(240, 170, 110), t / 0.62)
                             : Mix(rgb(96, 140, 70), rgb(60, 96, 50), (t - 0.62) / 0.38);
            Put(logo, x, y, c);
        }
    // The sun is drawn before the buildings so that they stand in front of it.
    FillCircle(logo, 600, 330, 46, rgb(255, 220, 150), 2);
    const char* skyline[] = {
        "residential/res5_wohnturm.png",  "commercial/com5_glasturm.png",
        "public/pub_fernsehturm.png",     "commercial/com4_buerokomplex.png",
        "residential/res4_wohnblock.png", "award/award_rathaus.png",
        "public/pub_kirche.png",          "commercial/com5_konzernzentrale.png",
        "residential/res3_stadthaus.png", "industrial/ind5_solarfabrik.png"};
    // x is the left edge where the next building is pasted.
    int x = 40;
    for (const char* s : skyline) {
        std::string path = std::string(s);
        // rfind with position 0 only matches at the start, so this is a prefix test. A path
        // beginning with "award/" is rewritten to the "awards/" folder, and other paths stay as
        // they are.
        if (path.rfind("award/", 0) == 0) path = "awards/" + path.substr(6);
        auto img = Pixmap::Load(data + "/plugins/" + path);
        // A missing or unreadable image is skipped, so the skyline just closes up without it.
        if (!img) continue;
        // Nearest-neighbour enlargement by 2: each source pixel (i/2, j/2) fills a 2×2 block.
        Pixmap big(img->Width() * 2, img->Height() * 2);
        for (int j = 0; j < big.Height(); ++j)
            for (int i = 0; i < big.Width(); ++i)
                big.WritePixel(i, j, img->ReadPixel(i / 2, j / 2));
        // The bottom edge of every building is placed on y = 430, the ground line.
        Paste(logo, big, x, 430 - big.Height());
        // Each building overlaps the previous one by 8 px.
        x += big.Width() - 8;
        // Stops once the next left edge passes 760, even if names remain in the list.
        if (x > 760) break;
    }
    FillRect(logo, 0, 430, 800, 170, rgb(88, 130, 64));
    // The predicate accepts every pixel, so the whole band from 430 to 600 is recoloured. Each
    // pixel's shade factor is 0.9 plus 0.1 times Hash01 of its integer position, which gives the
    // grass a fixed grain.
    Raster(
        logo, 0, 430, 800, 600, 1, [](double, double) { return true; },
        [](double px, double py) {
            return Shade(rgb(96, 140, 70), 0.9 + 0.1 * Hash01(int(px), int(py), 3));
        });
    std::string title = "QUARVALE";
    double h = 84, w = 13;
    // tw centres the title on x = 400.
    double tw = TextWidth(title, h);
    // The shadow is drawn first, offset by (4, 5) in a translucent dark colour (alpha 160). The
    // title drawn after it covers all but its offset edge.
    DrawText(logo, title, 400 - tw / 2 + 4, 110 + 5, h, w, rgb(20, 30, 60, 160), SS);
    DrawText(logo, title, 400 - tw / 2, 110, h, w, rgb(255, 244, 214), SS);
    SaveJPEG(logo, g + "startlogo.jpg", 90);
}

}  // namespace cg
