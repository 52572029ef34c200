#pragma once
// The performance monitor: per instance, switched on from outside the host
// by a marker file "perf_on" in one of the user folders or by the
// environment variable "FX_PERF". It times each frame on the GPU with
// timestamp queries it never waits for, and on the CPU with a monotonic
// clock, and every 5 seconds appends a line of averages and maxima to
// "perf.log" beside the marker. It looks for the switch every 3 seconds, so
// logging starts and stops while the host runs.

#include "diagnostics/PerfState.h"

#include <string>
#include <vector>

namespace vyx {

// At the start of a frame, after the host viewport is known and before any
// pass; the instance's GL context is current.
void BeginPerfFrame(PerfState& state);
// At the end of a frame that rendered: the host viewport and the render
// scale in effect.
void EndPerfFrame(PerfState& state, int viewportWidth, int viewportHeight, float renderScale);
// With the GL context the queries were made in, when it is released.
void ReleasePerfQueries(PerfState& state);

// The values of one log line.
struct PerfLine {
    std::string time;     // local wall-clock time, "%Y-%m-%d %H:%M:%S"
    std::string name;     // the plugin's name, at most 16 characters
    int width = 0;
    int height = 0;
    float renderScale = 1.0f;
    double framesPerSecond = 0.0;
    double gpuAverage = -1.0; // -1 when the window has no GPU sample
    double gpuMaximum = 0.0;
    double cpuAverage = 0.0;
    double cpuMaximum = 0.0;
};
// The line exactly as it is appended, ending in a line feed.
std::string FormatPerfLine(const PerfLine& line);

// What the monitor asks of the outside world. Tests replace it so they need
// not wait for seconds or touch the user's real folders.
struct PerfWorld {
    double (*now)();                                 // monotonic clock, seconds
    bool (*perfVariableSet)();                       // "FX_PERF", read afresh each time
    const std::vector<std::string>& (*folders)();    // the candidate folders, in order
};
// Null restores the real world.
void SetPerfWorldForTesting(const PerfWorld* world);

} // namespace vyx
