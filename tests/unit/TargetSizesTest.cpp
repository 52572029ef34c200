/*
 * Pins the arithmetic that turns viewport and texture sizes into render target sizes, and the
 * clock that counts bars from a beat phase. Most tests are tables of inputs with the exact size
 * expected, covering rounding, minimum sides, pixel budgets and empty inputs. The sizes are
 * checked as whole pixels, so a switch between rounding and truncating shows up. The beat clock
 * test differs in that it carries state from one step to the next.
 */
#include "fx/BeatClock.h"
#include "fx/TargetSizes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vyx {
namespace {

struct FieldCase {
    int width, height, fieldHeight;
};

// The height is 480 * height / width, rounded and at least 16: 640x481 gives 360.75, so 361, while
// 4000x100 gives 12, raised to 16. A zero side counts as 1, which avoids dividing by zero: 0x1000
// gives 480000.
TEST(TargetSizesTest, FieldIs480WideWithTheViewportsAspect)
{
    const FieldCase cases[] = {
        {1920, 1080, 270}, {1080, 1920, 853}, {4000, 100, 16}, {0, 0, 480},
        {1280, 720, 270},  {640, 481, 361},   {1, 0, 480},     {0, 1000, 480000},
        // Far past any texture: saturates instead of overflowing the int.
        {1, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const FieldCase& c : cases) {
        const Size size = FieldSize(c.width, c.height);
        EXPECT_EQ(size.width, 480) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.fieldHeight) << c.width << "x" << c.height;
    }
}

// Converting an out-of-range double to int is undefined in C++, so the limits have to be applied
// before the cast. NaN has no nearest limit and gives 0.
TEST(TargetSizesTest, RoundingSaturatesWhatAnIntCannotHold)
{
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfAway(-1e30), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfAway(std::nan("")), 0);
}

// When present is false the option value is ignored: 3.0 then gives the automatic 0.75 at
// 5120x2880, not 0.5.
struct ScaleCase {
    bool present;
    float option;
    int width, height;
    float scale;
};

// Options 1, 2 and 3 mean 1.0, 0.75 and 0.5, and 0 picks by size. A fractional option goes to the
// nearest, so 2.6 acts as 3; 7 falls back to the automatic rule instead of being clamped to 3.
TEST(TargetSizesTest, RenderScaleOfEachOptionAndTheAutoRule)
{
    const ScaleCase cases[] = {
        {true, 0.0f, 3840, 2160, 1.0f},  {true, 0.0f, 5120, 2880, 0.75f},
        {true, 0.0f, 4096, 2160, 1.0f},  {true, 1.0f, 5120, 2880, 1.0f},
        {true, 2.0f, 1920, 1080, 0.75f}, {true, 3.0f, 1920, 1080, 0.5f},
        {true, 2.6f, 1920, 1080, 0.5f},  {true, 7.0f, 5120, 2880, 0.75f},
        {false, 3.0f, 5120, 2880, 0.75f}, {true, 0.0f, 0, 0, 1.0f},
        {true, 0.0f, 1, 1, 1.0f},
    };
    for (const ScaleCase& c : cases)
        EXPECT_FLOAT_EQ(RenderScale(c.present, c.option, c.width, c.height), c.scale)
            << c.option << " at " << c.width << "x" << c.height;
}

// The unclamped height is rounded but not raised to 16: 3 lines at 0.5 give 1.5, so 2, while the
// size itself says 16.
TEST(TargetSizesTest, RenderSizeIsAtLeast16AndKeepsTheUnclampedHeight)
{
    const RenderSize small = ScaledRenderSize(20, 20, 0.5f);
    EXPECT_EQ(small.size, (Size{16, 16}));
    EXPECT_EQ(small.unclampedHeight, 10);
    const RenderSize half = ScaledRenderSize(1920, 1080, 0.5f);
    EXPECT_EQ(half.size, (Size{960, 540}));
    const RenderSize odd = ScaledRenderSize(1279, 719, 0.75f); // 959.25 x 539.25
    EXPECT_EQ(odd.size, (Size{959, 539}));
    const RenderSize halves = ScaledRenderSize(1001, 3, 0.5f); // 500.5 rounds away from zero
    EXPECT_EQ(halves.size, (Size{501, 16}));
    EXPECT_EQ(halves.unclampedHeight, 2);
}

// At scale 1.0 the hardware size is kept even where it exceeds the render size. Below 1.0 each
// side is limited on its own, so 512x1024 becomes 512x540 and the aspect may change. Neither side
// falls below 1.
TEST(TargetSizesTest, InputStableSizeFollowsTheHardwareSizeUnderTheRenderSize)
{
    EXPECT_EQ(InputStableSize(2048, 1024, 1.0f, {960, 540}), (Size{2048, 1024}));
    EXPECT_EQ(InputStableSize(2048, 1024, 0.5f, {960, 540}), (Size{960, 540}));
    EXPECT_EQ(InputStableSize(512, 1024, 0.5f, {960, 540}), (Size{512, 540}));
    EXPECT_EQ(InputStableSize(0, -4, 1.0f, {16, 16}), (Size{1, 1}));
}

TEST(TargetSizesTest, CappedFractionalSizeStopsAtTheFullHDPixelCount)
{
    // Half of 4096 is 2048, and 2048x2048 is over 2073600 pixels, so both sides shrink to 1440,
    // the square root of that cap.
    EXPECT_EQ(CappedFractionalSize(4096, 4096, 0.5f), (Size{1440, 1440}));
    EXPECT_EQ(CappedFractionalSize(1920, 1080, 0.5f), (Size{960, 540}));
    EXPECT_EQ(CappedFractionalSize(1920, 1080, 1.0f), (Size{1920, 1080}));
    EXPECT_EQ(CappedFractionalSize(10, 10, 0.1f), (Size{8, 8}));
    const Size wide = CappedFractionalSize(7680, 2160, 1.0f);
    EXPECT_LE(static_cast<double>(wide.width) * wide.height, 2073600.0);
    // Whole pixels cannot hold the ratio exactly, hence the tolerance.
    EXPECT_NEAR(static_cast<double>(wide.width) / wide.height, 7680.0 / 2160.0, 0.01);
}

struct MemorySizeCase {
    int width, height;
    double scale, budget;
    Size size;
};

// Scale, round half away, floor each side at 8, then shrink both sides by
// one factor (truncating) until the budget holds: the aspect survives the
// cap, and the floor wins over the budget.
TEST(TargetSizesTest, MemoryTargetSizeKeepsTheAspectUnderTheBudget)
{
    // For 1921x1080 the factor is sqrt(2073600 / 2074680), about 0.99974, giving 1920.5 x 1079.7
    // and, truncated, 1920x1079. For 4000x10 it is 0.32, giving 1280 x 3.2; the floor lifts the
    // height to 8, and 10240 pixels exceed the budget of 4096.
    const MemorySizeCase cases[] = {
        {1920, 1080, 0.5, 2073600.0, {960, 540}},
        {101, 33, 0.5, 1e9, {51, 17}},            // 50.5 and 16.5 round up
        {1920, 1080, 1.0, 2073600.0, {1920, 1080}}, // exactly the budget: kept
        {1921, 1080, 1.0, 2073600.0, {1920, 1079}}, // truncated, not rounded
        {3840, 2160, 1.0, 2073600.0, {1920, 1080}},
        {7680, 2160, 1.0, 2073600.0, {2715, 763}},
        {4096, 4096, 0.5, 2073600.0, {1440, 1440}},
        {10, 10, 0.1, 2073600.0, {8, 8}},
        {4000, 10, 1.0, 4096.0, {1280, 8}}, // the floor, even past the budget
    };
    for (const MemorySizeCase& c : cases) {
        const Size size = MemoryTargetSize(c.width, c.height, c.scale, c.budget);
        EXPECT_EQ(size, c.size) << c.width << "x" << c.height << " at " << c.scale << ": " << size.width
                                << "x" << size.height;
    }
}

struct PreSizeCase {
    const char* name;
    Size render;
    float preScale;
    double budget;
    Size size;
};

// Above 720 lines the scale may not take the height under 720: 1080 at 0.5 would be 540, so it
// becomes 1280x720. The budget comes after that and counts as at least 4096 pixels, so a budget of
// 0 still gives 640x360 a usable 85x48.
TEST(TargetSizesTest, PreTargetKeeps720LinesAndTheFullSizeBelow)
{
    const PreSizeCase cases[] = {
        {"1080_lines_floor_720", {1920, 1080}, 0.5f, 1036800.0, {1280, 720}},
        {"2000_lines_floor_720", {1000, 2000}, 0.25f, 4e6, {360, 720}},
        {"721_lines_floor_720", {1280, 721}, 0.5f, 1036800.0, {1278, 720}},
        {"scale_above_floor", {1920, 1080}, 0.8f, 4e6, {1536, 864}},
        {"2160_lines_budget", {3840, 2160}, 0.5f, 1036800.0, {1357, 763}},
        {"720_lines_full_size", {1280, 720}, 0.5f, 1036800.0, {1280, 720}},
        {"360_lines_full_size", {640, 360}, 0.25f, 1036800.0, {640, 360}},
        {"budget_at_least_4096", {640, 360}, 0.5f, 100.0, {85, 48}},
        {"budget_zero", {640, 360}, 0.5f, 0.0, {85, 48}},
    };
    for (const PreSizeCase& c : cases) {
        const Size size = PreTargetSize(c.render, c.render.height, c.preScale, c.budget);
        EXPECT_EQ(size, c.size) << c.name << ": " << size.width << "x" << size.height;
    }
}

// The two lists pair up by index and must have the same length, as the loop runs over phases and
// reads clocks at the same position.
struct BeatCase {
    std::vector<float> phases;
    std::vector<float> clocks;
};

// A fall from 0.8 to 0.29 is 0.51 and counts a bar, giving 1.29; to 0.31 it is 0.49 and does not.
// A smaller fall therefore moves the clock back.
TEST(BeatClockTest, CountsABarOnlyWhenThePhaseFallsByMoreThanHalf)
{
    const BeatCase cases[] = {
        {{0.9f, 0.95f, 0.02f}, {0.9f, 0.95f, 1.02f}},
        {{0.6f, 0.3f}, {0.6f, 0.3f}},
        {{0.8f, 0.29f}, {0.8f, 1.29f}},
        {{0.8f, 0.31f}, {0.8f, 0.31f}},
        {{0.99f, 0.01f, 0.99f, 0.01f}, {0.99f, 1.01f, 1.99f, 2.01f}},
    };
    for (const BeatCase& c : cases) {
        // AdvanceBeatClock updates both variables on each call, so they start afresh for each row
        // and live across its steps.
        float bars = 0.0f;
        float last = 0.0f;
        for (size_t i = 0; i < c.phases.size(); ++i)
            EXPECT_FLOAT_EQ(AdvanceBeatClock(bars, last, c.phases[i]), c.clocks[i]) << "step " << i;
    }
}

} // namespace
} // namespace vyx
