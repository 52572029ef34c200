/*
 * Reduces a run's frame times to a median and a 95th percentile, then prints the plugin's figures
 * beside the copy baseline's and their ratio. Times stay in seconds until the table is formatted.
 */
#include "host/BenchStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vyx::host {
namespace {

double Percentile(const std::vector<double>& sorted, double fraction)
{
    // The rank counts from 1: 50 samples at 0.95 give 47.5, rounded up to 48, so index 47. The
    // clamp keeps a fraction of 0 on the first sample. `sorted` must hold at least one value,
    // which Summarise ensures by returning early.
    const std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::string Ratio(double value, double baseline)
{
    // A baseline with no samples has a median of 0, so a dash stands in for the division.
    if (baseline <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", value / baseline);
    return text;
}

} // namespace

TimeSummary Summarise(std::vector<double> seconds)
{
    TimeSummary summary;
    summary.samples = static_cast<int>(seconds.size());
    if (seconds.empty())
        return summary;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    // An even count has no middle sample, so the two around the middle are averaged: indices 4 and
    // 5 of ten.
    summary.median = n % 2 == 1 ? seconds[n / 2] : 0.5 * (seconds[n / 2 - 1] + seconds[n / 2]);
    summary.percentile95 = Percentile(seconds, 0.95);
    return summary;
}

std::string FormatBenchTable(const TimeSummary& plugin, const TimeSummary& copy, int width, int height, int warmUpFrames)
{
    char line[160];
    std::string text;
    std::snprintf(line, sizeof line, "bench: %dx%d, %d frames timed (%d warm-up frames left out), wall clock with glFinish around each call\n",
        width, height, plugin.samples, warmUpFrames);
    text += line;
    std::snprintf(line, sizeof line, "  %-14s %10s %10s\n", "", "median", "p95");
    text += line;
    std::snprintf(line, sizeof line, "  %-14s %7.2f ms %7.2f ms\n", "plugin", plugin.median * 1e3, plugin.percentile95 * 1e3);
    text += line;
    std::snprintf(line, sizeof line, "  %-14s %7.2f ms %7.2f ms\n", "copy baseline", copy.median * 1e3, copy.percentile95 * 1e3);
    text += line;
    std::snprintf(line, sizeof line, "  %-14s %10s %10s\n", "ratio", Ratio(plugin.median, copy.median).c_str(),
        Ratio(plugin.percentile95, copy.percentile95).c_str());
    text += line;
    return text;
}

} // namespace vyx::host
