#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "editor/TApplet.h"
#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/gui/Gui.h"

// Opening many small files in the editor, as the benchmarks of the editor
// measure it on whatever platform the toolkit runs.
namespace editor_opening {

// The plugins shipped in the program folder; none where it has none. (A
// benchmark that throws leaves what it started behind: an X server.)
inline std::vector<std::string> ShippedPlugins()
{
    std::vector<std::string> files;
    const std::string root = std::string(QV_BIN_DIR) + "/data/plugins";
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(root, error), end;
         !error && entry != end; entry.increment(error))
        if (entry->path().extension() == ".ini") files.push_back(entry->path());
    std::sort(files.begin(), files.end());
    return files;
}

// Copies of the shipped streets plugin in a folder of their own, removed
// with the object; none where they cannot be made.
class StreetsCopies {
public:
    explicit StreetsCopies(int count)
        : folder_(std::filesystem::temp_directory_path() /
                  ("qv_open_bench_copies_" + platform::IntToText(getpid())))
    {
        const std::string streets = std::string(QV_BIN_DIR) + "/data/plugins/streets/streets.ini";
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        for (int i = 0; i < count && !error; ++i) {
            files_.push_back(folder_ / ("streets" + platform::IntToText(i) + ".ini"));
            std::filesystem::copy_file(streets, files_.back(), error);
        }
        if (error) files_.clear();
    }
    ~StreetsCopies()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    StreetsCopies(const StreetsCopies&) = delete;
    StreetsCopies& operator=(const StreetsCopies&) = delete;

    const std::vector<std::string>& files() const { return files_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> files_;
};

// What a benchmark adds to an open: a preparation before it (untimed), and
// a count of requests sent to the display, read before and after it.
struct OpenHooks {
    std::function<void()> prepare;
    std::function<int64_t()> requestsSent;
};

// Opens the files as the command line does, and lets the editor do what it
// has to until it is idle: the time and the processor time from the start
// of the opens. The pages go again afterwards, untimed.
inline void OpenFiles(benchmark::State& state, orvendel::TApplet& app,
                      const std::vector<std::string>& files, const OpenHooks& hooks = {})
{
    if (files.empty()) {
        state.SkipWithError("no plugins in the program folder");
        return;
    }
    for (auto _ : state) {
        if (hooks.prepare) {
            state.PauseTiming();
            hooks.prepare();
            state.ResumeTiming();
        }
        const int64_t requests = hooks.requestsSent ? hooks.requestsSent() : 0;
        const int64_t processor = platform::ProcessorMillis();
        const auto start = std::chrono::steady_clock::now();
        orvendel::fileQueue = files;
        app.openFileQueue();
        while (platform::gui::PumpEvents() > 0) {
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["cpu_ms"] = static_cast<double>(platform::ProcessorMillis() - processor);
        state.counters["pages"] = static_cast<double>(app.tabs.size() - 1);
        if (hooks.requestsSent)
            state.counters["x_requests"] = static_cast<double>(hooks.requestsSent() - requests - 1);
        state.PauseTiming();
        app.closeAllFiles();
        while (platform::gui::PumpEvents() > 0) {
        }
        state.ResumeTiming();
    }
}

}  // namespace editor_opening
