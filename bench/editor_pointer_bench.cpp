// Opening plugin files in the editor's real window on an X server, with the
// pointer over the window and outside it: the nine shipped plugins and 32
// copies of the streets plugin, as bench_editor_open opens them on the
// offscreen platform; the time and the processor time from the start of the
// opens until the editor is idle, the window drawn, and the requests the
// toolkit sent the display meanwhile (x_requests).
//
// While the pointer is over the window, each widget shown into it on its
// own costs the toolkit a round trip to the display: a page whose widgets
// came one by one opened at half the speed it opened with the pointer
// elsewhere. Before each open the pointer leaves the window and comes back
// (or leaves it), as the user moves it, and the toolkit has taken the
// crossing.
//
// The X server is one of its own (Xvfb, started as the tests start it);
// where none starts, the program says so and measures nothing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "bench/EditorOpening.h"
#include "bench/MedianReporter.h"
#include "editor/TApplet.h"
#include "platform/Files.h"
#include "platform/gui/Gui.h"
#include "platform/gui/Window.h"
#include "tests/platform/XServer.h"
#include "tests/platform/gui/XDisplay.h"

namespace {

orvendel::TAppletPtr editorApp;

editor_opening::OpenHooks PointerThere(bool over)
{
    return {[over] {
                if (!x_display::PointerOver(editorApp->Window->widget(), !over) ||
                    !x_display::PointerOver(editorApp->Window->widget(), over))
                    std::fprintf(stderr, "the pointer's crossing never came\n");
            },
            x_display::RequestsSent};
}

void BM_OpenShipped(benchmark::State& state, bool over)
{
    editor_opening::OpenFiles(state, *editorApp, editor_opening::ShippedPlugins(),
                              PointerThere(over));
}

void BM_OpenStreetsCopies(benchmark::State& state, bool over)
{
    const editor_opening::StreetsCopies copies(static_cast<int>(state.range(0)));
    editor_opening::OpenFiles(state, *editorApp, copies.files(), PointerThere(over));
}

void Register()
{
    for (const bool over : {true, false}) {
        const std::string where = over ? "pointer_over" : "pointer_outside";
        benchmark::RegisterBenchmark(("editor/" + where + "/open_shipped_plugins").c_str(),
                                     BM_OpenShipped, over)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(7)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("editor/" + where + "/open_streets_copies").c_str(),
                                     BM_OpenStreetsCopies, over)
            ->Arg(32)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(7)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    XServer server;
    if (server.display().empty()) {
        std::fprintf(stderr,
                     "bench_editor_pointer: skipped: no X server of its own started (it needs "
                     "Xvfb)\n");
        return 0;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    platform::gui::Application gui(argc, argv);
    if (!platform::ChangeDir(QV_BIN_DIR)) return 1;
    orvendel::helpURL = platform::gui::FileUrl(std::string(QV_BIN_DIR) + "/help/index.htm");
    editorApp = orvendel::TApplet::Start();
    if (!editorApp) return 1;
    Register();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    editorApp.reset();
    benchmark::Shutdown();
    return 0;
}
