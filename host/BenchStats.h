#pragma once
// Summaries of per-frame wall times for --bench.

#include <string>
#include <vector>

namespace vyx::host {

struct TimeSummary {
    double median = 0;       // seconds
    double percentile95 = 0; // seconds
    int samples = 0;
};

// Nearest-rank percentiles of the samples (any order).
TimeSummary Summarise(std::vector<double> seconds);

// The short table vyx-render prints: the plugin, the copy baseline and
// their ratio, in milliseconds.
std::string FormatBenchTable(const TimeSummary& plugin, const TimeSummary& copy, int width, int height, int warmUpFrames);

} // namespace vyx::host
