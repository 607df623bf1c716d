// Reading a plugin file as the game reads it: the file read into lines, then
// every key the loaders ask for looked up in every scope. Files of
// 4,000 (a large real plugin), 40,000 and 400,000 entries (key and value);
// the time per entry is to stay about the same across the three.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/MedianReporter.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Files.h"
#include "tests/city/plugins/LoaderKeys.h"

namespace {

constexpr int kEntriesPerScope = 10;

// The keys each scope of the file holds.
const char* const kScopeKeys[kEntriesPerScope] = {
    "plugintyp", "structuretyp", "id1",    "name",       "techlevel",
    "price",     "picture1",     "height", "population", "anim frames"};

std::string PluginFile(int entries)
{
    std::string bytes = "- title\r\nMany entries\r\n- author\r\nbench\r\n";
    const int scopes = entries / kEntriesPerScope;
    for (int k = 1; k <= scopes; ++k) {
        bytes += ">\r\n";
        for (const char* key : kScopeKeys) {
            bytes += std::string("- ") + key + "\r\n";
            bytes += std::string(key) + " " + std::to_string(k) + "\r\n";
        }
        bytes += "<\r\n";
    }
    const std::string path = std::filesystem::temp_directory_path() /
                             ("qv_plugin_bench_" + std::to_string(getpid()) + ".ini");
    platform::WriteFileAtomic(path, bytes);
    return path;
}

void BM_ReadPlugin(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const std::string path = PluginFile(entries);
    size_t found = 0;
    for (auto _ : state) {
        auto reader = TPluginReader::read(path);
        if (!reader) {
            state.SkipWithError("the plugin file cannot be read");
            break;
        }
        found += reader->GetTitle().size();
        const int scopes = reader->CountScopes();
        for (int k = 1; k <= scopes; ++k)
            for (const char* key : kLoaderKeys) found += reader->GetField(key, k, "").size();
    }
    benchmark::DoNotOptimize(found);
    // Shown as items_per_second: entries per second of processor time.
    state.SetItemsProcessed(state.iterations() * entries);
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_ReadPlugin)
    ->Name("plugin/read_entries")
    ->Arg(4000)
    ->Arg(40000)
    ->Arg(400000)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunMedianBenchmarks(argc, argv);
}
