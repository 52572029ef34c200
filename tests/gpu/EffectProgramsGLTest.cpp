// Every program an effect can produce compiles and links: each combination
// of the shader switches, the pre and state variants, and the Orvane effect.

#include "effects/orvane/Qiro_Orvane.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/support/TestEffects.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A small 16:9 size is enough, since these tests set effects up and draw no frame.
const FFGLViewportStruct kViewport = {0, 0, 32, 18};

std::string DefineLine(const char* name, bool on)
{
    // A switch that is off is still defined, as 0: FX_BRAND off gives "#define FX_BRAND 0" and a
    // newline.
    return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
}

class SwitchComboTest : public testing::TestWithParam<vyx::test::SwitchCombo> {};

TEST_P(SwitchComboTest, CompilesAndLinksWithItsDefines)
{
    const vyx::test::SwitchCombo combo = GetParam();
    vyx::test::SwitchEffect effect(combo);
    const std::string& source = effect.FragmentShader();
    const std::string defines = DefineLine("FX_GENERIC_INERTIA", combo.genericInertia) +
                                DefineLine("FX_MAKE_3D", combo.make3D) +
                                DefineLine("FX_MOTION_REVEAL", combo.motionReveal) +
                                DefineLine("FX_BRAND", combo.brand);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the four lines must open the source, in this order, with nothing before them.
    EXPECT_EQ(source.rfind(defines, 0), 0u);
    EXPECT_EQ(effect.Parameters().Contains("Studio_3D"), combo.make3D);
    EXPECT_EQ(effect.Parameters().Contains("Motion_Mode"), combo.motionReveal);

    // The capture wraps the set-up alone and ends before the check, so that a failure can print
    // the shader log with it.
    testing::internal::CaptureStderr();
    const FFResult result = vyx::SetUpInstance(effect, kViewport);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FF_SUCCESS) << log;
    effect.DeInitGL();
}

// The names must be unique across combinations and made of characters gtest accepts in a test
// name.
INSTANTIATE_TEST_SUITE_P(Combos, SwitchComboTest, testing::ValuesIn(vyx::test::AllSwitchCombos()),
                         [](const auto& info) { return info.param.Name(); });

TEST(EffectProgramsGLTest, PreAndStateVariantsCompileWhenSwitchedOn)
{
    vyx::test::SwitchEffect effect({true, false, true, false}, true, true);
    // Unlike the prefix test above, the define may stand anywhere in the source.
    EXPECT_NE(effect.PreSource().find("#define FX_PRE 1\n"), std::string::npos);
    EXPECT_NE(effect.StateSource().find("#define FX_STATE 1\n"), std::string::npos);
    // A failed set-up ends the test here, as the readiness checks below would only repeat the
    // failure.
    ASSERT_EQ(vyx::SetUpInstance(effect, kViewport), FF_SUCCESS);
    EXPECT_TRUE(effect.PreProgramReady());
    EXPECT_TRUE(effect.StateProgramReady());
    effect.DeInitGL();
    // Both programs have to report not ready after DeInitGL, though they were ready just before
    // it.
    EXPECT_FALSE(effect.PreProgramReady());
    EXPECT_FALSE(effect.StateProgramReady());
}

TEST(EffectProgramsGLTest, AVariantThatDoesNotCompileFailsTheSetUp)
{
    // fxPre is missing from this body, so only the pre variant fails.
    struct NoPreEffect : FXBase {
        NoPreEffect()
        {
            EnablePre();
            SetupEffect("void main() { fragColor = vec4( 0.0 ); }\n", false, 0, 0);
        }
    } effect;
    testing::internal::CaptureStderr();
    EXPECT_EQ(vyx::SetUpInstance(effect, kViewport), FF_FAIL);
    // The message shows that the failure came from compiling a fragment shader, not from some
    // other step of the set-up.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fragment Shader error:"), std::string::npos);
    EXPECT_FALSE(effect.PreProgramReady());
}

TEST(EffectProgramsGLTest, TheOrvaneEffectCompilesWithoutVariants)
{
    Qiro_Orvane orvane;
    // Empty sources mean that no variant was asked for; the set-up must then succeed without
    // building one, which is why the pre program is still not ready at the end.
    EXPECT_TRUE(orvane.PreSource().empty());
    EXPECT_TRUE(orvane.StateSource().empty());
    testing::internal::CaptureStderr();
    const FFResult result = vyx::SetUpInstance(orvane, kViewport);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FF_SUCCESS) << log;
    EXPECT_FALSE(orvane.PreProgramReady());
    orvane.DeInitGL();
}

} // namespace
