// Opening plugin files in the editor.
//
// A file of many scopes: the time from the request to the page standing
// with every scope tab, and the memory the page takes per scope. The file is
// the shipped streets plugin's head and its first scope, copied as often as
// asked, each copy renamed: a valid plugin whose scopes are full of values.
//
// Many small files at once, as named on the command line: the nine shipped
// plugins, or copies of the streets plugin; the time and the processor time
// from the start of the opens until the editor is idle, the window drawn.
//
// The editor runs in this process, started in the program folder as its
// program starts, on the toolkit's offscreen platform unless
// QT_QPA_PLATFORM names another (xcb under xvfb-run, for a real X server).
// bench_editor_pointer opens the same files in a real window, the pointer
// over it and outside it.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/EditorOpening.h"
#include "bench/MedianReporter.h"
#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Text.h"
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

// The shipped streets plugin's head and its first scope (from ">" to "<"
// with their line ends), as the file holds them.
struct Parts {
    std::string head;
    std::string scope;
};

Parts StreetsParts()
{
    const auto bytes =
        platform::ReadWholeFile(std::string(QV_BIN_DIR) + "/data/plugins/streets/streets.ini");
    if (!bytes) return {};
    const size_t open = bytes->find(">\r\n");
    const size_t close = bytes->find("<\r\n", open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return {bytes->substr(0, open), bytes->substr(open, close + 3 - open)};
}

// The head and the scope copied the given number of times, each copy's
// name and id followed by its number.
std::string ScopesFile(int scopes)
{
    const Parts parts = StreetsParts();
    std::string bytes = parts.head;
    const size_t name = parts.scope.find("- name\r\n");
    const size_t nameEnd = parts.scope.find("\r\n", name + 8);
    const size_t id = parts.scope.find("- id\r\n");
    const size_t idEnd = parts.scope.find("\r\n", id + 6);
    if (name == std::string::npos || id == std::string::npos || nameEnd > idEnd) return "";
    for (int i = 0; i < scopes; ++i) {
        const std::string number = platform::IntToText(i);
        bytes.append(parts.scope, 0, nameEnd);
        bytes.append(" ").append(number);
        bytes.append(parts.scope, nameEnd, idEnd - nameEnd);
        bytes.append("_").append(number);
        bytes.append(parts.scope, idEnd, std::string::npos);
    }
    const std::string path = std::filesystem::temp_directory_path() /
                             ("qv_open_bench_" + platform::IntToText(getpid()) + ".ini");
    platform::WriteFileAtomic(path, bytes);
    return path;
}

void BM_OpenScopes(benchmark::State& state)
{
    const int scopes = static_cast<int>(state.range(0));
    const std::string path = ScopesFile(scopes);
    if (path.empty()) {
        state.SkipWithError("no streets plugin in the program folder");
        return;
    }
    for (auto _ : state) {
        const double before = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        editorApp->LoadFile(path);
        platform::gui::PumpEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["kB_per_scope"] = (ResidentBytes() - before) / 1024.0 / scopes;
        auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(editorApp->tabs.back());
        state.counters["scopes"] = page ? page->tabber->Count() - 1 : 0;
        state.PauseTiming();
        if (page) editorApp->removeTab(page);
        platform::gui::PumpEvents();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}

// A key typed on a page that holds many scopes: the edit, where the copy of
// the page's lines that an end keeps is taken anew, and the handling of the
// event it gives. Both cost more the more scopes there are.
void BM_EditBesideScopes(benchmark::State& state)
{
    const int scopes = static_cast<int>(state.range(0));
    const std::string path = ScopesFile(scopes);
    if (path.empty()) {
        state.SkipWithError("no streets plugin in the program folder");
        return;
    }
    editorApp->LoadFile(path);
    platform::gui::PumpEvents();
    std::filesystem::remove(path);
    auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(editorApp->tabs.back());
    if (!page || page->tabber->Count() - 1 != scopes) {
        state.SkipWithError("the file did not open");
        return;
    }
    QWidget* field = page->headerInformations.at(0)->txtField->widget();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A key typed into the head's first field, as the user types it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(field, &press);
        platform::gui::PumpEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    editorApp->removeTab(page);
    platform::gui::PumpEvents();
}

void BM_OpenShipped(benchmark::State& state)
{
    editor_opening::OpenFiles(state, *editorApp, editor_opening::ShippedPlugins());
}

void BM_OpenStreetsCopies(benchmark::State& state)
{
    const editor_opening::StreetsCopies copies(static_cast<int>(state.range(0)));
    editor_opening::OpenFiles(state, *editorApp, copies.files());
}

}  // namespace

BENCHMARK(BM_OpenShipped)
    ->Name("editor/open_shipped_plugins")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStreetsCopies)
    ->Name("editor/open_streets_copies")
    ->Arg(1)
    ->Arg(32)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

// Opening must grow with the file, not faster: 20 000 scopes take at most
// about ten times what 2 000 take.
BENCHMARK(BM_OpenScopes)
    ->Name("editor/open_scopes")
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_EditBesideScopes)
    ->Name("editor/edit_beside_scopes")
    ->Arg(200)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(50)
    ->Repetitions(5)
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
