// Smoke puffs and weather: rain streaks and the clouds strip.
#include <cmath>
#include <cstdio>

#include "tools/contentgen/Content.h"

namespace cg {

namespace {

// Frame k of 8: the puff grows and thins out as it rises.
std::shared_ptr<Pixmap> Puff(int k, const Col& col, int seed)
{
    auto pm = Pixmap::Create(32, 32);
    pm->Fill(0);
    // t runs 0..1 over the 8 frames, so the radius grows from 4 to 13.5 pixels and alpha falls
    // from 235 to about 129.
    double t = k / 7.0;
    double r = 4.0 + 9.5 * t;
    double alpha = 235 * (1.0 - 0.45 * t);
    // Each smoke kind and frame gets its own blob jitter, the same on every run.
    Rng rng(seed * 31 + k);
    for (int b = 0; b < 5; ++b) {
        double a = b * 1.3 + rng.Real();
        // Blob 0 is the core. The other four sit 0.45 r out, squashed vertically by 0.7; at r 13.5
        // one reaches at most about 16 + 6.1 + 7.4 = 29.5.
        double d = (b == 0) ? 0 : r * 0.45;
        double cx = 16 + std::cos(a) * d, cy = 16 + std::sin(a) * d * 0.7;
        double rr = r * (b == 0 ? 0.8 : 0.55);
        Raster(
            *pm, cx - rr, cy - rr, cx + rr, cy + rr, 2,
            [&](double x, double y) { return std::hypot(x - cx, y - cy) <= rr; },
            [&](double x, double y) {
                // l is 1.08 at the centre, brighter toward the upper left and darker toward the
                // lower right. The noise, seeded without the frame, varies alpha between 80 and
                // 100 %.
                double l = 1.08 - 0.18 * ((x - cx) + (y - cy)) / rr;
                return WithAlpha(Shade(col, l),
                                 alpha * (0.8 + 0.2 * ValueNoise(x * 0.4, y * 0.4, seed)));
            });
    }
    // Keep puffs inside the frame so neighbouring frames never bleed.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x == 0 || y == 0 || x == 31 || y == 31) pm->WritePixel(x, y, 0);
    return pm;
}

std::shared_ptr<Pixmap> Rain()
{
    const int S = 256;
    auto pm = Pixmap::Create(S, S);
    pm->Fill(0);
    Rng rng(4242);
    // The fixed seed makes the 420 streaks identical on every run. Put replaces pixels, so
    // crossing streaks overwrite each other.
    for (int i = 0; i < 420; ++i) {
        int x = rng.Int(0, S - 1), y = rng.Int(0, S - 1), len = rng.Int(5, 11);
        int a = rng.Int(60, 120);
        for (int k = 0; k < len; ++k) {
            // Falling steeply with a little drift to the right; wraps around so the texture tiles.
            int px = (x + k / 5) % S, py = (y + k) % S;
            double fade = 0.5 + 0.5 * k / double(len);
            Put(*pm, px, py, rgb(206, 216, 236, int(a * fade)));
        }
    }
    return pm;
}

std::shared_ptr<Pixmap> Clouds()
{
    // Frames are drawn straight into one wide image. Centres stay within 120 of the frame centre
    // and rx is at most 120, so every cloud keeps within x 16..496 of its frame.
    auto pm = Pixmap::Create(8 * 512, 512);
    pm->Fill(0);
    Rng rng(777);
    for (int f = 0; f < 8; ++f) {
        double ox = f * 512;
        for (int b = 0; b < 6; ++b) {
            double cx = ox + 256 + rng.Real(-120, 120), cy = 256 + rng.Real(-60, 60);
            double rx = rng.Real(60, 120), ry = rx * rng.Real(0.45, 0.7);
            FillEllipse(*pm, cx, cy, rx, ry, rgb(236, 240, 246, 200));
            FillEllipse(*pm, cx + rx * 0.1, cy + ry * 0.35, rx * 0.8, ry * 0.5,
                        rgb(206, 212, 224, 200));
        }
    }
    return pm;
}

}  // namespace

void MakeEffects(const std::string& data)
{
    const std::vector<std::pair<int, Col>> smokes = {
        {0, rgb(170, 170, 172)}, {1, rgb(90, 88, 92)}, {2, rgb(240, 242, 246)}};
    for (const auto& [id, col] : smokes) {
        std::vector<std::shared_ptr<Pixmap>> frames;
        for (int k = 0; k < 8; ++k) frames.push_back(Puff(k, col, 90 + id));
        char name[32];
        // The names run from smoke_00.png to smoke_02.png, following the id.
        std::snprintf(name, sizeof name, "smoke_%02d.png", id);
        SavePNG(*Strip(frames), data + "/gfx/felder/" + name);
    }
    SavePNG(*Rain(), data + "/gfx/wetter/rain.png");
    SavePNG(*Clouds(), data + "/gfx/wetter/clouds.png");
}

}  // namespace cg
