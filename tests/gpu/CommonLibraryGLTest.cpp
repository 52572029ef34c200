// The common library's input, mask, field, memory, coordinate and output helpers as the driver
// runs them, on small synthetic textures.

#include "fx/TextureUnits.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"
#include "tests/reference/TemporalReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec2;
using ref::Vec3;
using ref::Vec4;

// Values that involve only a few float operations: a handful of rounding steps.
constexpr float kTolerance = 1e-6f;

// Texture units as the frame driver binds them.
constexpr int kInputUnit = vyx::kUnitInput;
constexpr int kInputAlphaUnit = vyx::kUnitInputAlpha;
constexpr int kMaskFieldUnit = vyx::kUnitMaskField;
constexpr int kPreUnit = vyx::kUnitPre;
constexpr int kStateUnit = vyx::kUnitState;
constexpr int kEcho0Unit = vyx::kUnitEcho;

// An input picture one texel high; its texel i is read at uv ((i + 0.5) / count, 0.5).
ProbeTexture InputRow(const std::vector<Vec4>& texels)
{
    // Nearest filtering makes a read at a texel centre return the stored value unmixed, which the
    // exact comparisons rely on. A test that wants blending changes the filter afterwards.
    ProbeTexture texture;
    texture.unit = kInputUnit;
    texture.width = static_cast<int>(texels.size());
    texture.texels = texels;
    texture.filter = GL_NEAREST;
    return texture;
}

// The half puts the point in the middle of a texel, clear of the borders where rounding could pick
// a neighbour: TexelCentre(1, 4) is 1.5 / 4 = 0.375.
float TexelCentre(int i, int count) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(count); }

// One GLSL expression, the values it reads as arg( 0 ), arg( 1 ) and so on, and its result.
// Components left out of the expected value keep Vec4's default, so {1, 0, 0} also says something
// about the fourth channel.
struct ExpressionCase {
    std::string expression;
    std::vector<Vec4> args;
    Vec4 expected;
};

// Cases may take different numbers of arguments; the probe needs the same count for all.
void ExpectExpressions(const std::vector<ExpressionCase>& cases)
{
    // Starts at one, so a case without arguments still gets a slot.
    size_t count = 1;
    for (const ExpressionCase& c : cases)
        count = std::max(count, c.args.size());
    ProbeRun run;
    std::vector<std::string> expressions;
    for (const ExpressionCase& c : cases) {
        expressions.push_back(c.expression);
        run.args.push_back(c.args);
        // Pads the shorter lists with default values. With over() in the list, for example, the
        // one-argument cases get a second slot that their expressions never read.
        run.args.back().resize(count);
    }
    run.fragmentSource = ProbeExpressionSource(expressions);
    const ProbeResult result = RunProbe(run);
    // A failed ASSERT leaves only this helper, not the test that called it. Code placed after a
    // call to the helper would still run.
    ASSERT_TRUE(result.ok) << result.error;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(Near(result.At(static_cast<int>(i)), cases[i].expected, kTolerance)) << cases[i].expression;
}

TEST(CommonLibraryGLTest, SrcRGBIsBlackAtOrBelowTheAlphaThresholdAndSrcPMFollowsMaxUV)
{
    // The picture fills the left half of the texture; the right half must never be read.
    const Vec4 outside{1.0f, 0.0f, 1.0f, 1.0f};
    ProbeRun run;
    // Eight texels, of which the first four are the picture. With maxUV.x at 0.5, picture uv 0.125
    // lands on texture uv 0.0625, the centre of texel 0, so the centres below are counted over
    // four texels and not eight.
    run.textures["inputTexture"] = InputRow({
        {5e-5f, 5e-5f, 5e-5f, 1e-4f},  // at the threshold: black, not (0.5, 0.5, 0.5)
        {1e-4f, 5e-5f, 0.0f, 2e-4f},   // just above it: divided
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.25f, 0.5f, 0.1f, 0.5f},
        outside, outside, outside, outside,
    });
    run.vec2s["maxUV"] = {0.5f, 1.0f};
    // The last point lies left of the picture. It must give the first texel's results: black from
    // srcRGB and the unchanged texel from srcPM.
    run.args = {{{TexelCentre(0, 4), 0.5f}}, {{TexelCentre(1, 4), 0.5f}}, {{TexelCentre(2, 4), 0.5f}},
                {{TexelCentre(3, 4), 0.5f}}, {{-0.3f, 0.5f}}};
    // Row 0 holds srcRGB and row 1 srcPM. Pixel centres have y 0.5 and 1.5, so the shader's test
    // against 1.0 separates them.
    run.height = 2;
    run.fragmentSource = ProbeLibrarySource(R"(
vec4 probe()
{
    vec2 p = arg( 0 ).xy;
    return gl_FragCoord.y < 1.0 ? vec4( srcRGB( p ), 0.0 ) : srcPM( p );
})");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    // Colour divided by alpha where alpha is above the threshold: (0.25, 0.5, 0.1) / 0.5 = (0.5,
    // 1, 0.2). The omitted fourth component matches the 0.0 that the probe writes beside srcRGB.
    const Vec4 straight[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.2f},
                             {0.0f, 0.0f, 0.0f}};
    // srcPM hands back the stored texels without dividing, even at the alpha threshold, so these
    // are compared with Same and not within a tolerance.
    const Vec4 premultiplied[] = {run.textures["inputTexture"].texels[0], run.textures["inputTexture"].texels[1],
                                  {}, run.textures["inputTexture"].texels[3],
                                  // uv below 0 is clamped to the first texel
                                  run.textures["inputTexture"].texels[0]};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Near(result.At(i, 0), straight[i], kTolerance)) << "srcRGB, case " << i;
        EXPECT_TRUE(Same(result.At(i, 1), premultiplied[i])) << "srcPM, case " << i;
    }
}

// The look reads the stabilised input as the passes do (fxWorkingPM): each
// texel's straight colour over its settled alpha, blended as linear
// filtering blends. A bright texel half settled sits next to one that faded
// long ago (its own alpha 0.8, settled 0.05), one with no colour that still
// fades and a faint one; filtering colour and alpha apart would weigh the
// faded texel's colour by its old alpha. Reads past the picture take its
// edge texel.
TEST(CommonLibraryGLTest, SrcPMReadsEachTexelsStraightColourOverItsSettledAlpha)
{
    // Worked example for the first two texels: straight (1, 0.2, 0) over 0.5 gives (0.5, 0.1, 0,
    // 0.5), and straight (0, 0.8, 0.4) over 0.05 gives (0, 0.04, 0.02, 0.05). Halfway between
    // them, at u 0.25, the blend is (0.25, 0.07, 0.01, 0.275).
    const std::vector<Vec4> colour = {
        {1.0f, 0.2f, 0.0f, 1.0f}, {0.0f, 0.64f, 0.32f, 0.8f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.1f, 0.5f}};
    const float settled[] = {0.5f, 0.05f, 0.01f, 0.3f};
    ProbeRun run;
    run.textures["inputTexture"] = InputRow(colour);
    run.textures["inputTexture"].filter = GL_LINEAR;
    // Copied after the filter is set, so both textures share size and filter; only the unit and
    // the texels are then replaced.
    ProbeTexture alpha = run.textures["inputTexture"];
    alpha.unit = kInputAlphaUnit;
    for (size_t i = 0; i < colour.size(); ++i)
        alpha.texels[i] = {0.0f, 0.0f, 0.0f, settled[i]};
    run.textures["inputAlpha"] = alpha;
    // In texels, 0.25 and 0.5 fall midway between two centres, while 0.1875 and 0.6875 lie a
    // quarter of the way from one centre to the next, which shows up swapped weights. The last two
    // are outside the picture.
    const float us[] = {TexelCentre(0, 4), 0.25f, 0.1875f, 0.5f, 0.6875f, TexelCentre(3, 4), -0.4f, 1.3f};
    for (const float u : us)
        run.args.push_back({{u, 0.5f}});
    run.fragmentSource = ProbeLibrarySource("vec4 probe() { return srcPM( arg( 0 ).xy ); }");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    ref::Picture colours(4, 1);
    ref::Picture alphas(4, 1);
    for (int i = 0; i < 4; ++i) {
        colours.At(i, 0) = {colour[i].x, colour[i].y, colour[i].z, colour[i].w};
        alphas.At(i, 0) = {0.0f, 0.0f, 0.0f, settled[i]};
    }
    for (size_t i = 0; i < std::size(us); ++i) {
        // Holding u between the outer centres gives the reference the edge texel alone: -0.4
        // becomes 0.125 and 1.3 becomes 0.875.
        const float u = std::clamp(us[i], TexelCentre(0, 4), TexelCentre(3, 4));
        // One step of 1/65536 is about 1.53e-5, which is why the bound below is 2e-5 and not
        // kTolerance.
        const ref::Rgba want = ref::WorkingSample(colours, alphas, u, 0.5f);
        // The blend's weights are kept in 1/65536 steps of a texel.
        EXPECT_TRUE(Near(result.At(static_cast<int>(i)), {want.r, want.g, want.b, want.a}, 2e-5f)) << "u " << us[i];
    }
}

// The values go unrounded to both the shader and the reference. An option may therefore be
// fractional: 0.6 and 1.4 both select option 1.
struct MaskSetting {
    float scope;
    float maskSource;
    float lumaKey;
};

TEST(CommonLibraryGLTest, MaskAtHonoursScopeAndMaskSource)
{
    const std::vector<Vec4> texels = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f},  // transparent with a (meaningless) bright colour
        {1.0f, 1.0f, 1.0f, 1.0f},
        {0.05f, 0.05f, 0.05f, 1.0f},
        {0.3f, 0.3f, 0.3f, 0.5f},     // straight grey 0.6
        {0.12f, 0.12f, 0.12f, 1.0f},  // exactly at the default key: halfway
    };
    const MaskSetting settings[] = {
        {0.0f, 0.0f, 0.12f},  // full frame: 1 everywhere, transparent pixels included
        {1.0f, 0.0f, 0.12f},  // alpha
        {1.0f, 1.0f, 0.12f},  // luma key
        {1.0f, 0.6f, 0.55f},  // rounds to the luma key
        {1.0f, 1.4f, 0.0f},   // a zero key still ignores transparent pixels
        {1.0f, 2.0f, 0.12f},  // the third option: 1
        {1.0f, 7.0f, 0.12f},  // any other value: alpha
    };
    for (const MaskSetting& s : settings) {
        ProbeRun run;
        run.textures["inputTexture"] = InputRow(texels);
        run.floats = {{"Scope", s.scope}, {"Mask_Source", s.maskSource}, {"Luma_Key", s.lumaKey}};
        for (size_t i = 0; i < texels.size(); ++i)
            run.args.push_back({{TexelCentre(static_cast<int>(i), static_cast<int>(texels.size())), 0.5f}});
        run.fragmentSource = ProbeLibrarySource("vec4 probe() { return vec4( maskAt( arg( 0 ).xy ) ); }");
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;
        for (size_t i = 0; i < texels.size(); ++i) {
            // The probe copies the mask into all four channels, so reading x is enough.
            const float expected = ref::MaskOf(texels[i], s.scope, s.maskSource, s.lumaKey);
            EXPECT_NEAR(result.At(static_cast<int>(i)).x, expected, kTolerance)
                << "Scope " << s.scope << ", Mask_Source " << s.maskSource << ", Luma_Key " << s.lumaKey
                << ", texel " << Show(texels[i]);
        }
    }
    // The loop shows only that shader and reference agree. These fixed values pin the reference
    // itself, so a mistake shared by both cannot pass unnoticed.
    EXPECT_EQ(ref::MaskOf(texels[0], 0.0f, 0.0f, 0.12f), 1.0f);
    EXPECT_EQ(ref::MaskOf(texels[1], 1.0f, 1.0f, 0.12f), 0.0f);
    EXPECT_NEAR(ref::MaskOf(texels[5], 1.0f, 1.0f, 0.12f), 0.5f, 1e-5f);
}

TEST(CommonLibraryGLTest, FieldGradIsTheSlopePerUvUnitOfEachChannel)
{
    // Each channel a different plane; bilinear filtering reproduces a plane exactly, and the
    // taps 1.5 texels either side of a texel centre fall halfway between two centres.
    ProbeRun run;
    run.textures["maskField"] = FunctionTexture(kMaskFieldUnit, 16, 8, [](Vec2 uv) {
        return Vec4{uv.x, 0.5f * uv.y, 0.3f * uv.x + 0.6f * uv.y, 1.0f - uv.x};
    });
    // Both points are far enough inside for every tap to stay within the texture; a tap held at
    // the edge would flatten the slope.
    const Vec2 points[] = {{TexelCentre(5, 16), TexelCentre(3, 8)}, {TexelCentre(10, 16), TexelCentre(4, 8)}};
    for (Vec2 p : points)
        run.args.push_back({{p.x, p.y}});
    run.height = 2;
    run.fragmentSource = ProbeLibrarySource(R"(
vec4 probe()
{
    vec2 p = arg( 0 ).xy;
    if ( gl_FragCoord.y < 1.0 ) return vec4( fieldGrad( p, 0 ), fieldGrad( p, 1 ) );
    return vec4( fieldGrad( p, 2 ), fieldGrad( p, 3 ) );
})");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    for (int i = 0; i < 2; ++i) {
        // Each result packs two gradients. Red is u, so its slope is (1, 0); green is 0.5 v, so
        // its slope is (0, 0.5). The bound is wider than kTolerance because dividing by the small
        // tap distance enlarges rounding errors.
        EXPECT_TRUE(Near(result.At(i, 0), {1.0f, 0.0f, 0.0f, 0.5f}, 1e-5f)) << "r and g at point " << i;
        EXPECT_TRUE(Near(result.At(i, 1), {0.3f, 0.6f, -1.0f, 0.0f}, 1e-5f)) << "b and a at point " << i;
    }
}

TEST(CommonLibraryGLTest, ColourAndOutputHelpers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The four colours sit at 0, 1/3, 2/3 and 1. An input of 1/6 is midway between red and green,
    // giving (0.5, 0.5, 0); inputs outside 0 to 1 take the end colours.
    const std::string grad4 = "grad4( arg( 0 ).x, vec3( 1.0, 0.0, 0.0 ), vec3( 0.0, 1.0, 0.0 ), vec3( 0.0, 0.0, 1.0 ), "
                              "vec3( 1.0 ) )";
    // The colour code travels as a float. That loses nothing, since 0xFFFFFF is below 2^24 and a
    // float holds such integers exactly.
    const std::string hex = "hex( int( arg( 0 ).x ) )";
    // Colour and alpha are limited to 0..1 before they are multiplied: (2, -1, 0.5) at alpha 0.5
    // becomes (1, 0, 0.5) * 0.5 = (0.5, 0, 0.25).
    const std::string outPM = "outPM( arg( 0 ).rgb, arg( 0 ).a )";
    // A NaN or infinity in one channel empties the whole pixel. Finite values are limited instead,
    // alpha to 0..1 and colour to 0..alpha, so 1.2 at alpha 0.4 becomes 0.4, and the huge but
    // finite 3e38 becomes 1.
    const std::string safePM = "safePM( arg( 0 ) )";
    // The first argument lies on top: red is 0.2 + 0.4 * (1 - 0.5) = 0.4. A fully transparent top
    // leaves the second argument unchanged.
    const std::string over = "over( arg( 0 ), arg( 1 ) )";
    ExpectExpressions({
        {grad4, {{-1.0f}}, {1.0f, 0.0f, 0.0f}},
        {grad4, {{1.0f / 6.0f}}, {0.5f, 0.5f, 0.0f}},
        {grad4, {{0.5f}}, {0.0f, 0.5f, 0.5f}},
        {grad4, {{5.0f / 6.0f}}, {0.5f, 0.5f, 1.0f}},
        {grad4, {{2.0f}}, {1.0f, 1.0f, 1.0f}},
        {hex, {{static_cast<float>(0xFF8000)}}, {1.0f, 128.0f / 255.0f, 0.0f}},
        {hex, {{static_cast<float>(0x123456)}}, {18.0f / 255.0f, 52.0f / 255.0f, 86.0f / 255.0f}},
        {hex, {{static_cast<float>(0xFFFFFF)}}, {1.0f, 1.0f, 1.0f}},
        {outPM, {{2.0f, -1.0f, 0.5f, 0.5f}}, {0.5f, 0.0f, 0.25f, 0.5f}},
        {outPM, {{0.5f, 0.5f, 0.5f, 1.5f}}, {0.5f, 0.5f, 0.5f, 1.0f}},
        {outPM, {{0.5f, 0.5f, 0.5f, -1.0f}}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {safePM, {{nan, 0.5f, 0.5f, 1.0f}}, {}},
        {safePM, {{0.5f, 0.5f, 0.5f, nan}}, {}},
        {safePM, {{0.5f, inf, 0.5f, 1.0f}}, {}},
        {safePM, {{0.5f, 0.5f, -inf, 1.0f}}, {}},
        {safePM, {{1.2f, 0.5f, 0.1f, 0.4f}}, {0.4f, 0.4f, 0.1f, 0.4f}},
        {safePM, {{-0.5f, 2.0f, 0.3f, 2.0f}}, {0.0f, 1.0f, 0.3f, 1.0f}},
        {safePM, {{3e38f, 0.0f, 0.0f, 1.0f}}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {over, {{0.2f, 0.1f, 0.0f, 0.5f}, {0.4f, 0.4f, 0.4f, 1.0f}}, {0.4f, 0.3f, 0.2f, 1.0f}},
        {over, {{0.0f, 0.0f, 0.0f, 0.0f}, {0.4f, 0.3f, 0.2f, 0.6f}}, {0.4f, 0.3f, 0.2f, 0.6f}},
    });
}

TEST(CommonLibraryGLTest, EchoAtReadsTheOldestFrameForAnyIndexOutsideZeroToTwo)
{
    const Vec4 frames[4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                            {1.0f, 1.0f, 0.0f, 1.0f}};
    ProbeRun run;
    // The four echo textures take consecutive units from kEcho0Unit, and each has its own colour,
    // so the result tells which one was read.
    for (int i = 0; i < 4; ++i)
        run.textures["echoTex" + std::to_string(i)] = SolidTexture(kEcho0Unit + i, frames[i]);
    const int indices[] = {0, 1, 2, 3, 4, 100, -1, -100};
    for (int i : indices)
        run.args.push_back({{static_cast<float>(i)}});
    run.fragmentSource = ProbeLibrarySource("vec4 probe() { return echoAt( int( arg( 0 ).x ), vec2( 0.5 ) ); }");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    for (size_t n = 0; n < std::size(indices); ++n) {
        const int i = indices[n];
        // Indices 0 to 2 select their own frame; 3, larger ones and negative ones all expect frame
        // 3.
        EXPECT_TRUE(Same(result.At(static_cast<int>(n)), frames[i >= 0 && i <= 2 ? i : 3])) << "index " << i;
    }
}

TEST(CommonLibraryGLTest, CellReadsTakeTheTexelUnderThePointAndStopAtTheLast)
{
    // Each texel holds its own integer coordinates, and a tag telling the two textures apart.
    auto cells = [](int unit, int width, int height, float tag) {
        // At a texel centre, uv times size is i + 0.5, so floor gives the index i.
        ProbeTexture texture = FunctionTexture(unit, width, height, [&](Vec2 uv) {
            return Vec4{std::floor(uv.x * static_cast<float>(width)), std::floor(uv.y * static_cast<float>(height)),
                        tag, 1.0f};
        });
        return texture;
    };
    ProbeRun run;
    // The sizes differ in both directions, so a read that used the other texture's size would
    // return wrong coordinates.
    run.textures["stateTex"] = cells(kStateUnit, 4, 3, 1.0f);
    run.textures["preTex"] = cells(kPreUnit, 5, 2, 2.0f);
    // Includes the far corner, a point on a texel border (0.5 * 4 = 2 belongs to texel 2) and one
    // outside on both axes.
    const Vec2 points[] = {{1.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.999f, 0.001f}, {-1.0f, 2.0f}, {0.26f, 0.7f}};
    for (Vec2 p : points)
        run.args.push_back({{p.x, p.y}});
    run.height = 2;
    run.fragmentSource = ProbeLibrarySource(R"(
vec4 probe() { return gl_FragCoord.y < 1.0 ? stateCell( arg( 0 ).xy ) : preCell( arg( 0 ).xy ); })");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    auto texelUnder = [](Vec2 p, int width, int height, float tag) {
        auto index = [](float c, int size) {
            const float i = std::floor(ref::clamp(c, 0.0f, 1.0f) * static_cast<float>(size));
            // The second clamp is for a coordinate of exactly 1: floor(1 * 4) is 4, one past the
            // last index, 3.
            return ref::clamp(i, 0.0f, static_cast<float>(size - 1));
        };
        return Vec4{index(p.x, width), index(p.y, height), tag, 1.0f};
    };
    for (size_t n = 0; n < std::size(points); ++n) {
        const Vec2 p = points[n];
        EXPECT_TRUE(Same(result.At(static_cast<int>(n), 0), texelUnder(p, 4, 3, 1.0f))) << "stateCell " << p.x << ", " << p.y;
        EXPECT_TRUE(Same(result.At(static_cast<int>(n), 1), texelUnder(p, 5, 2, 2.0f))) << "preCell " << p.x << ", " << p.y;
    }
    EXPECT_TRUE(Same(texelUnder({1.0f, 1.0f}, 4, 3, 1.0f), {3.0f, 2.0f, 1.0f, 1.0f}));
}

TEST(CommonLibraryGLTest, CoordinatesStayFiniteAtZeroHeight)
{
    const Vec2 resolutions[] = {{640.0f, 360.0f}, {640.0f, 0.0f}, {100.0f, 0.5f}};
    for (Vec2 resolution : resolutions) {
        ProbeRun run;
        // No arguments are passed here, so the width is set directly to the one pixel that At(0)
        // reads.
        run.width = 1;
        run.vec2s["resolution"] = resolution;
        run.fragmentSource = ProbeLibrarySource(R"(
vec4 probe() { return vec4( ASPECT(), PX(), toP( vec2( 0.5, 0.25 ) ).x, toUV( vec2( 0.5, 0.25 ) ).x ); })");
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;
        const Vec4 got = result.At(0);
        const float aspect = ref::Aspect(resolution);
        const Vec4 expected{aspect, ref::Px(resolution), ref::ToP({0.5f, 0.25f}, resolution).x,
                            ref::ToUV({0.5f, 0.25f}, resolution).x};
        EXPECT_TRUE(Near(got, expected, kTolerance)) << "at " << resolution.x << " x " << resolution.y;
    }
    // Fixed values for the reference: a height of zero counts as 1, giving an aspect of 640 / 1
    // and a pixel size of 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(ref::Aspect({640.0f, 0.0f}), 640.0f);
    EXPECT_FLOAT_EQ(ref::Px({640.0f, 0.0f}), 1.0f);
}

TEST(CommonLibraryGLTest, Rot2TurnsCounterClockwise)
{
    // The first case fixes the direction by hand: a quarter turn takes (1, 0) to (0, 1). The
    // second checks an arbitrary angle against the reference, where sine and cosine both
    // contribute.
    ExpectExpressions({
        {"rot2( arg( 0 ).x ) * arg( 1 ).xy", {{1.5707964f}, {1.0f, 0.0f}}, {0.0f, 1.0f}},
        {"rot2( arg( 0 ).x ) * arg( 1 ).xy", {{0.5f}, {0.3f, -0.7f}}, V4(ref::Rot2(0.5f, {0.3f, -0.7f}))},
    });
}

}  // namespace
}  // namespace vyx::test
