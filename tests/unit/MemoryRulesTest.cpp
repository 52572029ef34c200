// The rules of time behind the effect memory: which ring slot each echo
// sampler shows, when the echo ring and the state restart, the capture
// interval and the state passes' time step.

#include "fx/passes/MemoryPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vyx {
namespace {

// Runs a ring of `count` slots as the capture does (a restart fills every
// slot with frame 0, then each capture writes the head and moves it on) and
// checks after every capture that echoTex`i` shows frame newest - i, and the
// oldest frame kept for every i at or beyond the count.
TEST(MemoryRulesTest, EchoSlotShowsNewestFirstAndRepeatsTheOldest)
{
    for (int count = 1; count <= kMaxHistory; ++count) {
        std::vector<int> ring(static_cast<size_t>(count), 0);
        int head = 0;
        for (int newest = 0; newest <= 9; ++newest) {
            if (newest > 0) {
                ring[static_cast<size_t>(head)] = newest;
                head = (head + 1) % count;
            }
            for (int i = 0; i < kMaxHistory; ++i) {
                const int slot = EchoSlot(head, count, i);
                ASSERT_GE(slot, 0);
                ASSERT_LT(slot, count);
                EXPECT_EQ(ring[static_cast<size_t>(slot)], std::max(0, newest - std::min(i, count - 1)))
                    << "count " << count << ", newest frame " << newest << ", echoTex" << i;
            }
        }
    }
}

struct RestartCase {
    const char* name;
    double last;
    double now;
    bool recreated;
    bool restarts;
};

TEST(MemoryRulesTest, EchoRingRestartsAfterNoCaptureABackStepALongPauseOrNewTargets)
{
    const RestartCase cases[] = {
        {"no_capture_yet", -1.0, 0.0, false, true},
        {"captured_at_time_0", 0.0, 0.0, false, false},
        {"standing_still", 5.0, 5.0, false, false},
        {"normal_gap", 5.0, 5.1, false, false},
        {"pause_of_1.5_s", 5.0, 6.5, false, false},
        {"pause_over_1.5_s", 5.0, 6.5001, false, true},
        {"back_in_time", 5.0, 4.99, false, true},
        {"new_targets", 5.0, 5.1, true, true},
    };
    for (const RestartCase& c : cases)
        EXPECT_EQ(EchoRestarts(c.last, c.now, c.recreated), c.restarts) << c.name;
}

struct IntervalCase {
    bool hasDelay;
    float delay;
    float historyInterval;
    double interval;
};

TEST(MemoryRulesTest, EchoIntervalIsTheDelayAtLeast20msOrTheEffectsOwn)
{
    const IntervalCase cases[] = {
        {true, 0.0f, 0.1f, 0.02},   {true, -0.5f, 0.1f, 0.02}, {true, 0.01f, 0.1f, 0.02},
        {true, 0.02f, 0.1f, 0.02},  {true, 0.25f, 0.1f, 0.25}, {false, 0.0f, 0.1f, 0.1},
        {false, 0.5f, 0.3f, 0.3},
    };
    for (const IntervalCase& c : cases)
        EXPECT_NEAR(EchoInterval(c.hasDelay, c.delay, c.historyInterval), c.interval, 1e-7)
            << (c.hasDelay ? "Delay " : "no Delay, value ") << c.delay;
}

struct StateTimeCase {
    const char* name;
    double last;
    double now;
    bool recreated;
    float dt;
    bool restart;
};

TEST(MemoryRulesTest, StateTimeStepIsTheClampedGapOrARestart)
{
    const StateTimeCase cases[] = {
        {"first_frame", -1.0, 3.0, false, 1.0f / 60.0f, true},
        {"first_frame_at_time_0", -1.0, 0.0, false, 1.0f / 60.0f, true},
        {"standing_still", 2.0, 2.0, false, 1.0f / 240.0f, false},
        {"tiny_gap", 2.0, 2.001, false, 1.0f / 240.0f, false},
        {"30_fps", 2.0, 2.0 + 1.0 / 30.0, false, 1.0f / 30.0f, false},
        {"slow_frame", 2.0, 2.5, false, 1.0f / 15.0f, false},
        {"pause_of_1_s", 2.0, 3.0, false, 1.0f / 15.0f, false},
        {"pause_over_1_s", 2.0, 3.01, false, 1.0f / 60.0f, true},
        {"back_in_time", 2.0, 1.9, false, 1.0f / 60.0f, true},
        {"new_targets", 2.0, 2.02, true, 1.0f / 60.0f, true},
    };
    for (const StateTimeCase& c : cases) {
        const StateStep step = AdvanceStateTime(c.last, c.now, c.recreated);
        EXPECT_FLOAT_EQ(step.dt, c.dt) << c.name;
        EXPECT_EQ(step.restart, c.restart) << c.name;
    }
}

} // namespace
} // namespace vyx
