#pragma once
// The performance monitor's record, one per effect instance. All fields
// start zero or empty, so the first frame checks the switch at once.

#include <cstdint>
#include <string>

namespace vyx {

struct PerfState {
    bool enabled = false;
    bool queriesCreated = false;
    std::uint32_t queryBegin[4] = {0, 0, 0, 0}; // timestamp pairs, one per ring slot
    std::uint32_t queryEnd[4] = {0, 0, 0, 0};
    bool pending[4] = {false, false, false, false};
    std::int32_t ringPosition = 0;
    double nextCheckTime = 0.0;
    double nextLogTime = 0.0;
    double windowStart = 0.0;
    double frameStart = 0.0;
    double cpuTotal = 0.0;
    double cpuMaximum = 0.0;
    double gpuTotal = 0.0;
    double gpuMaximum = 0.0;
    std::int32_t frameCount = 0;
    std::int32_t gpuSampleCount = 0;
    std::string logFolder; // UTF-8, ends in a path separator
};

} // namespace vyx
