// The city map "data/maps/128/001r.png": one pixel per tile, the bottom image
// row is tile row 0. Colours: water (0,128,128) river and (0,0,128) lake,
// trees (0,64,0) broadleaf, (0,80,0) conifers, (0,96,0) birches, (0,112,0)
// poplars, roads (40,40,40) street level 0 and (99,99,99) street level 1.
#include <cmath>
#include <vector>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// Side of the square map in tiles; the grid holds N * N cells and MakeMap writes one pixel per
// cell, so the image is N x N.
constexpr int N = 128;

// Land is the starting value of every cell and is the case that MakeMap colours (120, 168, 88), a
// colour the header's list leaves out.
enum Cell { Land, River, Lake, Broadleaf, Conifer, Birch, Poplar, Track, Road };

struct Grid {
    std::vector<Cell> c = std::vector<Cell>(N * N, Land);
    Cell& at(int x, int y) { return c[y * N + x]; }
    // Cells outside the map read as Land, so neighbour scans near the border need no bounds checks
    // and never find water there.
    Cell get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= N || y >= N) ? Land : c[y * N + x];
    }
    bool water(int x, int y) const
    {
        Cell k = get(x, y);
        return k == River || k == Lake;
    }
    // Checks the (2r + 1) x (2r + 1) square around (x, y), the tile itself included; r = 1 covers
    // the tile and its eight neighbours.
    bool nearWater(int x, int y, int r) const
    {
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (water(x + i, y + j)) return true;
        return false;
    }
};

// Centre column of the river in row y; the two sines keep it between 56 and 84.
double RiverX(double y)
{
    return 70.0 + 10.0 * std::sin(y / 18.0) + 4.0 * std::sin(y / 7.0 + 1.0);
}
// Half width between 1.1 and 2.0 tiles, so each row gets a band 2.2 to 4 tiles wide.
double RiverHalf(double y)
{
    return 1.55 + 0.45 * std::sin(y / 11.0);
}
// Row of the eastern branch in column x, between 34 and 46.
double BranchY(double x)
{
    return 40.0 + 6.0 * std::sin((x - 70.0) / 12.0);
}

void Water(Grid& g)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            if (std::fabs(x - RiverX(y)) <= RiverHalf(y)) g.at(x, y) = River;
            // RiverX(40) is about 79.6, so the branch covers only columns 80 and up, in a band 2.1
            // rows tall.
            if (x > RiverX(40) && std::fabs(y - BranchY(x)) <= 1.05) g.at(x, y) = River;
            double lx = (x - 28.0) / 9.5, ly = (y - 98.0) / 6.5;
            // Ellipse centred on (28, 98) with half axes 9.5 and 6.5, spanning x 18.5..37.5 and y
            // 91.5..104.5; the brook test after it starts at x = 36 and overwrites lake tiles
            // there, e.g. (36, 97), which joins the two.
            if (lx * lx + ly * ly <= 1.0) g.at(x, y) = Lake;
            // The brook from the lake to the river.
            if (x >= 36 && x < RiverX(y) && std::fabs(y - (98.0 + 2.0 * std::sin(x / 6.0))) <= 0.7)
                g.at(x, y) = River;
        }
}

// Lays a straight road from (x0, y0) to (x1, y1) along one axis, stopping
// two tiles before water so that the banks stay free for bridges.
void Lay(Grid& g, int x0, int y0, int x1, int y1, Cell kind)
{
    // Each of dx and dy is -1, 0 or 1, the sign of the difference; a horizontal run has dy = 0.
    int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    for (int x = x0, y = y0;; x += dx, y += dy) {
        // Tested before laying, so no laid tile has water in its 3 x 3 block.
        if (g.nearWater(x, y, 1)) break;
        g.at(x, y) = kind;
        // Checked after laying, so the end point itself is laid when it is reached.
        if (x == x1 && y == y1) break;
    }
}

// Must run after Water because Lay reads the water cells; each track starts one tile beside the
// road or track it branches from, so it touches it without overwriting it.
void Roads(Grid& g)
{
    // The main road, west and east of the river.
    Lay(g, 2, 60, 66, 60, Road);
    Lay(g, 125, 60, 74, 60, Road);
    // A north-south road crossing it in the west.
    Lay(g, 20, 8, 20, 86, Road);
    // Tracks.
    Lay(g, 21, 20, 56, 20, Track);
    Lay(g, 45, 61, 45, 84, Track);
    Lay(g, 100, 61, 100, 90, Track);
    Lay(g, 101, 90, 122, 90, Track);
    Lay(g, 100, 59, 100, 44, Track);
    Lay(g, 86, 59, 86, 30, Track);
}

// Needs Water and Roads done first: it plants only on Land tiles with no road or track in their 3
// x 3 block.
void Forests(Grid& g)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            if (g.get(x, y) != Land) continue;
            bool roadNear = false;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    Cell k = g.get(x + i, y + j);
                    if (k == Road || k == Track) roadNear = true;
                }
            if (roadNear || g.nearWater(x, y, 0)) continue;
            double f = Fbm(x / 14.0, y / 14.0, 5, 3);
            double region = Fbm(x / 40.0, y / 40.0, 17, 2);
            double speck = Hash01(x, y, 3);
            bool shore = g.nearWater(x, y, 3);
            // Dense forest where f > 0.6, patches where f is in (0.5, 0.6] and speck passes 0.75,
            // and lone trees anywhere with speck above 0.985.
            if (f > 0.6 || (f > 0.5 && speck > 0.75) || speck > 0.985) {
                // Later tests override earlier ones, so precedence is poplar, birch, conifer,
                // broadleaf; poplars appear only outside the f > 0.6 areas, birches only within
                // three tiles of water.
                Cell kind = Broadleaf;
                if (region > 0.58) kind = Conifer;
                if (shore && speck > 0.4) kind = Birch;
                if (f < 0.6 && Hash01(x, y, 9) > 0.6) kind = Poplar;
                g.at(x, y) = kind;
            }
        }
}

}  // namespace

void MakeMap(const std::string& data)
{
    Grid g;
    Water(g);
    Roads(g);
    Forests(g);
    platform::Pixmap pm(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            Col c;
            switch (g.get(x, y)) {
                case River:
                    c = rgb(0, 128, 128);
                    break;
                case Lake:
                    c = rgb(0, 0, 128);
                    break;
                case Broadleaf:
                    c = rgb(0, 64, 0);
                    break;
                case Conifer:
                    c = rgb(0, 80, 0);
                    break;
                case Birch:
                    c = rgb(0, 96, 0);
                    break;
                case Poplar:
                    c = rgb(0, 112, 0);
                    break;
                case Track:
                    c = rgb(40, 40, 40);
                    break;
                case Road:
                    c = rgb(99, 99, 99);
                    break;
                default:
                    c = rgb(120, 168, 88);
                    break;
            }
            // Flips rows so that tile row 0 lands on the bottom image row.
            Put(pm, x, N - 1 - y, c);
        }
    SavePNG(pm, data + "/maps/128/001r.png");
}

}  // namespace cg
