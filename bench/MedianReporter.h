#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Prints only the medians of repeated benchmarks: one line per figure.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (run.repetitions <= 1 || run.aggregate_name == "median") shown.push_back(run);
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};
