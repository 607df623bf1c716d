// A test program, not the game: draws the content pack's city map in a
// window through TLayer::Update. Arrow keys scroll, the wheel or + and -
// zoom, Escape ends.
//
//   citymap_viewer [--size W H] [--shots FOLDER]
//
// With --shots it writes screenshots of the middle of the map at the zoom
// levels 0.5, 1, 2 and 4 (and one of a corner) into FOLDER and ends. The
// clock stands still and the random source is seeded for them, so every run
// of a build writes the same pictures: two builds' pictures can be compared
// byte for byte.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "tests/city/MoneyRule.h"

namespace {

void DrawFrames(TLayer& map, int frames)
{
    for (int i = 0; i < frames; ++i) {
        map.Update(0, 0, 0, 0);
        platform::Flip(0);
    }
}

bool Shot(TLayer& map, float scale, const std::string& file)
{
    map.SetMapScale(scale, scale, 1);
    DrawFrames(map, 2);
    platform::PixmapPtr pm =
        platform::GrabPixmap(0, 0, platform::GraphicsWidth(), platform::GraphicsHeight());
    if (!pm || !pm->SavePNG(file)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 1280, height = 720;
    std::string shots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 2 < argc) {
            width = std::atoi(argv[++i]);
            height = std::atoi(argv[++i]);
        } else if (arg == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--size W H] [--shots FOLDER]\n", argv[0]);
            return 2;
        }
    }
    if (!shots.empty() && shots[0] != '/') shots = platform::CurrentDir() + "/" + shots;
    std::optional<platform::ManualClock> still;
    if (!shots.empty()) {
        still.emplace(1000);
        platform::SeedRnd(5);
    }
    // The viewer lies outside the program folder: data/ and cfg/ are read
    // from the program folder of the build it belongs to.
    if (!platform::ChangeDir(QV_BIN_DIR)) {
        std::fprintf(stderr, "cannot enter the program folder %s\n", QV_BIN_DIR);
        return 1;
    }

    platform::SetAppTitle("Quarvale map viewer");
    if (!platform::OpenGraphics(width, height)) {
        std::fprintf(stderr, "cannot open the display: %s\n", platform::GraphicsError().c_str());
        return 1;
    }
    TLayer::LoadSettings();
    TLayer::Init(width, height);
    TLayer::Prepare({});
    TFastRandom random;
    std::shared_ptr<TLayer> map = TLayer::LoadFromImage("data/maps/128/001r.png", &random);
    if (!map) {
        std::fprintf(stderr, "cannot load the map\n");
        platform::CloseGraphics();
        return 1;
    }
    citymap_test::UseMoneyRule(*map);
    map->midPosition(0);

    if (!shots.empty()) {
        bool ok = true;
        const float scales[] = {0.5f, 1.0f, 2.0f, 4.0f};
        for (float s : scales) {
            char name[64];
            std::snprintf(name, sizeof name, "/citymap_zoom_%g.png", static_cast<double>(s));
            ok = Shot(*map, s, shots + name) && ok;
        }
        // The left corner of the map with the black surround beside it.
        map->SetMapScale(1, 1, 0);
        map->midPosition(0);
        map->Move(map->getWidth(1) * 0.5f - 200, 0);
        ok = Shot(*map, 1.0f, shots + "/citymap_corner.png") && ok;
        map->Destroy();
        platform::CloseGraphics();
        return ok ? 0 : 1;
    }

    int lastWheel = platform::MouseZ();
    while (!platform::AppTerminate() && !platform::KeyHit(27)) {
        const float step = 8;
        if (platform::KeyDown(37)) map->Move(step, 0);   // left
        if (platform::KeyDown(39)) map->Move(-step, 0);  // right
        if (platform::KeyDown(38)) map->Move(0, step);   // up
        if (platform::KeyDown(40)) map->Move(0, -step);  // down
        const int wheel = platform::MouseZ();
        if (wheel > lastWheel || platform::KeyHit(187) || platform::KeyHit(107)) map->zoomIn(1);
        if (wheel < lastWheel || platform::KeyHit(189) || platform::KeyHit(109)) map->zoomOut(1);
        lastWheel = wheel;
        map->Update(platform::MouseX(), platform::MouseY(), platform::MouseHit(1), 0);
        platform::Flip(1);
    }
    map->Destroy();
    platform::CloseGraphics();
    return 0;
}
