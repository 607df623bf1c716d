// Lines written to a pipe that a thread of its own reads, and to a regular
// file: through the programs' one writer (which never waits long for the
// stream and never dies of a reader gone) against a plain write of the same
// bytes. The writer is to cost at most twice the plain write to a pipe: the
// "ratio" of the pipe's figure.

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

using Clock = std::chrono::steady_clock;

// The time a number of lines took written plainly to standard error and
// through the writer, summed over the benchmark's iterations.
struct TurnTimes {
    Clock::duration plain{};
    Clock::duration writer{};
};

// Both ways in turns of the given number of lines, so that a machine whose
// load changes meanwhile weighs on both alike; before each turn, the stream
// is made ready (a file emptied, so that every turn writes the same pages
// anew).
template <class MakeReady>
TurnTimes TimeInTurns(benchmark::State& state, int lines, MakeReady makeReady)
{
    const std::string line = kText + "\n";
    TurnTimes times;
    for (auto _ : state) {
        makeReady();
        auto start = Clock::now();
        for (int i = 0; i < lines; ++i) {
            const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
            benchmark::DoNotOptimize(n);
        }
        times.plain += Clock::now() - start;
        makeReady();
        start = Clock::now();
        for (int i = 0; i < lines; ++i) platform::WriteLine(platform::Stream::Error, kText);
        times.writer += Clock::now() - start;
    }
    return times;
}

// Both in turns of a thousand lines: nanoseconds per line of each, and the
// writer's as a multiple of the plain write's.
void BM_WriteLineAgainstPlainWrite(benchmark::State& state)
{
    ReadPipeAsStderr pipe;
    if (!pipe.ok()) state.SkipWithError("no pipe");
    constexpr int kTurn = 1000;
    const TurnTimes times = TimeInTurns(state, kTurn, [] {});
    const double lines = static_cast<double>(state.iterations()) * kTurn;
    const double plainNs = std::chrono::duration<double, std::nano>(times.plain).count() / lines;
    const double writerNs = std::chrono::duration<double, std::nano>(times.writer).count() / lines;
    state.counters["plain_ns"] = plainNs;
    state.counters["writer_ns"] = writerNs;
    state.counters["ratio"] = writerNs / plainNs;
}

// Standard error made a regular file of its own for the benchmark's run (a
// log kept by whoever started the program); the old one comes back with the
// object.
class FileAsStderr {
public:
    FileAsStderr()
    {
        char path[] = "/tmp/qvloglinesXXXXXX";
        file_ = mkstemp(path);
        if (file_ < 0) return;
        unlink(path);
        saved_ = dup(STDERR_FILENO);
        dup2(file_, STDERR_FILENO);
    }
    ~FileAsStderr()
    {
        if (file_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        close(file_);
    }
    bool ok() const { return file_ >= 0; }
    // Empties the file, so that every turn writes the same pages anew.
    void Empty()
    {
        [[maybe_unused]] const int cut = ftruncate(file_, 0);
        lseek(file_, 0, SEEK_SET);
    }

private:
    int file_ = -1;
    int saved_ = -1;
};

// 100,000 lines to a regular file through the writer, a line of the
// common kind with nothing to escape, against plain writes of the same
// bytes: milliseconds for all of them, each, in turns.
void BM_FileWriteLineAgainstPlainWrite(benchmark::State& state)
{
    FileAsStderr file;
    if (!file.ok()) state.SkipWithError("no file");
    constexpr int kLines = 100000;
    const TurnTimes times = TimeInTurns(state, kLines, [&] { file.Empty(); });
    const double turns = static_cast<double>(state.iterations());
    const double plainMs = std::chrono::duration<double, std::milli>(times.plain).count() / turns;
    const double writerMs = std::chrono::duration<double, std::milli>(times.writer).count() / turns;
    state.counters["plain_ms"] = plainMs;
    state.counters["writer_ms"] = writerMs;
    state.counters["ratio"] = writerMs / plainMs;
}

}  // namespace

BENCHMARK(BM_FileWriteLineAgainstPlainWrite)
    ->Name("file/100000_write_lines_against_plain_writes")
    ->Iterations(3)
    ->Repetitions(5);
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
