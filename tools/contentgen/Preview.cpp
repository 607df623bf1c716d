// A look at the content in place: draws a part of the map the way the game
// lays its tiles (ground, banks, roads, trees, a few buildings and cars over
// the caustics), so seams, holes and mismatched frames show. Not content.
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// A horizontal strip of frames, each fw pixels wide, read from one image; a null img turns every
// Draw into a no-op.
struct Sprite {
    std::shared_ptr<Pixmap> img;
    int fw = 0;
    // Copies columns frame * fw up to (frame + 1) * fw with the top-left corner at floor(x - hx),
    // floor(y - hy), so (hx, hy) is the frame point placed at (x, y); zero-alpha pixels are
    // skipped, the rest blended.
    void Draw(Pixmap& dst, int frame, double x, double y, double hx, double hy) const
    {
        if (!img) return;
        int fh = img->Height();
        for (int j = 0; j < fh; ++j)
            for (int i = 0; i < fw; ++i) {
                uint32_t p = img->ReadPixel(frame * fw + i, j);
                if (platform::AlphaOf(p) == 0) continue;
                Blend(dst, int(std::floor(x - hx)) + i, int(std::floor(y - hy)) + j, FromARGB(p));
            }
    }
};

// A missing file is reported on stderr and leaves img null; fw <= 0 takes the whole image width as
// a single frame, as the caustic textures do.
Sprite Load(const std::string& path, int fw)
{
    Sprite s;
    s.img = Pixmap::Load(path);
    if (!s.img) std::fprintf(stderr, "preview: missing %s\n", path.c_str());
    s.fw = fw > 0 ? fw : (s.img ? s.img->Width() : 0);
    return s;
}

// Neighbour bits are north 8, east 4, south 2, west 1, and all 16 keys are listed, so at never
// throws; north and south alone give key 10 and frame 0, which ArmsOfFrame in Streets.cpp opens
// toward directions 0 and 2.
int RoadFrame(bool n, bool e, bool s, bool w)
{
    static const std::map<int, int> t = {{0, 20},  {8, 4},  {4, 6}, {2, 5},   {1, 7},  {12, 9},
                                         {6, 10},  {3, 11}, {9, 8}, {14, 19}, {7, 18}, {11, 16},
                                         {13, 17}, {10, 0}, {5, 1}, {15, 12}};
    return t.at((n << 3) | (e << 2) | (s << 1) | int(w));
}

}  // namespace

// Returns 1 when the map cannot be loaded and 0 after saving; tile (cx, cy) is drawn at the centre
// of the picture.
int Preview(const std::string& data, const std::string& out, int cx, int cy, int scale)
{
    auto map = Pixmap::Load(data + "/maps/128/001r.png");
    if (!map) return 1;
    // The map is taken as square, from its width.
    const int N = map->Width();
    // Off-map reads give opaque black, which no alpha-masked map colour equals, so outside tiles
    // count as neither water nor road; inside, row y is read from image row N - 1 - y, matching
    // MakeMap.
    auto px = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= N || y >= N) return 0xFF000000u;
        return map->ReadPixel(x, N - 1 - y) & 0xFFFFFFu;
    };
    auto isWater = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= N || y >= N) return false;
        uint32_t c = px(x, y);
        return c == 0x008080u || c == 0x000080u;
    };
    std::vector<Sprite> grass, water;
    for (int i = 1; i <= 5; ++i)
        grass.push_back(Load(data + "/plugins/ground/gras_" + std::to_string(i) + ".png", 32));
    for (int i = 1; i <= 4; ++i)
        water.push_back(Load(data + "/plugins/ground/wasser_" + std::to_string(i) + ".png", 32));
    Sprite bank = Load(data + "/gfx/natur/flussufer.png", 32);
    Sprite trees = Load(data + "/gfx/natur/trees.png", 32);
    Sprite track = Load(data + "/plugins/streets/feldweg.png", 32);
    Sprite road = Load(data + "/plugins/streets/landstrasse.png", 32);
    Sprite caus1 = Load(data + "/gfx/natur/tex_caustics_001.png", 0);
    Sprite caus2 = Load(data + "/gfx/natur/tex_caustics_002.png", 0);
    Sprite car = Load(data + "/plugins/cars/kleinwagen_rot.png", 32);

    const int W = 640, H = 400;
    Pixmap img(W, H);
    img.Fill(0xFF000000u);
    // Caustics behind everything, at twice their size as the game draws them.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Both textures wrap every 256 texels; halving x and y makes each texel cover 2 x 2
            // pixels, and the top layer is shifted 40 texels so the two patterns do not line up.
            uint32_t b = caus2.img->ReadPixel((x / 2) % 256, (y / 2) % 256);
            Put(img, x, y, FromARGB(b));
            uint32_t l = caus1.img->ReadPixel((x / 2 + 40) % 256, (y / 2) % 256);
            if (platform::AlphaOf(l)) Blend(img, x, y, FromARGB(l));
        }
    // Tile (x, y) -> screen: the centre tile in the middle of the picture.
    auto scr = [&](int x, int y, double& sx, double& sy) {
        // One step in x moves 16 pixels right and 8 down, one step in y 16 right and 8 up; tile
        // (cx, cy) lands at (304, 200), centring the 32-pixel tile, and (cx + 1, cy + 1) at (336,
        // 200), in the same row.
        sx = W / 2 + 16.0 * ((x - cx) + (y - cy)) - 16;
        sy = H / 2 + 8.0 * ((x - cx) - (y - cy));
    };
    // Ground pass, back (top of the screen) to front.
    for (int d = -80; d <= 80; ++d)
        for (int x = 0; x < N; ++x) {
            int y = x - d;  // constant x - y = one screen row
            if (y < 0 || y >= N) continue;
            double sx, sy;
            scr(x, y, sx, sy);
            // The margins let sprites anchored just off screen still draw their visible part.
            if (sx < -40 || sx > W + 40 || sy < -40 || sy > H + 60) continue;
            // One hash value is the grass index and, modulo 4 for the four water sprites, the
            // water index.
            int v = int(Hash01(x, y, 1) * 5);
            if (isWater(x, y)) {
                water[v % 4].Draw(img, 0, sx, sy, 0, 8);
                continue;
            }
            grass[v].Draw(img, 0, sx, sy, 0, 8);
            bool n = isWater(x, y - 1), e = isWater(x + 1, y), s = isWater(x, y + 1),
                 w = isWater(x - 1, y);
            static const std::map<int, int> bt = {{2, 0},   {4, 1},  {8, 2},   {1, 3},   {15, 4},
                                                  {6, 5},   {9, 6},  {3, 7},   {12, 8},  {11, 9},
                                                  {14, 10}, {7, 11}, {13, 12}, {10, 13}, {5, 14}};
            // Same bit order as RoadFrame; key 0 means no water around and draws no bank, and bt
            // lists the other 15 keys, so at never throws.
            int key = (n << 3) | (e << 2) | (s << 1) | int(w);
            // The hashed term adds a multiple of 15, choosing between sets of 15 bank frames.
            if (key) bank.Draw(img, bt.at(key) + 15 * int(Hash01(x, y, 2) * 2), sx, sy, 0, 8);
            uint32_t c = px(x, y);
            // These are the map's (40, 40, 40) and (99, 99, 99), drawn from the track and road
            // strips; a tile connects to neighbours of either colour.
            if (c == 0x282828u || c == 0x636363u) {
                auto isRoad = [&](int a, int b) {
                    uint32_t q = px(a, b);
                    return q == 0x282828u || q == 0x636363u;
                };
                int f = RoadFrame(isRoad(x, y - 1), isRoad(x + 1, y), isRoad(x, y + 1),
                                  isRoad(x - 1, y));
                (c == 0x282828u ? track : road).Draw(img, f, sx, sy, 0, 8);
            }
        }
    // Object pass.
    for (int d = -80; d <= 80; ++d)
        for (int x = 0; x < N; ++x) {
            int y = x - d;
            if (y < 0 || y >= N) continue;
            double sx, sy;
            scr(x, y, sx, sy);
            if (sx < -40 || sx > W + 40 || sy < -40 || sy > H + 60) continue;
            uint32_t c = px(x, y);
            int frame = -1;
            // The colours (0, 64, 0), (0, 80, 0), (0, 96, 0) and (0, 112, 0) pick from frame
            // ranges of trees.png starting at 0, 9, 12 and 14.
            if (c == 0x004000u) frame = int(Hash01(x, y, 5) * 9);
            if (c == 0x005000u) frame = 9 + int(Hash01(x, y, 5) * 3);
            if (c == 0x006000u) frame = 12 + int(Hash01(x, y, 5) * 2);
            if (c == 0x007000u) frame = 14 + int(Hash01(x, y, 5) * 2);
            if (frame >= 0) trees.Draw(img, frame, sx, sy, 0, 24);
            // Cars appear only on (99, 99, 99) tiles whose hash exceeds 0.8, offset a quarter tile
            // (8 and 4 pixels) from the anchor.
            if ((c == 0x636363u) && Hash01(x, y, 7) > 0.8) {
                // Lane 1 driving toward +x at half progress.
                car.Draw(img, 1, sx + 0.25 * 32, sy + 0.25 * 16, 0, 16);
            }
        }
    // Nearest-neighbour enlargement: each preview pixel becomes a scale x scale block.
    Pixmap big(W * scale, H * scale);
    for (int y = 0; y < H * scale; ++y)
        for (int x = 0; x < W * scale; ++x)
            big.WritePixel(x, y, img.ReadPixel(x / scale, y / scale));
    SavePNG(big, out);
    return 0;
}

}  // namespace cg
