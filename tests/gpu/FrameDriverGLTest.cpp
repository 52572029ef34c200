// The frame driver in-process: output routes, target re-creation, the GL
// release and set-up cycle, the beat clock and the mask settings.

#include "fx/FXBase.h"
#include "sdk/PluginMain.h"
#include "sdk/ScopedBindings.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/reference/MaskFieldReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace vyxgl;
using vyx::test::EffectHarness;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Shows the resolution the main pass was given.
class ResolutionEffect : public FXBase {
public:
    ResolutionEffect()
    {
        SetupEffect("void main() { fragColor = vec4( resolution / 256.0, 0.0, 1.0 ); }\n", false, 0, 0);
    }
    void Set(const char* name, float value) { Parameters().SetValue(Parameters().IndexOf(name), value); }
};

std::vector<std::uint8_t> Opaque(int width, int height)
{
    return std::vector<std::uint8_t>(static_cast<size_t>(width * height * 4), 255);
}

class FrameDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Create(kWidth, kHeight));
        harness.SetInput(Opaque(kWidth, kHeight), kWidth, kHeight, 8);
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    }
    void TearDown() override
    {
        effect.DeInitGL();
        harness.Release();
    }

    ResolutionEffect effect;
    EffectHarness harness;
};

struct RouteCase {
    float renderScale; // option index
    int width, height; // the resolution the main pass sees
    bool scaled;
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << "Render_Scale " << c.renderScale;
}

class RouteTest : public FrameDriverTest, public testing::WithParamInterface<RouteCase> {};

// Full draws straight into the host's framebuffer with the SDK's resolution;
// a reduced scale renders into a smaller target, then the blit fills the
// whole viewport.
TEST_P(RouteTest, MainPassResolutionAndTarget)
{
    effect.Set("Render_Scale", GetParam().renderScale);
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);
    const std::vector<std::uint8_t> out = harness.ReadOutput();
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_NEAR(out[i], GetParam().width * 255.0 / 256.0, 1.0) << "pixel " << i / 4;
        ASSERT_NEAR(out[i + 1], GetParam().height * 255.0 / 256.0, 1.0) << "pixel " << i / 4;
    }
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
    EXPECT_EQ(view.scaledTexture != 0, GetParam().scaled);
    if (GetParam().scaled) {
        EXPECT_EQ(view.scaledWidth, GetParam().width);
        EXPECT_EQ(view.scaledHeight, GetParam().height);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RouteTest,
                         testing::Values(RouteCase{1.0f, 64, 32, false}, RouteCase{0.0f, 64, 32, false},
                                         RouteCase{2.0f, 48, 24, true}, RouteCase{3.0f, 32, 16, true}));

// Fills both slots of the physics field with ones: a mark that survives,
// in the slot the next frame reads and does not write, only as long as the
// field set is not re-created.
void MarkPhysics(const FXBase& fx)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int slot = 0; slot < 2; ++slot) {
        ffglqs::ScopedFBOBinding bind(FXBaseInspector::PhysicsFramebuffer(fx, slot));
        glViewport(0, 0, 480, FXBaseInspector::View(fx).fieldHeight);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// The largest value of the first texel over both slots.
float PhysicsValue(const FXBase& fx)
{
    const int height = FXBaseInspector::View(fx).fieldHeight;
    float value = 0.0f;
    for (int slot = 0; slot < 2; ++slot)
        value = std::max(value, EffectHarness::ReadTexture(FXBaseInspector::PhysicsFramebuffer(fx, slot), 480, height)[0]);
    return value;
}

TEST_F(FrameDriverTest, FieldSetIsRecreatedOnAnAspectChangeOnly)
{
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);
    EXPECT_EQ(FXBaseInspector::View(effect).fieldHeight, 240);
    EXPECT_EQ(PhysicsValue(effect), 0.0f) << "physics starts cleared and warms up with zeros";
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);
    MarkPhysics(effect);

    effect.Resize({0, 0, kWidth * 2, kHeight * 2});
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);
    EXPECT_EQ(FXBaseInspector::View(effect).fieldHeight, 240);
    EXPECT_EQ(FXBaseInspector::View(effect).physicsWarmup, 0);
    EXPECT_EQ(PhysicsValue(effect), 1.0f) << "same aspect: the field set stays";

    MarkPhysics(effect);
    effect.Resize({0, 0, kWidth, kHeight * 3 / 2});
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
    EXPECT_EQ(view.fieldHeight, 360);
    EXPECT_EQ(view.physicsWarmup, 1) << "restarted, then one warm-up frame ran";
    EXPECT_EQ(view.fieldStableWarmup, 1) << "restarted, then one warm-up frame ran";
    EXPECT_EQ(PhysicsValue(effect), 0.0f) << "new aspect: physics restarts from rest";
}

TEST_F(FrameDriverTest, AGLReleaseAndNewSetUpRecreateEveryTarget)
{
    effect.Set("Render_Scale", 3.0f);
    ASSERT_EQ(harness.Process(effect, 0.0, 0.8f), FF_SUCCESS);
    ASSERT_EQ(harness.Process(effect, 0.1, 0.29f), FF_SUCCESS);
    effect.DeInitGL();
    vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
    EXPECT_EQ(view.fieldTexture, 0u);
    EXPECT_EQ(view.scaledTexture, 0u);
    EXPECT_EQ(view.fieldWidth, 0);
    EXPECT_EQ(view.scaledWidth, 0);
    EXPECT_EQ(view.barsElapsed, 1.0f) << "the beat clock survives a GL reset";

    ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    effect.Set("Render_Scale", 3.0f); // the set-up applied the defaults again
    ASSERT_EQ(harness.Process(effect, 0.2, 0.3f), FF_SUCCESS);
    view = FXBaseInspector::View(effect);
    EXPECT_NE(view.fieldTexture, 0u);
    EXPECT_NE(view.scaledTexture, 0u);
    EXPECT_EQ(view.fieldWidth, 480);
    EXPECT_EQ(view.scaledWidth, 32);
    EXPECT_EQ(view.barsElapsed, 1.0f);
}

TEST_F(FrameDriverTest, AFrameWithoutInputFailsBeforeAnyTargetExists)
{
    EXPECT_EQ(harness.ProcessWithoutInput(effect), FF_FAIL);
    EXPECT_EQ(FXBaseInspector::View(effect).fieldTexture, 0u);
}

// The capture target follows the render size; the particle state and the
// atlas are made once, cleared, and kept when only the capture changes.
TEST_F(FrameDriverTest, DebrisTargetsFollowTheirSizeRules)
{
    glViewport(3, 4, kWidth, kHeight); // as a host leaves it
    EXPECT_FALSE(FXBaseInspector::EnsureDebrisTargets(effect, 0, 16));
    EXPECT_FALSE(FXBaseInspector::EnsureDebrisTargets(effect, 16, -1));
    ASSERT_TRUE(FXBaseInspector::EnsureDebrisTargets(effect, 32, 16));
    std::vector<const ffglqs::RenderTarget*> targets = FXBaseInspector::DebrisTargets(effect);
    ASSERT_EQ(targets.size(), 11u);
    EXPECT_EQ(targets[0]->Width(), 32);
    EXPECT_EQ(targets[0]->Format(), static_cast<GLenum>(GL_RGBA8));
    for (size_t i = 1; i < targets.size(); ++i) {
        const bool atlas = i % 5 == 0;
        EXPECT_EQ(targets[i]->Width(), atlas ? 384 : 96) << i;
        EXPECT_EQ(targets[i]->Height(), atlas ? 256 : 1) << i;
        EXPECT_EQ(targets[i]->Format(), static_cast<GLenum>(atlas ? GL_RGBA8 : GL_RGBA32F)) << i;
        const std::vector<float> texels =
            EffectHarness::ReadTexture(targets[i]->Framebuffer(), targets[i]->Width(), targets[i]->Height());
        EXPECT_EQ(*std::max_element(texels.begin(), texels.end()), 0.0f) << "cleared: " << i;
    }
    const GLuint state = targets[1]->Texture();
    ASSERT_TRUE(FXBaseInspector::EnsureDebrisTargets(effect, 64, 32));
    targets = FXBaseInspector::DebrisTargets(effect);
    EXPECT_EQ(targets[0]->Width(), 64);
    EXPECT_EQ(targets[1]->Texture(), state) << "the particle state survives a new capture size";
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, kWidth, kHeight}))
        << "the viewport is restored after clearing";
}

// "Full Frame" overrides the mask source: everything is subject, even a
// transparent input under a luma key.
TEST_F(FrameDriverTest, FullFrameScopeMakesTheWholeFieldSubject)
{
    harness.SetInput(std::vector<std::uint8_t>(kWidth * kHeight * 4, 0), kWidth, kHeight, 8);
    effect.Set("Scope", 0.0f);
    effect.Set("Mask_Source", 1.0f);
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);
    const vyx::test::FXBaseInspectorView view = FXBaseInspector::View(effect);
    const std::vector<float> field =
        EffectHarness::ReadTexture(FXBaseInspector::FieldFramebuffer(effect), 480, view.fieldHeight);
    for (size_t i = 0; i < field.size(); i += 4)
        ASSERT_NEAR(field[i], 1.0f, 1e-3f) << "texel " << i / 4;
}

// A soft-edged disc 260 pixels across in a 640x360 frame, premultiplied
// white: a keyed performer as large as the chrome shows best.
std::vector<std::uint8_t> SoftDisc(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width * height * 4), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
            const double t = std::clamp((r - 120.0) / 20.0, 0.0, 1.0);
            const auto alpha = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - t * t * (3.0 - 2.0 * t))));
            std::fill_n(&rgba[static_cast<size_t>((y * width + x) * 4)], 4, alpha);
        }
    return rgba;
}

// The chrome's normal is the wide blur's gradient over one field texel, so
// near the blur's plateau the field must hold the blur as computed: a store
// in steps of 1/2048 (half float near 1) shows as stair-stepped rings. The
// reference blurs the field's own mask channel on the CPU, so only what the
// targets store is compared.
TEST(FieldPrecisionTest, TheBlursKeepFullPrecisionNearThePlateau)
{
    constexpr int kDiscWidth = 640;
    constexpr int kDiscHeight = 360;
    EffectHarness harness;
    ResolutionEffect effect;
    ASSERT_TRUE(harness.Create(kDiscWidth, kDiscHeight));
    harness.SetInput(SoftDisc(kDiscWidth, kDiscHeight), kDiscWidth, kDiscHeight);
    ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kDiscWidth, kDiscHeight}), FF_SUCCESS);
    ASSERT_EQ(harness.Process(effect), FF_SUCCESS);

    const int height = FXBaseInspector::View(effect).fieldHeight;
    const std::vector<float> field = EffectHarness::ReadTexture(FXBaseInspector::FieldFramebuffer(effect), 480, height);
    vyx::ref::Picture mask(480, height);
    for (size_t i = 0; i < mask.texels.size(); ++i)
        mask.texels[i] = {field[4 * i], 0.0f, 0.0f, 0.0f};
    const vyx::ref::Picture want = vyx::ref::BlurField(mask);

    int plateau = 0;
    for (size_t i = 0; i < want.texels.size(); ++i) {
        if (want.texels[i].b < 0.9f)
            continue;
        ++plateau;
        ASSERT_NEAR(field[4 * i + 1], want.texels[i].g, 1e-5f) << "small blur, texel " << i;
        ASSERT_NEAR(field[4 * i + 2], want.texels[i].b, 1e-5f) << "wide blur, texel " << i;
    }
    EXPECT_GT(plateau, 10000) << "the disc's plateau is large";
    effect.DeInitGL();
    harness.Release();
}

} // namespace
