// The main program's variants: each frame draws with the one that compiles
// out the motion reveal and the volume lighting when its settings have them
// off, and with every feature when they are on.

#include "effects/orvane/Qiro_Orvane.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VariantCase {
    float motionMode, motion, volume;
    bool revealCompiled, volumeCompiled;
};

TEST(MainVariantsTest, EachFrameDrawsWithOnlyTheFeaturesItsSettingsUse)
{
    Qiro_Orvane effect;
    ASSERT_EQ(effect.FragmentVariantCount(), 4);
    ffglqs::ParameterRegistry& params = effect.Parameters();
    const VariantCase cases[] = {
        {0.0f, 1.0f, 0.0f, false, false},   // the defaults
        {1.0f, 1.0f, 0.0f, true, false},    // Motion mode
        {1.0f, 0.0f, 0.0f, false, false},   // Motion mode with no Motion shows no reveal
        {0.0f, 1.0f, 0.5f, false, true},    // Volume_3D
        {0.0f, 1.0f, 0.001f, false, false}, // at the shader's own threshold
        {1.0f, 0.5f, 1.0f, true, true},
    };
    for (const VariantCase& c : cases) {
        params.SetValue(params.IndexOf("Motion_Mode"), c.motionMode);
        params.SetValue(params.IndexOf("Motion"), c.motion);
        params.SetValue(params.IndexOf("Volume_3D"), c.volume);
        const std::string& source = effect.FragmentVariant(effect.ChooseFragmentVariant());
        const std::string where = "Motion_Mode " + std::to_string(c.motionMode) + ", Motion " +
                                  std::to_string(c.motion) + ", Volume_3D " + std::to_string(c.volume);
        EXPECT_NE(source.find(c.revealCompiled ? "#define FX_MOTION_REVEAL 1" : "#define FX_MOTION_REVEAL 0"),
                  std::string::npos)
            << where;
        EXPECT_NE(source.find(c.volumeCompiled ? "#define FX_VOLUME_3D 1" : "#define FX_VOLUME_3D 0"),
                  std::string::npos)
            << where;
    }
    // Variant 0, which the SDK treats as the effect's own text, has both.
    EXPECT_NE(effect.FragmentShader().find("#define FX_MOTION_REVEAL 1"), std::string::npos);
    EXPECT_NE(effect.FragmentShader().find("#define FX_VOLUME_3D 1"), std::string::npos);
}

} // namespace
