#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Prints only the medians of repeated benchmarks: one line per figure, and
// the first line of a benchmark that stopped with an error, which has none.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (run.repetitions <= 1 || run.aggregate_name == "median" ||
                (run.error_occurred && run.repetition_index == 0))
                shown.push_back(run);
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};

// The main function of a benchmark program that shows the medians only.
inline int RunMedianBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
