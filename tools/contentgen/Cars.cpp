// Cars: strips of 4 frames of 32 x 24 in the frame order of the car
// drawing: frame 0 drives toward +y (up right on screen), 1 toward +x (down
// right), 2 toward -y (down left), 3 toward -x (up left).
#include <cmath>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// Sedan and Electric take the default size in DimsOf and the default branch of CarFrame, which
// they share with Small. Electric differs only by its roof colour.
enum class Shape { Oldtimer, Van, Small, Sedan, Truck, Bus, Sports, Electric };

// second is read only by Oldtimer (cabin and roof), Truck (cargo box), Bus (roof strip) and
// Electric (roof). The other shapes ignore it.
struct CarDesign {
    Shape shape;
    Col body;
    Col second;  // roof, cargo or stripe
};

struct Dims {
    double len, wid;
};

// Length and width are in tile units, the units Iso::At takes, so a length of 0.4 spans 0.4 of a
// tile edge. Oldtimer, Sedan and Electric fall to the default.
Dims DimsOf(Shape s)
{
    switch (s) {
        case Shape::Truck:
            return {0.56, 0.24};
        case Shape::Bus:
            return {0.62, 0.24};
        case Shape::Van:
            return {0.44, 0.22};
        case Shape::Small:
            return {0.34, 0.2};
        case Shape::Sports:
            return {0.42, 0.21};
        default:
            return {0.4, 0.21};
    }
}

// Box in car coordinates: a along the driving axis (-len/2 front? no: +a is
// the front), b across it, z height.
struct CarIso {
    // Puts the world origin at pixel (16, 16) of the 32 x 24 frame, so a car centred on a = b = 0
    // sits in the middle horizontally, with height rising toward the top.
    Iso iso{16, 16};
    int dir;  // tile direction of travel
    // Car axis (a forward, b to the right of the driver) to tile (u, v).
    P At(double a, double b, double z) const
    {
        double u = 0, v = 0;
        // Each case turns the car axes by a quarter turn. For example, dir 1 with a = 0.2, b = 0
        // gives u = 0.2, v = 0 and the screen point (19.2, 17.6), lower right of the centre.
        switch (dir) {
            case 0:
                u = b;
                v = -a;
                break;  // forward = -y, right = +x
            case 1:
                u = a;
                v = b;
                break;  // forward = +x, right = +y
            case 2:
                u = -b;
                v = a;
                break;  // forward = +y, right = -x
            default:
                u = -a;
                v = -b;
                break;  // forward = -x, right = -y
        }
        return iso.At(u, v, z);
    }
};

// Draws a box given in car coordinates with the faces the viewer sees.
void CarBox(Pixmap& pm, const CarIso& ci, double a0, double a1, double b0, double b1, double z0,
            double z1, const Col& c, const Col* frontCol = nullptr, const Col* backCol = nullptr)
{
    // The eight corners; the visible side faces are those toward -v and +u.
    struct Face {
        P p[4];
        double nu, nv;  // outward normal in tile space
        const Col* special;
    };
    // Repeats the cases of CarIso::At for directions, so the face normals turn with the car; the
    // two switches must stay in step.
    auto tileNormal = [&](double na, double nb) {
        double u = 0, v = 0;
        switch (ci.dir) {
            case 0:
                u = nb;
                v = -na;
                break;
            case 1:
                u = na;
                v = nb;
                break;
            case 2:
                u = -nb;
                v = na;
                break;
            default:
                u = -na;
                v = -nb;
                break;
        }
        return std::pair<double, double>(u, v);
    };
    // The order is front (a1), back (a0), the b1 side, then the b0 side. It must match ns below,
    // which is indexed the same way. Only front and back take a special colour such as glass or
    // lamps.
    Face faces[4] = {
        {{ci.At(a1, b0, z0), ci.At(a1, b1, z0), ci.At(a1, b1, z1), ci.At(a1, b0, z1)},
         0,
         0,
         frontCol},
        {{ci.At(a0, b0, z0), ci.At(a0, b1, z0), ci.At(a0, b1, z1), ci.At(a0, b0, z1)},
         0,
         0,
         backCol},
        {{ci.At(a0, b1, z0), ci.At(a1, b1, z0), ci.At(a1, b1, z1), ci.At(a0, b1, z1)},
         0,
         0,
         nullptr},
        {{ci.At(a0, b0, z0), ci.At(a1, b0, z0), ci.At(a1, b0, z1), ci.At(a0, b0, z1)},
         0,
         0,
         nullptr},
    };
    auto n0 = tileNormal(1, 0), n1 = tileNormal(-1, 0), n2 = tileNormal(0, 1),
         n3 = tileNormal(0, -1);
    std::pair<double, double> ns[4] = {n0, n1, n2, n3};
    for (int k = 0; k < 4; ++k) {
        double nu = ns[k].first, nv = ns[k].second;
        // The normals are axis unit vectors, so the 0.5 tests pick faces toward +u or -v, the ones
        // facing down the screen. Since the four normals are a quarter turn apart, exactly two
        // faces pass for every dir, and they only share an edge.
        bool visible = nu > 0.5 || nv < -0.5;
        if (!visible) continue;
        double light = nv < -0.5 ? 0.86 : 0.66;
        Col fc = faces[k].special ? *faces[k].special : c;
        FillPoly(pm, {faces[k].p[0], faces[k].p[1], faces[k].p[2], faces[k].p[3]},
                 Shade(fc, light));
    }
    // The top at z1 is drawn last, brightened by 1.08, so it covers the upper edges of the side
    // faces.
    FillPoly(pm, {ci.At(a0, b0, z1), ci.At(a1, b0, z1), ci.At(a1, b1, z1), ci.At(a0, b1, z1)},
             Shade(c, 1.08));
}

std::shared_ptr<Pixmap> CarFrame(const CarDesign& design, int frame)
{
    // Maps strip frame to CarIso dir so the strip follows the header's order: frame 0 uses dir 2
    // (forward +y), frame 2 uses dir 0 (forward -y).
    static const int dirOfFrame[4] = {2, 1, 0, 3};
    auto pm = Pixmap::Create(32, 24);
    pm->Fill(0);
    CarIso ci;
    ci.dir = dirOfFrame[frame];
    Dims d = DimsOf(design.shape);
    // Half length and half width in tile units; a Small car gives L = 0.17, W = 0.1.
    double L = d.len / 2, W = d.wid / 2;
    Col glass = rgb(70, 96, 120);
    Col tyre = rgb(28, 28, 30);
    Col lightsFront = rgb(250, 240, 190), lightsBack = rgb(200, 40, 30);
    // Shadow under the car.
    FillPoly(*pm, {ci.At(-L, -W, 0), ci.At(L, -W, 0), ci.At(L, W, 0), ci.At(-L, W, 0)},
             rgb(40, 40, 44));
    // Wheels peek out below the body.
    for (double a : {-L * 0.6, L * 0.6})
        for (double b : {-W, W}) {
            // Wheels are drawn before the body at height 0.5, so the body boxes drawn later hide
            // whatever falls inside their outline.
            P p = ci.At(a, b, 0.5);
            FillRect(*pm, p.x - 1, p.y - 1, 2, 2, tyre);
        }
    switch (design.shape) {
        case Shape::Truck: {
            // The part nearer to the viewer is drawn last: the cab when the
            // truck comes toward the viewer (directions 0 and 1).
            bool cabFront = ci.dir == 0 || ci.dir == 1;
            // The cab spans L * 0.35 to L and the cargo box -L to L * 0.3, leaving a small gap.
            // The cab's front face shows glass as a windscreen.
            if (!cabFront) CarBox(*pm, ci, L * 0.35, L, -W, W, 1, 7, design.body, &glass, nullptr);
            CarBox(*pm, ci, -L, L * 0.3, -W, W, 1.5, 9, design.second);
            if (cabFront) CarBox(*pm, ci, L * 0.35, L, -W, W, 1, 7, design.body, &glass, nullptr);
            break;
        }
        case Shape::Bus: {
            CarBox(*pm, ci, -L, L, -W, W, 1, 9, design.body, &glass, nullptr);
            // Window band.
            CarBox(*pm, ci, -L * 0.95, L * 0.95, -W * 1.01, W * 1.01, 5, 7.5, glass);
            CarBox(*pm, ci, -L, L, -W, W, 8, 9, design.second);
            break;
        }
        case Shape::Van: {
            CarBox(*pm, ci, -L, L, -W, W, 1, 7, design.body);
            CarBox(*pm, ci, L * 0.55, L * 1.0, -W * 1.01, W * 1.01, 4, 6.5, glass);
            break;
        }
        case Shape::Sports: {
            // Only one of front and back faces the viewer at a time, so headlamps show when
            // driving toward the viewer and tail lamps when driving away.
            CarBox(*pm, ci, -L, L, -W, W, 1, 3.5, design.body, &lightsFront, &lightsBack);
            CarBox(*pm, ci, -L * 0.35, L * 0.2, -W * 0.85, W * 0.85, 3.5, 5.5, glass);
            break;
        }
        case Shape::Oldtimer: {
            CarBox(*pm, ci, -L, L, -W, W, 1.5, 4, design.body, nullptr, nullptr);
            // The cabin is drawn whole, then the slightly wider glass band over its middle, then
            // the cabin's upper slice again so the roof lies over the glass.
            CarBox(*pm, ci, -L * 0.6, L * 0.25, -W * 0.9, W * 0.9, 4, 7.5, design.second);
            CarBox(*pm, ci, -L * 0.55, L * 0.2, -W * 0.95, W * 0.95, 4.5, 6.5, glass);
            CarBox(*pm, ci, -L * 0.6, L * 0.25, -W * 0.9, W * 0.9, 6.5, 7.5, design.second);
            break;
        }
        default: {
            // Small cars get a longer cabin, -0.7 L to 0.45 L instead of -0.5 L to 0.35 L; for a
            // Sedan with L = 0.2 that is -0.1 to 0.07 tiles.
            double cab0 = design.shape == Shape::Small ? -L * 0.7 : -L * 0.5;
            double cab1 = design.shape == Shape::Small ? L * 0.45 : L * 0.35;
            CarBox(*pm, ci, -L, L, -W, W, 1, 4, design.body, &lightsFront, &lightsBack);
            CarBox(*pm, ci, cab0, cab1, -W * 0.9, W * 0.9, 4, 6.5, glass);
            // The roof is inset by 0.01 tiles and narrowed to 0.88 W. It starts at z 6, half a
            // pixel below the glass top, so it rests on the glass without a gap.
            CarBox(*pm, ci, cab0 + 0.01, cab1 - 0.01, -W * 0.88, W * 0.88, 6, 7,
                   design.shape == Shape::Electric ? design.second : design.body);
            break;
        }
    }
    // Forces every pixel to end fully opaque or fully transparent.
    Binarise(*pm);
    return pm;
}

}  // namespace

void MakeCars(const std::string& data)
{
    const std::string dir = data + "/plugins/cars/";
    struct Item {
        std::string file;
        CarDesign design;
    };
    const std::vector<Item> items = {
        {"oldtimer_rot", {Shape::Oldtimer, rgb(140, 36, 30), rgb(40, 30, 28)}},
        {"oldtimer_gruen", {Shape::Oldtimer, rgb(40, 96, 56), rgb(36, 36, 30)}},
        {"oldtimer_schwarz", {Shape::Oldtimer, rgb(40, 40, 44), rgb(200, 190, 170)}},
        {"lieferwagen_braun", {Shape::Van, rgb(130, 98, 64), rgb(0, 0, 0)}},
        {"lieferwagen_weiss", {Shape::Van, rgb(224, 222, 214), rgb(0, 0, 0)}},
        {"kleinwagen_rot", {Shape::Small, rgb(196, 44, 36), rgb(0, 0, 0)}},
        {"kleinwagen_blau", {Shape::Small, rgb(46, 90, 180), rgb(0, 0, 0)}},
        {"kleinwagen_gelb", {Shape::Small, rgb(226, 190, 40), rgb(0, 0, 0)}},
        {"kleinwagen_gruen", {Shape::Small, rgb(80, 150, 70), rgb(0, 0, 0)}},
        {"limousine_silber", {Shape::Sedan, rgb(180, 184, 190), rgb(0, 0, 0)}},
        {"limousine_schwarz", {Shape::Sedan, rgb(46, 48, 54), rgb(0, 0, 0)}},
        {"limousine_blau", {Shape::Sedan, rgb(34, 60, 120), rgb(0, 0, 0)}},
        {"limousine_weiss", {Shape::Sedan, rgb(232, 232, 228), rgb(0, 0, 0)}},
        {"lkw_rot", {Shape::Truck, rgb(190, 50, 40), rgb(210, 206, 196)}},
        {"lkw_blau", {Shape::Truck, rgb(50, 80, 160), rgb(150, 150, 150)}},
        {"bus_gelb", {Shape::Bus, rgb(226, 186, 40), rgb(210, 210, 210)}},
        {"bus_weiss", {Shape::Bus, rgb(226, 228, 230), rgb(50, 110, 180)}},
        {"sportwagen_rot", {Shape::Sports, rgb(214, 30, 30), rgb(0, 0, 0)}},
        {"sportwagen_gelb", {Shape::Sports, rgb(240, 200, 30), rgb(0, 0, 0)}},
        {"elektro_weiss", {Shape::Electric, rgb(236, 238, 240), rgb(40, 170, 170)}},
        {"elektro_tuerkis", {Shape::Electric, rgb(50, 170, 170), rgb(236, 238, 240)}},
        {"transporter_weiss", {Shape::Van, rgb(236, 236, 236), rgb(0, 0, 0)}},
        {"transporter_orange", {Shape::Van, rgb(230, 120, 30), rgb(0, 0, 0)}},
    };
    // Each design becomes one PNG named after its entry, holding its four frames side by side.
    // Shapes that ignore second pass black.
    for (const Item& it : items) {
        std::vector<std::shared_ptr<Pixmap>> frames;
        for (int f = 0; f < 4; ++f) frames.push_back(CarFrame(it.design, f));
        SavePNG(*Strip(frames), dir + it.file + ".png");
    }
}

}  // namespace cg
