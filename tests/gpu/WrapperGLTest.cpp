// The generic main wrapper in a real assembled main shader: the body riding the inertia
// displacement, and the motion reveal, around tiny test bodies.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec2;
using ref::Vec4;

constexpr int kInputUnit = 0;
constexpr int kPhysFieldUnit = 5;
constexpr int kRevealUnit = 6;
constexpr int kInertiaFieldUnit = 7;

// The body reports the coordinate it was handed, which the assembly redirects to fxUV.
constexpr const char* kCoordinateBody = "void main() { fragColor = vec4( i_uv, 0.0, 1.0 ); }\n";

// Positions are sums of a few products of small values: a handful of float steps.
constexpr float kTolerance = 1e-6f;

// Where the wrapper should hand the body the picture at uv: shifted against the low-passed
// displacement read at the pixel, in texture coordinates.
Vec2 ExpectedFxUV(Vec2 uv, Vec2 maxUV, float inertia, Vec2 displacement)
{
    const Vec2 shift = ref::InertiaShift(displacement) * inertia;
    return uv * maxUV - shift * maxUV;
}

struct InertiaCase {
    const char* what;
    float inertia;
    Vec2 displacement;
    Vec2 maxUV;
};

TEST(WrapperGLTest, InertiaShiftsTheBodyByTheLimitedDisplacementOutsideTheDeadZone)
{
    const InertiaCase cases[] = {
        {"Inertia 0", 0.0f, {0.01f, 0.005f}, {1.0f, 1.0f}},
        {"inside the dead zone", 1.0f, {0.001f, 0.001f}, {1.0f, 1.0f}},
        {"at the dead zone's edge", 1.0f, {0.0015f, 0.0f}, {1.0f, 1.0f}},
        {"on the dead zone's ramp", 1.0f, {0.003f, -0.002f}, {1.0f, 1.0f}},
        {"plain displacement", 1.0f, {0.01f, 0.01f}, {1.0f, 1.0f}},
        {"beyond the limit", 1.0f, {0.05f, 0.0f}, {1.0f, 1.0f}},
        {"beyond the limit, doubled", 2.0f, {0.0f, -0.03f}, {1.0f, 1.0f}},
        {"a partly filled input texture", 1.0f, {0.01f, 0.01f}, {0.5f, 0.75f}},
    };
    for (const InertiaCase& c : cases) {
        ProbeRun run;
        run.width = 4;
        run.height = 4;
        run.fragmentSource = ProbeEffectSource(kCoordinateBody);
        run.floats = {{"Inertia", c.inertia}, {"Motion_Mode", 0.0f}};
        run.vec2s["maxUV"] = c.maxUV;
        // The raw springs say something else: the wrapper must not read them.
        run.textures["physField"] = SolidTexture(kPhysFieldUnit, {0.0f, 0.0f, -0.05f, 0.04f}, 8, 8);
        run.textures["inertiaField"] =
            SolidTexture(kInertiaFieldUnit, {c.displacement.x, c.displacement.y, 0.0f, 0.0f}, 8, 8);
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;

        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const Vec2 uv{(static_cast<float>(x) + 0.5f) / 4.0f, (static_cast<float>(y) + 0.5f) / 4.0f};
                const Vec2 expected = ExpectedFxUV(uv, c.maxUV, c.inertia, c.displacement);
                EXPECT_TRUE(Near(result.At(x, y), {expected.x, expected.y, 0.0f, 1.0f}, kTolerance))
                    << c.what << ", pixel " << x << ", " << y;
            }
        }
    }
    // What the table relies on, in numbers.
    EXPECT_NEAR(ref::length(ref::InertiaShift({0.0015f, 0.0f})), 0.0f, 1e-9f);
    EXPECT_NEAR(ref::InertiaShift({0.05f, 0.0f}).x, 0.02f, 1e-7f);
}

// A displacement that varies over the picture: the wrapper reads it once, at the pixel, with
// linear filtering, so the shift follows the slope exactly.
Vec4 SlopedDisplacement(Vec2 uv) { return {0.06f * uv.x - 0.02f, -0.03f * uv.y + 0.012f, 0.0f, 0.0f}; }

TEST(WrapperGLTest, InertiaReadsTheLowPassedDisplacementAtThePixel)
{
    const Vec2 resolution{16.0f, 8.0f};
    ProbeRun run;
    run.width = 16;
    run.height = 8;
    run.fragmentSource = ProbeEffectSource(kCoordinateBody);
    run.floats = {{"Inertia", 1.0f}, {"Motion_Mode", 0.0f}};
    run.textures["physField"] = SolidTexture(kPhysFieldUnit, {});
    run.textures["inertiaField"] = FunctionTexture(kInertiaFieldUnit, 64, 32, SlopedDisplacement);
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    // Pixels between the field's outer texel centres, where filtering is exactly linear.
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 15; ++x) {
            const Vec2 uv{(static_cast<float>(x) + 0.5f) / resolution.x, (static_cast<float>(y) + 0.5f) / resolution.y};
            const Vec4 d = SlopedDisplacement(uv);
            const Vec2 expected = ExpectedFxUV(uv, {1.0f, 1.0f}, 1.0f, {d.x, d.y});
            EXPECT_TRUE(Near(result.At(x, y), {expected.x, expected.y, 0.0f, 1.0f}, 1e-5f)) << "pixel " << x << ", " << y;
        }
    }
}

struct RevealSetting {
    float motionMode;
    float motion;
};

TEST(WrapperGLTest, MotionRevealShowsTheInputWhereNothingMoves)
{
    const Vec4 effect{0.1f, 0.8f, 0.2f, 1.0f};
    const float reveal[] = {0.0f, 0.02f, 0.1f, 0.26f, 0.5f, 0.9f};
    const int count = static_cast<int>(std::size(reveal));
    const RevealSetting settings[] = {{1.0f, 0.001f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {0.0f, 1.0f}, {0.6f, 0.3f}};

    std::vector<Vec4> inputTexels;
    std::vector<Vec4> revealTexels;
    for (int i = 0; i < count; ++i) {
        inputTexels.push_back({0.05f * static_cast<float>(i), 0.25f, 0.125f, 0.5f});
        revealTexels.push_back({reveal[i], 0.0f, 0.0f, 1.0f});
    }
    for (const RevealSetting& s : settings) {
        ProbeRun run;
        run.width = count;
        run.fragmentSource = ProbeEffectSource("void main() { fragColor = vec4( 0.1, 0.8, 0.2, 1.0 ); }\n");
        run.floats = {{"Motion_Mode", s.motionMode}, {"Motion", s.motion}};
        run.textures["physField"] = SolidTexture(kPhysFieldUnit, {});
        run.textures["inertiaField"] = SolidTexture(kInertiaFieldUnit, {});
        run.textures["inputTexture"] = SolidTexture(kInputUnit, {}, count, 1);
        run.textures["inputTexture"].texels = inputTexels;
        run.textures["inputTexture"].filter = GL_NEAREST;
        run.textures["revealField"] = SolidTexture(kRevealUnit, {}, count, 1);
        run.textures["revealField"].texels = revealTexels;
        run.textures["revealField"].filter = GL_NEAREST;
        // The brand switch is 0 here, so a logo set up to cover the whole picture (its sampler
        // left on the input's unit) must change nothing.
        run.vec4s = {{"brandLogoInfo", {1.0f, 1.0f, 6.0f, 1.0f}}, {"brandLogoPos", {0.0f, 0.0f, 20.0f, 1.0f}}};
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;

        for (int i = 0; i < count; ++i) {
            const Vec4 expected = ref::MotionReveal(inputTexels[i], effect, reveal[i], s.motionMode, s.motion);
            EXPECT_TRUE(Near(result.At(i), expected, kTolerance))
                << "Motion_Mode " << s.motionMode << ", Motion " << s.motion << ", reveal " << reveal[i];
        }
        if (s.motionMode > 0.5f && s.motion == 1.0f) {
            EXPECT_TRUE(Same(result.At(0), inputTexels[0])) << "a still pixel is exactly the input";
            EXPECT_TRUE(Same(result.At(1), inputTexels[1])) << "a still pixel is exactly the input";
        }
        if (s.motion <= 0.001f || s.motionMode <= 0.5f) {
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(Same(result.At(i), effect)) << "no reveal: the effect everywhere, reveal " << reveal[i];
        }
    }
}

}  // namespace
}  // namespace vyx::test
