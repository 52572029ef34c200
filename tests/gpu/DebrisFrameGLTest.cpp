// The debris route through the frame driver: when it is taken, where the
// main pass draws, that the debris render fills the viewport in place of
// the blit, that switching debris off freezes the pieces, and that a new GL
// context starts an empty scene.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/FXBase.h"
#include "fx/physics/DebrisRenderPass.h"
#include "host/TestSubject.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using vyx::test::EffectHarness;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Shows the resolution the main pass was given, opaque everywhere: a still
// picture with no outline, so no piece is ever born.
class ResolutionEffect : public FXBase {
public:
    ResolutionEffect()
    {
        SetupEffect("void main() { fragColor = vec4( resolution / 256.0, 0.0, 1.0 ); }\n", false, 7, 0);
    }
    void Set(const char* name, float value) { Parameters().SetValue(Parameters().IndexOf(name), value); }
};

class DebrisFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Create(kWidth, kHeight));
        harness.SetInput(std::vector<std::uint8_t>(kWidth * kHeight * 4, 255), kWidth, kHeight, 8);
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    }
    void TearDown() override
    {
        effect.DeInitGL();
        harness.Release();
    }

    void Frame()
    {
        ASSERT_EQ(harness.Process(effect, time), FF_SUCCESS);
        time += 1.0 / 60.0;
    }

    // S0 of the current state: the pieces' positions and velocities.
    std::vector<float> CurrentPositions() const
    {
        const std::vector<const ffglqs::RenderTarget*> targets = FXBaseInspector::DebrisTargets(effect);
        const int index = FXBaseInspector::View(effect).debrisIndex;
        return EffectHarness::ReadTexture(targets[static_cast<size_t>(1 + index * 5)]->Framebuffer(), 96, 1);
    }

    ResolutionEffect effect;
    EffectHarness harness;
    double time = 0.0;
};

struct RouteCase {
    const char* name;
    float material; // option index: 0 "None", 1 "Auto", 2.. rows
    float debris;
    bool taken;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class DebrisRouteTest : public DebrisFrameTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(DebrisRouteTest, IsTakenWithAMaterialAndSomeDebris)
{
    effect.Set("Material", GetParam().material);
    effect.Set("Debris", GetParam().debris);
    Frame();
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
    EXPECT_EQ(view.debrisFrame, GetParam().taken ? 1u : 0u);
    EXPECT_EQ(view.captureWidth != 0, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebrisRouteTest,
    testing::Values(RouteCase{"none", 0, 1, false}, RouteCase{"no_debris", 1, 0, false},
                    RouteCase{"debris_at_its_threshold", 1, 0.001f, false}, RouteCase{"auto", 1, 0.35f, true},
                    RouteCase{"digital", 11, 1, true}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// At 50 % with debris on, the main pass draws into a half-size capture
// target and the debris render stretches it over the whole viewport: no
// blit, no scaled target.
TEST_F(DebrisFrameTest, AReducedScaleIsUpscaledByTheDebrisRender)
{
    effect.Set("Render_Scale", 3.0f);
    effect.Set("Material", 1.0f);
    effect.Set("Debris", 1.0f);
    Frame();
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
    EXPECT_EQ(view.captureWidth, kWidth / 2);
    EXPECT_EQ(view.captureHeight, kHeight / 2);
    EXPECT_EQ(view.scaledTexture, 0u) << "the blit's target is never made";
    const std::vector<std::uint8_t> out = harness.ReadOutput();
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_NEAR(out[i], 32 * 255.0 / 256.0, 1.0) << "pixel " << i / 4;
        ASSERT_NEAR(out[i + 1], 16 * 255.0 / 256.0, 1.0) << "pixel " << i / 4;
        ASSERT_EQ(out[i + 3], 255) << "pixel " << i / 4;
    }
}

// The pieces hold no more detail than the effect they break off from: their
// colour layers have the render size, so a reduced render scale costs them
// memory in proportion, for every set that has layers (the pieces drawn
// straight into the output have none).
TEST_F(DebrisFrameTest, TheLayersHaveTheRenderSize)
{
    struct Case {
        const char* name;
        float renderScale; // Render_Scale option index
        float material;    // Material option index
        int width, height;
    };
    const Case cases[] = {
        {"full, sparks", 1.0f, 9.0f, kWidth, kHeight},          {"75 %, sparks", 2.0f, 9.0f, 48, 24},
        {"50 %, sparks", 3.0f, 9.0f, kWidth / 2, kHeight / 2}, {"50 %, gas fire", 3.0f, 7.0f, kWidth / 2, kHeight / 2},
        {"full again, water", 1.0f, 5.0f, kWidth, kHeight},
    };
    effect.Set("Debris", 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effect.Set("Render_Scale", c.renderScale);
        effect.Set("Material", c.material);
        Frame();
        const vyx::test::FXBaseFamilyTextures textures = FXBaseInspector::FamilyTextures(effect);
        ASSERT_NE(textures.layer, 0u);
        EXPECT_EQ(textures.layerWidth, c.width);
        EXPECT_EQ(textures.layerHeight, c.height);
    }
}

// With no piece alive the debris route hands the host exactly the effect.
TEST_F(DebrisFrameTest, WithoutLivingPiecesTheOutputIsTheEffect)
{
    Frame();
    const std::vector<std::uint8_t> direct = harness.ReadOutput();
    effect.Set("Material", 1.0f);
    effect.Set("Debris", 1.0f);
    Frame();
    EXPECT_EQ(FXBaseInspector::View(effect).debrisFrame, 1u);
    EXPECT_EQ(harness.ReadOutput(), direct);
}

// Switching debris off freezes the pieces where they are; switching it on
// continues from that state; a new GL context starts an empty scene.
TEST_F(DebrisFrameTest, OffFreezesTheSceneAndANewContextEmptiesIt)
{
    effect.Set("Material", 1.0f);
    effect.Set("Debris", 1.0f);
    Frame();
    // A piece in flight, planted in the current state.
    {
        const std::vector<const ffglqs::RenderTarget*> targets = FXBaseInspector::DebrisTargets(effect);
        const int index = FXBaseInspector::View(effect).debrisIndex;
        for (int s = 0; s < 4; ++s) {
            const float texel[4][4] = {{0.5f, 0.5f, 0.3f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f},
                                       {0.01f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
            vyxgl::glBindTexture(GL_TEXTURE_2D, targets[static_cast<size_t>(1 + index * 5 + s)]->Texture());
            vyxgl::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel[s]);
        }
        vyxgl::glBindTexture(GL_TEXTURE_2D, 0);
    }
    const std::vector<float> planted = CurrentPositions();

    effect.Set("Material", 0.0f);
    Frame();
    Frame();
    EXPECT_EQ(FXBaseInspector::View(effect).debrisFrame, 1u);
    EXPECT_EQ(CurrentPositions(), planted) << "off: frozen";

    effect.Set("Material", 1.0f);
    Frame();
    EXPECT_EQ(FXBaseInspector::View(effect).debrisFrame, 2u);
    EXPECT_NEAR(CurrentPositions()[0], 0.5f + 0.3f / 60.0f, 1e-3f) << "on again: it flies on";

    effect.DeInitGL();
    ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    effect.Set("Material", 1.0f);
    effect.Set("Debris", 1.0f);
    Frame();
    const std::vector<float> fresh = CurrentPositions();
    for (float value : fresh)
        ASSERT_EQ(value, 0.0f) << "a new context starts with every piece dead";
}

// When the sprites' layers cannot be made (the driver is out of memory),
// the pieces still show, just as with them: the one-pass form draws the
// same picture without layers.
TEST(DebrisFallbackTest, WithoutItsLayersThePiecesStillShow)
{
    constexpr int kW = 320;
    constexpr int kH = 180;
    setenv("VYX_CLOCK_STEP", "0.0333333333", 1); // both instances' clocks agree
    auto render = [](float material, bool refuseTiles) {
        static bool refusing = false;
        refusing = refuseTiles;
        ffglqs::RenderTarget::SetCreationVeto([](int width, int height, GLenum format) {
            return refusing && format == GL_R16F && width == kW && height == vyx::DebrisShadowRows(kH);
        });
        EffectHarness harness;
        Qiro_Orvane effect;
        EXPECT_TRUE(harness.Create(kW, kH));
        EXPECT_EQ(vyx::SetUpInstance(effect, {0, 0, kW, kH}), FF_SUCCESS);
        ffglqs::ParameterRegistry& params = effect.Parameters();
        params.SetValue(params.IndexOf("Material"), material);
        params.SetValue(params.IndexOf("Debris"), 1.0f);
        for (int frame = 0; frame < 12; ++frame) {
            const vyx::host::Image input = vyx::host::RenderTestSubject(frame, kW, kH, 30.0);
            harness.SetInput(input.rgba, kW, kH);
            EXPECT_EQ(harness.Process(effect, frame / 30.0), FF_SUCCESS);
        }
        std::vector<std::uint8_t> out = harness.ReadOutput();
        effect.DeInitGL();
        harness.Release();
        ffglqs::RenderTarget::SetCreationVeto(nullptr);
        return out;
    };
    const std::vector<std::uint8_t> alone = render(0.0f, false);
    const std::vector<std::uint8_t> layered = render(1.0f, false);
    EXPECT_NE(layered, alone) << "the frame shows pieces";
    // Both compose the same pieces in the same order; the layers keep their
    // sums in half float, which may move a colour by one 8-bit step.
    const std::vector<std::uint8_t> onePass = render(1.0f, true);
    int largest = 0;
    for (size_t i = 0; i < layered.size(); ++i)
        largest = std::max(largest, std::abs(int(layered[i]) - int(onePass[i])));
    EXPECT_LE(largest, 1);
    EXPECT_EQ(vyxgl::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    unsetenv("VYX_CLOCK_STEP");
}

} // namespace
