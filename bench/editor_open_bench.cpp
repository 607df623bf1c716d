// Opening a plugin file of many scopes in the editor: the time from the
// request to the page standing with every scope tab, and the memory the page
// takes per scope. The editor runs in this process on the toolkit's offscreen
// platform, started in the program folder as its program starts.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/MedianReporter.h"
#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "platform/Files.h"
#include "platform/gui/Gui.h"

namespace {

orvendel::TAppletPtr editorApp;

// Resident memory of this process in bytes.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A file of the given number of street scopes without values, as a user
// might make by adding scopes.
std::string ScopesFile(int scopes)
{
    std::string bytes = "- title\r\nT\r\n";
    for (int i = 0; i < scopes; ++i) bytes += ">\r\n- plugintyp\r\nstreet\r\n<\r\n";
    const std::string path = std::filesystem::temp_directory_path() /
                             ("qv_open_bench_" + std::to_string(getpid()) + ".ini");
    platform::WriteFileAtomic(path, bytes);
    return path;
}

void BM_OpenScopes(benchmark::State& state)
{
    const int scopes = static_cast<int>(state.range(0));
    const std::string path = ScopesFile(scopes);
    for (auto _ : state) {
        const double before = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        editorApp->LoadFile(path);
        platform::gui::PumpEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["kB_per_scope"] = (ResidentBytes() - before) / 1024.0 / scopes;
        state.PauseTiming();
        editorApp->removeTab(editorApp->tabs.back());
        platform::gui::PumpEvents();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_OpenScopes)
    ->Name("editor/open_scopes")
    ->Arg(100)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(3000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    platform::gui::Application gui(argc, argv);
    if (!platform::ChangeDir(QV_BIN_DIR)) return 1;
    orvendel::helpURL = platform::gui::FileUrl(std::string(QV_BIN_DIR) + "/help/index.htm");
    editorApp = orvendel::TApplet::Start();
    if (!editorApp) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    editorApp.reset();
    benchmark::Shutdown();
    return 0;
}
