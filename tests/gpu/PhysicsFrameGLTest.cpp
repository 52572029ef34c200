// The physics pass in the frame driver: its warm-up after every restart of
// the field set, and the frame's time step taken from the host's clock.

#include "fx/FXBase.h"
#include "fx/physics/FlowPass.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/reference/PhysicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using vyx::test::EffectHarness;

namespace {

// A wide, short picture keeps the field small: 480 x 20.
constexpr int kWidth = 96;
constexpr int kHeight = 4;
constexpr double kFrame = 1.0 / 60.0;

class PlainEffect : public FXBase {
public:
    PlainEffect() { SetupEffect("void main() { fragColor = texture( inputTexture, i_uv ); }\n", false, 0, 0); }
    void Set(const char* name, float value) { Parameters().SetValue(Parameters().IndexOf(name), value); }
};

// Premultiplied white subject on the left of a soft vertical edge, eight
// pixels wide, centred `edge` pixels from the left.
std::vector<std::uint8_t> EdgePicture(double edge)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4), 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double mask = std::clamp(0.5 - (x + 0.5 - edge) / 8.0, 0.0, 1.0);
            std::fill_n(&rgba[static_cast<size_t>((y * kWidth + x) * 4)], 4,
                        static_cast<std::uint8_t>(std::lround(255.0 * mask)));
        }
    return rgba;
}

// A target of the physics grid, a quarter of the field's size each way.
std::vector<float> Read(GLuint framebuffer, const FXBase& fx)
{
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(fx);
    const vyx::Size grid = vyx::PhysicsGridSize({view.fieldWidth, view.fieldHeight});
    return EffectHarness::ReadTexture(framebuffer, grid.width, grid.height);
}

// The largest magnitude among the given channels of every texel.
float Largest(const std::vector<float>& texels, std::initializer_list<int> channels)
{
    float largest = 0.0f;
    for (size_t i = 0; i < texels.size(); i += 4)
        for (int c : channels)
            largest = std::max(largest, std::fabs(texels[i + static_cast<size_t>(c)]));
    return largest;
}

class PhysicsFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Create(kWidth, kHeight));
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    }
    void TearDown() override
    {
        effect.DeInitGL();
        harness.Release();
    }

    // One frame with the subject a pixel further right than the last, at
    // the given host time. Without edge smoothing (which a set-up resets)
    // the field follows the input at once, so the motion is fully seen.
    void MovingFrame(double hostTime)
    {
        effect.Set("Edge_Smooth", 0.0f);
        harness.SetInput(EdgePicture(30.0 + frames), kWidth, kHeight);
        ASSERT_EQ(harness.Process(effect, hostTime), FF_SUCCESS);
        ++frames;
    }

    std::vector<float> PhysicsField() const
    {
        return Read(FXBaseInspector::CurrentPhysicsFramebuffer(effect), effect);
    }
    std::vector<float> SpringState() const
    {
        return Read(FXBaseInspector::CurrentSpringFramebuffer(effect), effect);
    }

    PlainEffect effect;
    EffectHarness harness;
    int frames = 0;
};

// Whatever restarts the field set restarts the physics: for two frames the
// physics field and the spring velocity are zero while the spring state
// takes the signal, and the clock starts again, however much host time has
// passed. The subject moves all along, so the third frame has velocity.
struct ResetCase {
    const char* name;
    std::function<void(FXBase&)> reset; // none: the instance's first frames
    int fieldHeight;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class PhysicsResetTest : public PhysicsFrameTest, public testing::WithParamInterface<ResetCase> {};

TEST_P(PhysicsResetTest, TwoFramesOfRestThenMotion)
{
    const ResetCase& c = GetParam();
    double time = 10.0;
    if (c.reset) {
        for (int k = 0; k < 4; ++k)
            MovingFrame(time += kFrame);
        ASSERT_GT(Largest(PhysicsField(), {0}), 0.01f) << "the reset has nothing to clear";
        c.reset(effect);
    }
    time += 0.05; // the clock restarts: this gap is not a step
    for (int frame = 1; frame <= 2; ++frame) {
        MovingFrame(time);
        time += kFrame / 2.0;
        const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
        ASSERT_EQ(view.fieldHeight, c.fieldHeight);
        EXPECT_EQ(view.physicsWarmup, 2 - frame);
        EXPECT_FLOAT_EQ(view.frameDt, frame == 1 ? 1.0f / 60.0f : 1.0f / 120.0f) << "frame " << frame;
        EXPECT_EQ(Largest(PhysicsField(), {0, 1, 2, 3}), 0.0f) << "frame " << frame;
        const std::vector<float> spring = SpringState();
        EXPECT_EQ(Largest(spring, {0, 1}), 0.0f) << "frame " << frame;
        // The grid's signal and soft mask of the field this frame saw, in
        // half float.
        vyx::ref::Picture field(view.fieldWidth, view.fieldHeight);
        const std::vector<float> stable = EffectHarness::ReadTexture(FXBaseInspector::StableFieldFramebuffer(effect),
                                                                     view.fieldWidth, view.fieldHeight);
        for (size_t i = 0; i < field.texels.size(); ++i)
            field.texels[i] = {stable[4 * i], stable[4 * i + 1], stable[4 * i + 2], stable[4 * i + 3]};
        const vyx::Size grid = vyx::PhysicsGridSize({view.fieldWidth, view.fieldHeight});
        const vyx::ref::Picture signal = vyx::ref::FlowGrid(field, grid.width, grid.height);
        ASSERT_GT(Largest(spring, {3}), 0.5f);
        for (size_t i = 0; i < signal.texels.size(); ++i) {
            ASSERT_NEAR(spring[4 * i + 2], signal.texels[i].r, 1e-3f) << "frame " << frame << " texel " << i;
            ASSERT_NEAR(spring[4 * i + 3], signal.texels[i].g, 1e-3f) << "frame " << frame << " texel " << i;
        }
    }
    MovingFrame(time);
    EXPECT_EQ(FXBaseInspector::View(effect).physicsWarmup, 0);
    EXPECT_GT(Largest(PhysicsField(), {0}), 0.01f) << "warm from the third frame";
}

const ResetCase kResetCases[] = {
    {"first_frames", nullptr, 20},
    {"after_an_aspect_change", [](FXBase& fx) { fx.Resize({0, 0, kWidth, 2 * kHeight}); }, 40},
    {"after_a_gl_release_and_set_up",
     [](FXBase& fx) {
         fx.DeInitGL();
         ASSERT_EQ(vyx::SetUpInstance(fx, {0, 0, kWidth, kHeight}), FF_SUCCESS);
     },
     20},
};

INSTANTIATE_TEST_SUITE_P(Restarts, PhysicsResetTest, testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame's time step from consecutive host times: a real step within
// 1/240 .. 1/15 s is taken as it is and clamped beyond; a clock that stands
// still, goes back or is not a number gives 1/60 s.
struct ClockCase {
    const char* name;
    std::vector<double> hostTimes;
    std::vector<double> frameDts;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class PhysicsClockTest : public PhysicsFrameTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(PhysicsClockTest, FrameDtFollowsTheHostClock)
{
    const ClockCase& c = GetParam();
    ASSERT_EQ(c.hostTimes.size(), c.frameDts.size());
    for (size_t k = 0; k < c.hostTimes.size(); ++k) {
        MovingFrame(c.hostTimes[k]);
        EXPECT_NEAR(FXBaseInspector::View(effect).frameDt, c.frameDts[k], 1e-6) << "frame " << k + 1;
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const ClockCase kClockCases[] = {
    {"steps_as_they_come", {5.0, 5.0 + 1.0 / 30.0, 5.0 + 1.0 / 30.0 + 0.02}, {1.0 / 60.0, 1.0 / 30.0, 0.02}},
    {"time_standing_still", {2.0, 2.0, 2.0, 2.0}, {1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0}},
    {"a_long_gap", {0.0, 1.0 / 60.0, 3.0, 3.0 + 1.0 / 60.0}, {1.0 / 60.0, 1.0 / 60.0, 1.0 / 15.0, 1.0 / 60.0}},
    {"a_tiny_step", {1.0, 1.0005}, {1.0 / 60.0, 1.0 / 240.0}},
    {"time_going_back", {4.0, 3.5, 3.5 + 1.0 / 30.0}, {1.0 / 60.0, 1.0 / 60.0, 1.0 / 30.0}},
    // Not a number restarts the clock: the next time has nothing to step from.
    {"time_not_a_number", {1.0, kNaN, 1.0 + 1.0 / 30.0, 1.0 + 2.0 / 30.0},
     {1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0, 1.0 / 30.0}},
};

INSTANTIATE_TEST_SUITE_P(HostTimes, PhysicsClockTest, testing::ValuesIn(kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
