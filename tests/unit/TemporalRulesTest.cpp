// The rules that turn per-1/60 s constants into this frame's values: the
// stabilisers' smallest blend weight, the trails' decay, the reveal's
// threshold, and the frame's time step they all depend on.

#include "fx/passes/MotionPass.h"
#include "fx/passes/StabilisePass.h"
#include "fx/physics/TimeStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vyx {
namespace {

struct RuleCase {
    float value;
    float frameDt;
    float expected;
};

TEST(TemporalRulesTest, StabiliseAminKeepsTheSmoothingPerSecond)
{
    const RuleCase cases[] = {
        {0.8f, 1.0f / 60.0f, 0.28f},
        // 0.72 squared kept over two 1/60 s steps: the same per second.
        {0.8f, 1.0f / 30.0f, 0.4816f},
        {0.8f, 1.0f / 120.0f, 1.0f - std::sqrt(0.72f)},
        {1.0f, 1.0f / 60.0f, 0.1f},
        {0.0f, 1.0f / 60.0f, 1.0f},
        {0.0f, 1.0f / 240.0f, 1.0f},
        {0.0f, 1.0f / 15.0f, 1.0f},
    };
    for (const RuleCase& c : cases)
        EXPECT_NEAR(StabiliseAmin(c.value, c.frameDt), c.expected, 1e-6f)
            << "Edge_Smooth " << c.value << " at " << c.frameDt;
}

TEST(TemporalRulesTest, MotionDecayIsPerSixtiethAndAlwaysFades)
{
    const RuleCase cases[] = {
        {0.92f, 1.0f / 60.0f, 0.92f},
        {0.99f, 1.0f / 30.0f, 0.99f * 0.99f},
        {0.9f, 1.0f / 120.0f, std::sqrt(0.9f)},
        {0.5f, 1.0f / 15.0f, 0.0625f},
        // A trail must never stick, nor grow.
        {1.0f, 1.0f / 60.0f, 0.999f},
        {1.5f, 1.0f / 30.0f, 0.999f * 0.999f},
        {0.0f, 1.0f / 60.0f, 0.0f},
        {-0.2f, 1.0f / 60.0f, 0.0f},
    };
    for (const RuleCase& c : cases)
        EXPECT_NEAR(MotionDecay(c.value, c.frameDt), c.expected, 1e-6f)
            << "Motion_Decay " << c.value << " at " << c.frameDt;
}

TEST(TemporalRulesTest, RevealThresholdFallsWithSensitivityAndIsPerSixtieth)
{
    const float sixtieth = 1.0f / 60.0f;
    EXPECT_NEAR(RevealThreshold(0.0f, sixtieth), 0.14f, 1e-7f);
    EXPECT_NEAR(RevealThreshold(0.6f, sixtieth), 0.074f, 1e-7f);
    EXPECT_NEAR(RevealThreshold(1.0f, sixtieth), 0.03f, 1e-7f);
    // A change between frames is measured per 60th of a second.
    EXPECT_NEAR(RevealThreshold(0.6f, 1.0f / 30.0f), 0.148f, 1e-6f);
    EXPECT_NEAR(RevealThreshold(0.6f, 1.0f / 240.0f), 0.0185f, 1e-6f);
}

constexpr float kStill = 1.0f / 60.0f;

struct StepCase {
    const char* name;
    double last;
    double now;
    float step;
    double recorded;
};

TEST(TemporalRulesTest, AdvanceFrameTimeStepsAndRecordsTheHostTime)
{
    const StepCase cases[] = {
        {"first_frame", -1.0, 12.5, kStill, 12.5},
        {"first_frame_at_time_0", -1.0, 0.0, kStill, 0.0},
        {"from_time_0", 0.0, 0.02, 0.02f, 0.02},
        {"standing_still", 12.5, 12.5, kStill, 12.5},
        {"backwards", 12.5, 3.0, kStill, 3.0},
        {"real_step", 12.5, 12.52, 0.02f, 12.52},
        {"thirty_frames_per_second", 100.0, 100.0 + 1.0 / 30.0, 1.0f / 30.0f, 100.0 + 1.0 / 30.0},
        {"clamped_to_1_240", 12.5, 12.501, 1.0f / 240.0f, 12.501},
        {"clamped_to_1_15", 12.5, 14.0, 1.0f / 15.0f, 14.0},
    };
    for (const StepCase& c : cases) {
        double last = c.last;
        EXPECT_NEAR(AdvanceFrameTime(last, c.now), c.step, 1e-6f) << c.name;
        EXPECT_EQ(last, c.recorded) << c.name;
    }
}

// A host time that is no number gives the still step and restarts the
// clock: the next real time is a first frame, never a step from NaN.
TEST(TemporalRulesTest, AdvanceFrameTimeRestartsOnAHostTimeThatIsNoNumber)
{
    const double noNumbers[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (const double now : noNumbers) {
        double last = 12.5;
        EXPECT_FLOAT_EQ(AdvanceFrameTime(last, now), kStill) << now;
        EXPECT_EQ(last, -1.0) << now;
        EXPECT_FLOAT_EQ(AdvanceFrameTime(last, 12.52), kStill) << "after " << now;
        EXPECT_FLOAT_EQ(AdvanceFrameTime(last, 12.54), 0.02f) << "after " << now;
    }
}

// One call of the rule: the clock as the last step left it, the count of
// redraws so far, and the call's time.
struct PatternCase {
    const char* name;
    double last;
    bool advanced;
    int redrawsBefore;
    double now;
    bool steps;
    int redrawsAfter;
};

// Only a call at the time of the last step, from a host whose time has
// advanced before, and only the first few of them, hold the show;
// everything else steps.
TEST(TemporalRulesTest, OnlyTheFirstFewRepeatsOfAnAdvancingHostsTimeHoldTheShow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int handful = kRedrawsPerHostTime;
    const PatternCase cases[] = {
        {"first_repeat", 2.0, true, 0, 2.0, false, 1},
        {"last_repeat_within_the_handful", 2.0, true, handful - 1, 2.0, false, handful},
        {"past_the_handful_the_clock_has_stopped", 2.0, true, handful, 2.0, true, handful},
        {"next_time", 2.0, true, 0, 2.0 + 1.0 / 60.0, true, 0},
        {"next_time_after_a_stop", 2.0, true, handful, 2.0 + 1.0 / 60.0, true, 0},
        {"never_advanced", 2.0, false, 0, 2.0, true, 0},
        {"first_call", -1.0, true, 0, 2.0, true, 0},
        {"after_a_restart_at_the_same_time", -1.0, true, 2, -1.0, true, 0},
        {"back_in_time", 2.0, true, 1, 1.0, true, 0},
        {"no_number", 2.0, true, 1, nan, true, 0},
    };
    for (const PatternCase& c : cases) {
        int redraws = c.redrawsBefore;
        EXPECT_EQ(StepsTheShow(c.last, c.advanced, redraws, c.now), c.steps) << c.name;
        EXPECT_EQ(redraws, c.redrawsAfter) << c.name;
    }
    EXPECT_TRUE(HostTimeAdvances(2.0, 2.01));
    EXPECT_FALSE(HostTimeAdvances(2.0, 2.0));
    EXPECT_FALSE(HostTimeAdvances(2.0, 1.0));
    EXPECT_FALSE(HostTimeAdvances(-1.0, 5.0)) << "nothing to advance from";
}

// A frame's step in 60ths: exactly one for a 60 fps host whose steps round
// a hair either way (so 60 fps draws what one-60th rules always drew), and
// the plain ratio everywhere else.
TEST(TemporalRulesTest, SixtiethsAreExactlyOneAtSixtyFramesASecond)
{
    EXPECT_EQ(Sixtieths(1.0f / 60.0f), 1.0f);
    EXPECT_EQ(Sixtieths(static_cast<float>(11.0 / 60.0 - 10.0 / 60.0)), 1.0f);
    EXPECT_EQ(Sixtieths(std::nextafter(1.0f / 60.0f, 1.0f)), 1.0f);
    EXPECT_EQ(Sixtieths(std::nextafter(1.0f / 60.0f, 0.0f)), 1.0f);
    EXPECT_NEAR(Sixtieths(1.0f / 59.94f), 1.001f, 1e-5f) << "a 59.94 Hz host is not a 60 Hz one";
    EXPECT_NEAR(Sixtieths(1.0f / 30.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(Sixtieths(1.0f / 240.0f), 0.25f, 1e-6f);
}

} // namespace
} // namespace vyx
