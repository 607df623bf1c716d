// Draws the content pack's 128 x 128 city map headless (SDL's dummy video
// driver, software renderer) at 1280 x 720 and measures one frame of
// TLayer::Update at the zoom levels 0.5, 1, 2 and 4, with the camera on the
// middle of the map. Reports the renderer, the time of the first frame (which
// pastes the whole map into the pre-render panel), the panel's cells and
// their memory, what the drawing back end keeps besides (textures, prepared
// copies) and the process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "datautil/TFastRandom.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "tests/city/MoneyRule.h"

namespace {

struct Scene {
    TFastRandom random;
    std::shared_ptr<TLayer> map;
    double firstFrameMs = 0;
};

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Opened once for every benchmark of the run.
Scene* TheScene()
{
    static Scene* scene = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        platform::ChangeDir(QV_BIN_DIR);
        auto* s = new Scene;
        if (!platform::OpenGraphics(1280, 720)) return s;
        TLayer::Init(1280, 720);
        TLayer::Prepare({});
        s->map = TLayer::LoadFromImage("data/maps/128/001r.png", &s->random);
        if (!s->map) return s;
        citymap_test::UseMoneyRule(*s->map);
        s->map->midPosition(0);
        const auto start = std::chrono::steady_clock::now();
        s->map->Update(0, 0, 0, 0);  // queues and pastes the whole map
        platform::Flip(0);
        s->firstFrameMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return s;
    }();
    return scene;
}

void BM_DrawMap(benchmark::State& state)
{
    Scene* scene = TheScene();
    if (!scene->map) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    const float zoom = static_cast<float>(state.range(0)) / 100.0f;
    TLayer& map = *scene->map;
    map.SetMapScale(zoom, zoom, 0);
    map.midPosition(0);
    map.Update(0, 0, 0, 0);  // settles the view at this zoom
    for (auto _ : state) {
        map.Update(0, 0, 0, 0);
        platform::Flip(0);
    }
    const int cells = TOPPanel::madeCellCount();
    constexpr double kMiB = 1024.0 * 1024.0;
    const double cellBytes = 4.0 * TOPPanel::panelPixmapSize * TOPPanel::panelPixmapSize;
    state.SetLabel(platform::RendererName());
    state.counters["zoom"] = zoom;
    state.counters["panel_cells"] = cells;
    state.counters["panel_MiB"] = cells * cellBytes / kMiB;
    state.counters["cache_MiB"] = static_cast<double>(platform::DrawingCacheBytes()) / kMiB;
    state.counters["first_frame_ms"] = scene->firstFrameMs;
    state.counters["peak_MiB"] = PeakMiB();
}

BENCHMARK(BM_DrawMap)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
