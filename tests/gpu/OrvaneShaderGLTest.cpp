// The Orvane effect's shader text as the driver runs it: its colours, its arc shape, its last
// step, and the whole look on a synthetic subject against the reference formulas.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include "EmbeddedText.h"
#include "fx/passes/TileCullPass.h"
#include "shaders/Assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec2;
using ref::Vec3;
using ref::Vec4;

constexpr int kInputUnit = 0;
constexpr int kMaskFieldUnit = 1;
constexpr int kPhysFieldUnit = 5;
constexpr int kInertiaFieldUnit = 7;
constexpr int kWideSlopeUnit = 13;

// The effect's helpers without its main, so probe code can call them.
std::string OrvaneHelpers()
{
    return RenameFirstMain(std::string(vyx::text::effects_orvane_orvane), "void fxUnusedMainVyx()");
}

TEST(OrvaneShaderGLTest, TheDefaultHueGivesTheGlowAndArcColours)
{
    const std::vector<std::string> expressions = {
        "hueRGB( Hue, 0.7 )",
        "mix( hueRGB( Hue, 0.7 ), vec3( 1.0 ), 0.6 )",
        "hueRGB( Hue + 1.0, 0.7 )",  // the hue wraps around the wheel
        "hueRGB( Hue - 1.0, 0.7 )",
        "hueRGB( 0.0, 1.0 )",
        "hueRGB( 1.0 / 3.0, 1.0 )",
        "rgb2hsv( vec3( 0.3, 0.58, 1.0 ) )",
        "rgb2hsv( vec3( 0.8, 0.2, 0.5 ) )",
    };
    ProbeRun run;
    run.width = static_cast<int>(expressions.size());
    run.floats["Hue"] = 0.6f;
    run.fragmentSource = ProbeExpressionSource(expressions, OrvaneHelpers());
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    const Vec4 glow{0.3f, 0.58f, 1.0f};
    const Vec4 expected[] = {glow,
                             {0.72f, 0.832f, 1.0f},
                             glow,
                             glow,
                             {1.0f, 0.0f, 0.0f},
                             {0.0f, 1.0f, 0.0f},
                             {0.6f, 0.7f, 1.0f},
                             V4(ref::rgb2hsv({0.8f, 0.2f, 0.5f}))};
    // fract and a few products around the hue: some float steps of 1.
    for (size_t i = 0; i < expressions.size(); ++i)
        EXPECT_TRUE(Near(result.At(static_cast<int>(i)), expected[i], 5e-6f)) << expressions[i];
}

TEST(OrvaneShaderGLTest, ArcLineFollowsItsOctavesWithinTheirAmplitudeSum)
{
    const float seeds[] = {0.0f, 13.7f, 27.4f};
    const float times[] = {0.0f, 0.04f, 0.1f, 1.3f};
    std::vector<Vec4> cases;
    for (float seed : seeds) {
        for (float t : times) {
            for (int i = 0; i < 32; ++i)
                cases.push_back({0.061f * static_cast<float>(i), 0.0f, seed, t});
        }
    }
    ProbeRun run;
    for (Vec4 c : cases)
        run.args.push_back({c});
    run.fragmentSource = ProbeLibrarySource(
        OrvaneHelpers() + "\nvec4 probe() { return vec4( arcLine( arg( 0 ).xy, arg( 0 ).z, arg( 0 ).w ) ); }\n");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    // Four octaves of (vnoise - 0.5) with amplitudes 0.5 .. 0.0625 stay within half their sum.
    const float bound = 0.5f * (0.5f + 0.25f + 0.125f + 0.0625f);
    float largest = 0.0f;
    int compared = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Vec4 c = cases[n];
        const float y = result.At(static_cast<int>(n)).x;
        EXPECT_LE(std::fabs(y), bound) << "P.x " << c.x << ", seed " << c.z << ", t " << c.w;
        largest = std::max(largest, std::fabs(y));
        bool stable = true;
        for (int o = 0; o < 4; ++o) {
            const Vec2 at{c.x * 8.0f * static_cast<float>(o + 1), c.z + std::floor(12.0f * c.w) * 0.37f};
            stable = stable && HashCornersAwayFromWrap(at, 1e-2f);
        }
        if (stable) {
            ++compared;
            // Each octave inherits the hashes' 1e-2 (see the noise tests), scaled by its amplitude.
            EXPECT_NEAR(y, ref::arcLine({c.x, c.y}, c.z, c.w), 1e-2f) << "P.x " << c.x << ", seed " << c.z << ", t " << c.w;
        }
    }
    EXPECT_GT(largest, 0.15f) << "the arcs are jagged, not flat";
    EXPECT_GT(compared, static_cast<int>(cases.size()) / 2);
}

TEST(OrvaneShaderGLTest, FinishBlendsFromTheInputAndGuardsTheResult)
{
    struct FinishCase {
        float mix;
        Vec4 colourAndAlpha;
    };
    const FinishCase cases[] = {
        {0.0f, {0.9f, 0.1f, 0.5f, 1.0f}},   // the input, through the guard
        {1.0f, {1.4f, -0.2f, 0.5f, 0.6f}},  // the effect, clamped and premultiplied
        {1.0f, {0.5f, 0.5f, 0.5f, 1.7f}},   // coverage above 1
        {0.4f, {0.1f, 0.9f, 0.3f, 0.2f}},
    };
    // Colour above alpha, as a hostile host may send: srcPM hands the look
    // the guarded input, so finish blends from that.
    const Vec4 input{0.8f, 0.2f, 0.1f, 0.5f};
    for (const FinishCase& c : cases) {
        ProbeRun run;
        run.width = 1;
        run.floats = {{"Mix", c.mix}, {"Volume_3D", 0.0f}};
        run.textures["inputTexture"] = SolidTexture(kInputUnit, input);
        run.args = {{c.colourAndAlpha}};
        run.fragmentSource = ProbeLibrarySource(
            OrvaneHelpers() + "\nvec4 probe() { return finish( arg( 0 ).rgb, arg( 0 ).a, vec2( 0.5 ) ); }\n");
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;
        ref::OrvaneParams params;
        params.mix = c.mix;
        params.volume3D = 0.0f;
        const Vec3 col{c.colourAndAlpha.x, c.colourAndAlpha.y, c.colourAndAlpha.z};
        const Vec4 expected = ref::OrvaneFinish(col, c.colourAndAlpha.w, ref::safePM(input), {}, params);
        EXPECT_TRUE(Near(result.At(0), expected, 1e-6f)) << "Mix " << c.mix << ", " << Show(c.colourAndAlpha);
    }
    EXPECT_TRUE(Near(ref::safePM(input), {0.5f, 0.2f, 0.1f, 0.5f}, 1e-6f));
}

// The look on a round subject whose input alpha is its mask. The field and the picture are the
// size of the render, so every pixel reads texel centres and the reference sees the same values.
constexpr int kSize = 32;

Vec4 Subject(Vec2 uv)
{
    const float d = std::hypot(uv.x - 0.5f, uv.y - 0.45f);
    return {ref::clamp((0.3f - d) * 8.0f, 0.0f, 1.0f), ref::clamp((0.35f - d) * 4.0f, 0.0f, 1.0f),
            ref::clamp((0.42f - d) * 2.5f, 0.0f, 1.0f), 0.2f + 0.5f * uv.y};
}

Vec4 Picture(Vec2 uv)
{
    const float a = Subject(uv).x;
    return {(0.3f + 0.6f * uv.x) * a, 0.5f * a, (0.9f - 0.5f * uv.y) * a, a};
}

float Centre(int i) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(kSize); }

Vec4 Texel(int x, int y) { return Subject({Centre(x), Centre(y)}); }

// The field as linear filtering with clamp to edge reads it at uv p, after the library's own
// clamp of p to the picture.
Vec4 Filtered(Vec2 p)
{
    const float tx = ref::clamp(p.x, 0.0f, 1.0f) * kSize - 0.5f;
    const float ty = ref::clamp(p.y, 0.0f, 1.0f) * kSize - 0.5f;
    const int x0 = static_cast<int>(std::floor(tx));
    const int y0 = static_cast<int>(std::floor(ty));
    const float fx = tx - static_cast<float>(x0);
    const float fy = ty - static_cast<float>(y0);
    auto at = [](int x, int y) { return Texel(std::clamp(x, 0, kSize - 1), std::clamp(y, 0, kSize - 1)); };
    return (at(x0, y0) * (1.0f - fx) + at(x0 + 1, y0) * fx) * (1.0f - fy) +
           (at(x0, y0 + 1) * (1.0f - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// fieldGrad( p, 2 ) at the field's texel corner (x, y), as the frame's slope holds it.
Vec2 CornerSlope(int x, int y)
{
    const Vec2 p{static_cast<float>(x) / kSize, static_cast<float>(y) / kSize};
    const float e = 1.5f / kSize;
    const ref::FieldCross cross{Filtered(p), Filtered({p.x + e, p.y}), Filtered({p.x - e, p.y}),
                                Filtered({p.x, p.y + e}), Filtered({p.x, p.y - e})};
    return ref::FieldGrad(cross, 2, {1.0f / kSize, 1.0f / kSize});
}

// The frame's slope of the field: a texel per corner of the field's texels, over the field and
// its margin.
ProbeTexture SlopeTexture(int unit)
{
    const int margin = static_cast<int>(std::ceil(0.04 * kSize));
    ProbeTexture slope;
    slope.unit = unit;
    slope.width = slope.height = kSize + 2 * margin + 1;
    for (int y = 0; y < slope.height; ++y)
        for (int x = 0; x < slope.width; ++x) {
            const Vec2 g = CornerSlope(x - margin, y - margin);
            slope.texels.push_back({g.x, g.y, 0.0f, 0.0f});
        }
    return slope;
}

ref::OrvaneSample SampleAt(int i, int j)
{
    auto texel = [](int x, int y) { return Texel(x, y); };
    // The look reads the slope with one filtered tap, at a pixel centre halfway between the
    // corners around it.
    const Vec2 corners[4] = {CornerSlope(i, j), CornerSlope(i + 1, j), CornerSlope(i, j + 1),
                             CornerSlope(i + 1, j + 1)};
    ref::OrvaneSample s;
    s.input = Picture({Centre(i), Centre(j)});
    s.field = texel(i, j);
    s.grad = {(corners[0].x + corners[1].x + corners[2].x + corners[3].x) * 0.25f,
              (corners[0].y + corners[1].y + corners[2].y + corners[3].y) * 0.25f};
    s.P = ref::ToP({Centre(i), Centre(j)}, {kSize, kSize});
    s.volume = {texel(i, j), texel(i + 2, j), texel(i - 2, j), texel(i, j + 2), texel(i, j - 2)};
    return s;
}

TEST(OrvaneShaderGLTest, TheLookFollowsItsFormulasOnASyntheticSubject)
{
    // The arcs are off here: they blend hashes, which the driver rounds differently near the wrap
    // (the arc shape has its own test above). Chrome, glow, the volume light and the Mix blend
    // are all on, at a time where the glow's pulse is neither at its top nor its bottom.
    ref::OrvaneParams params;
    params.arcs = 0.0f;
    params.volume3D = 0.6f;
    params.mix = 0.9f;
    const float time = 0.3f;

    ProbeRun run;
    run.width = kSize;
    run.height = kSize;
    run.fragmentSource = ProbeEffectSource(vyx::text::effects_orvane_orvane);
    run.floats = {{"Chrome", params.chrome}, {"Arcs", params.arcs},   {"Arc_Speed", params.arcSpeed},
                  {"Glow", params.glow},     {"Hue", params.hue},     {"Volume_3D", params.volume3D},
                  {"Mix", params.mix},       {"Motion_Mode", 0.0f},   {"Inertia", 1.0f},
                  {"time", time}};
    run.textures["inputTexture"] = FunctionTexture(kInputUnit, kSize, kSize, Picture);
    run.textures["maskField"] = FunctionTexture(kMaskFieldUnit, kSize, kSize, Subject);
    run.textures["physField"] = SolidTexture(kPhysFieldUnit, {});
    run.textures["inertiaField"] = SolidTexture(kInertiaFieldUnit, {});
    run.textures["wideSlope"] = SlopeTexture(kWideSlopeUnit);
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    // Pixels whose taps stay inside the field, so no read is bent by the edge clamp.
    int glowing = 0;
    for (int j = 3; j < kSize - 3; ++j) {
        for (int i = 3; i < kSize - 3; ++i) {
            const Vec4 expected = ref::OrvanePixel(SampleAt(i, j), time, params);
            // Chrome bands go through sin( 9 R.y + 4 R.x ) and the volume light through pow( x, 40 ).
            EXPECT_TRUE(Near(result.At(i, j), expected, 1e-4f)) << "pixel " << i << ", " << j;
            if (SampleAt(i, j).input.w == 0.0f && expected.w > 0.05f)
                ++glowing;
        }
    }
    EXPECT_GT(glowing, 10) << "the glow shows over the transparent background around the outline";
}

// The promise the tile culling relies on: over a transparent input the look draws exactly
// nothing where the wide blur is below kFaintWideBlur, with glow and arcs at full strength, at
// any phase of the pulse and of the arcs' strikes; at the floor and above it the glow shows.
TEST(OrvaneShaderGLTest, OverATransparentInputTheLookEndsWhereTheWideBlurIsFaint)
{
    const float faint = vyx::kFaintWideBlur;
    const float blues[] = {0.0f, 0.25f * faint, faint * (1.0f - 1e-4f), faint, 2.0f * faint, 0.3f};
    for (const float time : {0.0f, 0.07f, 0.5f, 1.3f}) {
        ProbeRun run;
        run.width = static_cast<int>(std::size(blues));
        run.fragmentSource = ProbeEffectSource(vyx::text::effects_orvane_orvane);
        run.floats = {{"Chrome", 1.0f},    {"Arcs", 1.0f}, {"Arc_Speed", 5.0f},   {"Glow", 1.0f},
                      {"Hue", 0.6f},       {"Volume_3D", 0.0f}, {"Mix", 1.0f}, {"Motion_Mode", 0.0f},
                      {"Inertia", 1.0f},   {"time", time}};
        run.textures["inputTexture"] = SolidTexture(kInputUnit, {});
        run.textures["maskField"] = FunctionTexture(kMaskFieldUnit, run.width, 1, [&blues](Vec2 uv) {
            const int i = static_cast<int>(uv.x * static_cast<float>(std::size(blues)));
            return Vec4{0.0f, 0.0f, blues[i], 0.0f};
        });
        run.textures["physField"] = SolidTexture(kPhysFieldUnit, {});
        run.textures["inertiaField"] = SolidTexture(kInertiaFieldUnit, {});
        run.textures["wideSlope"] = SolidTexture(kWideSlopeUnit, {});
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;
        for (int i = 0; i < run.width; ++i) {
            const Vec4 got = result.At(i);
            if (blues[i] < faint)
                EXPECT_TRUE(got.x == 0.0f && got.y == 0.0f && got.z == 0.0f && got.w == 0.0f)
                    << "blue " << blues[i] << " at time " << time << ": " << Show(got);
            else
                EXPECT_GT(got.w, 0.0f) << "blue " << blues[i] << " at time " << time;
        }
    }
}

// The arcs' octaves are summed only where an arc can show: the picture must be the one that sums
// them everywhere. Rows sweep the wide blur across and past the arcs' reach, columns along the
// arcs' shapes, at times where different arcs are struck.
TEST(OrvaneShaderGLTest, SummingTheArcsOnlyWhereTheyCanShowChangesNothing)
{
    const std::string text(vyx::text::effects_orvane_orvane);
    const std::string reachLine = "const float kArcReach = 0.5;";
    ASSERT_NE(text.find(reachLine), std::string::npos);
    std::string everywhere = text;
    everywhere.replace(everywhere.find(reachLine), reachLine.size(), "const float kArcReach = 1e9;");

    constexpr int kColumns = 256;
    constexpr int kRows = 48;
    auto render = [&](const std::string& source, float time) {
        ProbeRun run;
        run.width = kColumns;
        run.height = kRows;
        run.fragmentSource = ProbeEffectSource(source);
        run.floats = {{"Chrome", 1.0f}, {"Arcs", 1.0f},      {"Arc_Speed", 5.0f},   {"Glow", 0.0f},
                      {"Hue", 0.6f},    {"Volume_3D", 0.0f}, {"Mix", 1.0f},         {"Motion_Mode", 0.0f},
                      {"Inertia", 0.0f}, {"time", time}};
        run.textures["inputTexture"] = SolidTexture(kInputUnit, {});
        // Blue from 0.4 to 0.6: ( F.b - 0.5 ) * 6 from -0.6 to 0.6.
        run.textures["maskField"] = FunctionTexture(kMaskFieldUnit, kColumns, kRows, [](Vec2 uv) {
            return Vec4{0.0f, 0.0f, 0.4f + 0.2f * uv.y, 0.0f};
        });
        run.textures["physField"] = SolidTexture(kPhysFieldUnit, {});
        run.textures["inertiaField"] = SolidTexture(kInertiaFieldUnit, {});
        run.textures["wideSlope"] = SolidTexture(kWideSlopeUnit, {});
        return RunProbe(run);
    };
    int nearTheirReach = 0;
    for (const float time : {0.0f, 0.07f, 0.5f, 1.3f, 2.9f}) {
        const ProbeResult banded = render(text, time);
        const ProbeResult full = render(everywhere, time);
        ASSERT_TRUE(banded.ok && full.ok) << banded.error << full.error;
        for (int j = 0; j < kRows; ++j) {
            const float level = std::fabs((0.4f + 0.2f * (static_cast<float>(j) + 0.5f) / kRows - 0.5f) * 6.0f);
            for (int i = 0; i < kColumns; ++i) {
                const Vec4 got = banded.At(i, j);
                const Vec4 expected = full.At(i, j);
                ASSERT_TRUE(got.x == expected.x && got.y == expected.y && got.z == expected.z && got.w == expected.w)
                    << "pixel " << i << ", " << j << " at time " << time << ": " << Show(got) << " against "
                    << Show(expected);
                if (level > 0.3f && got.w > 0.0f)
                    ++nearTheirReach;
            }
        }
    }
    EXPECT_GT(nearTheirReach, 0) << "some arcs swing out towards the end of their reach";
}

}  // namespace
}  // namespace vyx::test
