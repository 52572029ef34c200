// The frame driver's "stab" section and the stabilised mask field in place:
// when the input stabilisation runs, how it restarts, what the later passes
// read, and the motion history's warm-up, on tiny uniform inputs whose
// values can be worked out by hand.

#include "fx/FXBase.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using vyx::test::EffectHarness;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr double kFrame = 1.0 / 60.0;

// An effect whose output is one chosen input of the main pass at the pixel.
class ProbeEffect : public FXBase {
public:
    explicit ProbeEffect(const std::string& body) { SetupEffect(body, false, 0, 0); }
    void Set(const char* name, float value) { Parameters().SetValue(Parameters().IndexOf(name), value); }
};

// The working input as the look reads it.
const char* const kShowInput = "void main() { fragColor = srcPM( i_uv / maxUV ); }\n";
const char* const kShowFieldLuma =
    "void main() { fragColor = vec4( vec3( field( i_uv / maxUV ).a ), 1.0 ); }\n";

std::vector<std::uint8_t> Uniform(std::uint8_t grey, std::uint8_t alpha)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4));
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = rgba[i + 1] = rgba[i + 2] = grey;
        rgba[i + 3] = alpha;
    }
    return rgba;
}

class StabSectionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(harness.Create(kWidth, kHeight)); }
    void TearDown() override
    {
        if (effect)
            effect->DeInitGL();
        harness.Release();
    }

    void Start(const char* body)
    {
        effect = std::make_unique<ProbeEffect>(body);
        ASSERT_EQ(vyx::SetUpInstance(*effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    }

    // One frame at 60 frames per second of a uniform opaque-or-not input;
    // returns the centre pixel of the output.
    std::vector<std::uint8_t> Frame(std::uint8_t grey, std::uint8_t alpha, int pad = 0)
    {
        harness.SetInput(Uniform(grey, alpha), kWidth, kHeight, pad);
        EXPECT_EQ(harness.Process(*effect, kFrame * frames++), FF_SUCCESS);
        const std::vector<std::uint8_t> out = harness.ReadOutput();
        const size_t centre = static_cast<size_t>(((kHeight / 2) * kWidth + kWidth / 2) * 4);
        return {out.begin() + static_cast<long>(centre), out.begin() + static_cast<long>(centre) + 4};
    }

    EffectHarness harness;
    std::unique_ptr<ProbeEffect> effect;
    int frames = 0;
};

struct SwitchCase {
    const char* name;
    float scope; // 0 "Full Frame", 1 "Person"
    float edgeSmooth;
    float motionMode;
    float motion;
    bool stabilises;
    bool reveals;
    // Alpha after the input steps from 100 to 110 on the third frame: the
    // stabiliser moves by amin 0.28 at Edge_Smooth 0.8 and 60 frames per
    // second, by amin 1 at Edge_Smooth 0, and not at all when it is off.
    int alphaAfterStep;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class StabSwitchTest : public StabSectionTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(StabSwitchTest, RunsWhenThePersonIsSmoothedOrTheRevealNeedsIt)
{
    const SwitchCase& c = GetParam();
    Start(kShowInput);
    effect->Set("Scope", c.scope);
    effect->Set("Edge_Smooth", c.edgeSmooth);
    effect->Set("Motion_Mode", c.motionMode);
    effect->Set("Motion", c.motion);
    Frame(255, 100);
    Frame(255, 100);
    const std::vector<std::uint8_t> out = Frame(255, 110);
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(*effect);
    EXPECT_EQ(view.stabilising, c.stabilises);
    EXPECT_EQ(view.revealing, c.reveals);
    EXPECT_EQ(view.inputStableWidth != 0, c.stabilises);
    // The reveal shows the input where nothing moves; a uniform picture has
    // no 3x3 region of change, so the probe's output is the working input.
    EXPECT_NEAR(out[3], c.alphaAfterStep, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StabSwitchTest,
    testing::Values(SwitchCase{"person_smoothed", 1, 0.8f, 0, 1, true, false, 103},
                    SwitchCase{"person_unsmoothed", 1, 0.0f, 0, 1, false, false, 110},
                    SwitchCase{"reveal_forces_it_with_amin_1", 1, 0.0f, 1, 1, true, true, 110},
                    SwitchCase{"full_frame", 0, 0.8f, 0, 1, false, false, 110},
                    SwitchCase{"full_frame_with_reveal", 0, 0.8f, 1, 1, true, true, 103},
                    SwitchCase{"reveal_needs_motion", 1, 0.0f, 1, 0, false, false, 110}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// After every (re)start the first two frames pass the input's alpha
// straight through, which fills both halves of the pair; smoothing starts
// on the third.
TEST_F(StabSectionTest, TwoFramesAfterEachRestartPassTheInputExactly)
{
    Start(kShowInput);
    EXPECT_EQ(Frame(255, 100)[3], 100);
    EXPECT_EQ(Frame(255, 120)[3], 120);
    EXPECT_NEAR(Frame(255, 130)[3], 123, 1) << "120 + 0.28 x 10";

    effect->Set("Edge_Smooth", 0.0f);
    EXPECT_EQ(Frame(255, 60)[3], 60) << "off: the host's input";
    EXPECT_FALSE(FXBaseInspector::View(*effect).stabilising);

    effect->Set("Edge_Smooth", 0.8f);
    EXPECT_EQ(Frame(255, 70)[3], 70);
    EXPECT_EQ(Frame(255, 80)[3], 80);
    EXPECT_NEAR(Frame(255, 90)[3], 83, 1) << "80 + 0.28 x 10";
}

// The stabilised input keeps the host texture's layout: its allocated size,
// limited to the render size below full scale. A new size restarts it.
TEST_F(StabSectionTest, TheStabilisedInputFollowsTheInputTextureAndTheRenderSize)
{
    Start(kShowInput);
    Frame(255, 100, 8);
    vyx::test::FXBaseInspectorView view = FXBaseInspector::View(*effect);
    EXPECT_EQ(view.inputStableWidth, kWidth + 8);
    EXPECT_EQ(view.inputStableHeight, kHeight + 8);
    // Each of the pair holds six bytes a texel (the colour texel in eight
    // bits a channel, the alpha in 16) and a tile's mark in four: twelve
    // bytes a texel and a little, not the sixteen of two 16-bit RGBA frames.
    const long long texels = static_cast<long long>(kWidth + 8) * (kHeight + 8);
    const vyx::TileGrid tiles = vyx::TileGridFor({kWidth + 8, kHeight + 8});
    EXPECT_EQ(effect->TargetMemory().stabilisation, 12 * texels + 2 * 4 * tiles.Count());

    effect->Set("Render_Scale", 3.0f); // 50%
    Frame(255, 100, 8);
    view = FXBaseInspector::View(*effect);
    EXPECT_EQ(view.inputStableWidth, kWidth / 2);
    EXPECT_EQ(view.inputStableHeight, kHeight / 2);
    EXPECT_EQ(view.inputStableWarmup, 1) << "re-created, then one warm-up frame ran";
}

// The main pass reads the stabilised field, not this frame's raw one. With
// the full frame as subject the input stabilisation is off, so only the
// field's own smoothing acts: the luma channel steps by 0.059, below the
// 0.06 threshold, and moves by amin 0.28 of it.
TEST_F(StabSectionTest, TheMainPassSeesTheStabilisedField)
{
    Start(kShowFieldLuma);
    effect->Set("Scope", 0.0f);
    EXPECT_EQ(Frame(100, 255)[0], 100);
    EXPECT_EQ(Frame(100, 255)[0], 100);
    EXPECT_NEAR(Frame(115, 255)[0], 104, 1) << "100 + 0.28 x 15";
    effect->Set("Edge_Smooth", 0.0f);
    EXPECT_NEAR(Frame(130, 255)[0], 130, 1) << "no smoothing: amin 1";
}

// The motion history starts from a cleared field and reports no motion for
// its two warm-up frames, even when the picture changes; after them a
// change shows at once and a still picture lets the trail fade.
TEST_F(StabSectionTest, TheMotionHistoryWarmsUpThenFollowsChanges)
{
    Start(kShowInput);
    effect->Set("Scope", 0.0f); // the working input is the host's
    auto motion = [this] {
        const int height = FXBaseInspector::View(*effect).fieldHeight;
        const std::vector<float> field =
            EffectHarness::ReadTexture(FXBaseInspector::MotionFramebuffer(*effect), 480, height);
        return field[static_cast<size_t>(((height / 2) * 480 + 240) * 4)]; // the centre's history
    };
    Frame(0, 255);
    EXPECT_EQ(motion(), 0.0f);
    Frame(255, 255);
    EXPECT_EQ(motion(), 0.0f) << "second warm-up frame";
    Frame(0, 255);
    EXPECT_FLOAT_EQ(motion(), 1.0f) << "a full luma step is motion";
    Frame(0, 255);
    EXPECT_NEAR(motion(), 0.92f, 1e-3f) << "still: the trail keeps 0.92 at 60 frames per second";
}

} // namespace
