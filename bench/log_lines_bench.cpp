// Lines written to a pipe that a thread of its own reads: through the
// programs' one writer (which never waits long for the stream and never dies
// of a reader gone) against a plain write of the same bytes. The writer is
// to cost at most twice the plain write: the "ratio" of the first figure.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/MedianReporter.h"
#include "platform/Log.h"

namespace {

// Standard error made a pipe for the benchmark's run, read to its end by a
// thread; the old standard error comes back with the object.
class ReadPipeAsStderr {
public:
    ReadPipeAsStderr()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        saved_ = dup(STDERR_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        reader_ = std::thread([reading = fds[0]] {
            char bytes[65536];
            while (read(reading, bytes, sizeof bytes) > 0) {
            }
            close(reading);
        });
    }
    ~ReadPipeAsStderr()
    {
        if (saved_ < 0) return;
        // The pipe's end, once a description of it the writer may keep is
        // let go with the next line, written where nobody sees it.
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDERR_FILENO);
        close(null);
        platform::WriteLine(platform::Stream::Error, "");
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        reader_.join();
    }
    bool ok() const { return saved_ >= 0; }

private:
    int saved_ = -1;
    std::thread reader_;
};

const std::string kText = "warning: a line of about the length the programs write most";

void BM_PlainWrite(benchmark::State& state)
{
    ReadPipeAsStderr pipe;
    if (!pipe.ok()) state.SkipWithError("no pipe");
    const std::string line = kText + "\n";
    for (auto _ : state) {
        const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WriteLine(benchmark::State& state)
{
    ReadPipeAsStderr pipe;
    if (!pipe.ok()) state.SkipWithError("no pipe");
    for (auto _ : state) platform::WriteLine(platform::Stream::Error, kText);
    state.SetItemsProcessed(state.iterations());
}

// Both in turns of a thousand lines, so that a machine whose load changes
// meanwhile weighs on both alike: nanoseconds per line of each, and the
// writer's as a multiple of the plain write's.
void BM_WriteLineAgainstPlainWrite(benchmark::State& state)
{
    ReadPipeAsStderr pipe;
    if (!pipe.ok()) state.SkipWithError("no pipe");
    const std::string line = kText + "\n";
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{};
    Clock::duration writer{};
    constexpr int kTurn = 1000;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kTurn; ++i) {
            const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
            benchmark::DoNotOptimize(n);
        }
        plain += Clock::now() - start;
        start = Clock::now();
        for (int i = 0; i < kTurn; ++i) platform::WriteLine(platform::Stream::Error, kText);
        writer += Clock::now() - start;
    }
    const double lines = static_cast<double>(state.iterations()) * kTurn;
    const double plainNs = std::chrono::duration<double, std::nano>(plain).count() / lines;
    const double writerNs = std::chrono::duration<double, std::nano>(writer).count() / lines;
    state.counters["plain_ns"] = plainNs;
    state.counters["writer_ns"] = writerNs;
    state.counters["ratio"] = writerNs / plainNs;
}

}  // namespace

BENCHMARK(BM_WriteLineAgainstPlainWrite)
    ->Name("pipe/write_line_against_plain_write")
    ->Iterations(100)
    ->Repetitions(5);
BENCHMARK(BM_PlainWrite)->Name("pipe/plain_write")->Iterations(100000)->Repetitions(5);
BENCHMARK(BM_WriteLine)->Name("pipe/write_line")->Iterations(100000)->Repetitions(5);

int main(int argc, char** argv)
{
    return RunMedianBenchmarks(argc, argv);
}
