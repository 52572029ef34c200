// The volume and 3D conversion helpers as the driver runs them, on synthetic mask fields.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec2;
using ref::Vec3;
using ref::Vec4;

using FieldFunction = std::function<Vec4(Vec2 uv)>;

constexpr int kInputUnit = 0;
constexpr int kMaskFieldUnit = 1;
constexpr int kPhysFieldUnit = 5;
constexpr int kInertiaFieldUnit = 7;
constexpr int kFieldSize = 32;

// Lighting goes through pow( x, 40 ) and normalize: a few float steps of x become 1e-5 of the
// result, so 1e-4 holds the lighting to its formula without chasing the driver's last bits.
constexpr float kLightingTolerance = 1e-4f;
constexpr float kTolerance = 1e-6f;

// A round subject in the middle: a crisp mask, a soft and a wide blur that fall off over
// different widths, and a luma ramp, so every slope that vol3D reads is non-zero on the outline.
Vec4 RoundSubject(Vec2 uv)
{
    const float d = std::hypot(uv.x - 0.5f, uv.y - 0.5f);
    return {ref::clamp((0.3f - d) * 8.0f, 0.0f, 1.0f), ref::clamp((0.35f - d) * 4.0f, 0.0f, 1.0f),
            ref::clamp((0.42f - d) * 2.5f, 0.0f, 1.0f), 0.3f + 0.4f * uv.x};
}

float Centre(int i) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(kFieldSize); }

// The field texels that vol3D reads around texel (i, j): the centre and those two texels away.
// Probing at texel centres keeps the filtered reads exact.
ref::FieldCross CrossAt(const FieldFunction& f, int i, int j, int step)
{
    auto at = [&](int di, int dj) { return f({Centre(i + di), Centre(j + dj)}); };
    return {at(0, 0), at(step, 0), at(-step, 0), at(0, step), at(0, -step)};
}

ProbeRun FieldRun(const FieldFunction& f, const char* probeCode)
{
    ProbeRun run;
    run.textures["maskField"] = FunctionTexture(kMaskFieldUnit, kFieldSize, kFieldSize, f);
    run.textures["physField"] = SolidTexture(kPhysFieldUnit, {});
    run.textures["inertiaField"] = SolidTexture(kInertiaFieldUnit, {});
    run.fragmentSource = ProbeLibrarySource(probeCode);
    return run;
}

struct VolumeCase {
    int i;
    int j;
    float amount;
};

// vol3D of a fixed colour: arg( 0 ).xy the uv, arg( 0 ).z the amount.
constexpr const char* kVol3DProbe =
    "vec4 probe() { return vec4( vol3D( vec3( 0.3, 0.6, 0.9 ), arg( 0 ).xy, arg( 0 ).z ), 0.0 ); }";
const Vec3 kColour{0.3f, 0.6f, 0.9f};

ProbeResult RunVolume(const FieldFunction& f, const std::vector<VolumeCase>& cases)
{
    ProbeRun run = FieldRun(f, kVol3DProbe);
    for (const VolumeCase& c : cases)
        run.args.push_back({{Centre(c.i), Centre(c.j), c.amount}});
    return RunProbe(run);
}

TEST(VolumeGLTest, Vol3DLeavesTheColourUpToOneThousandthAndLightsItAbove)
{
    // Texels on the outline's slope, left, above and diagonal of the centre.
    const std::vector<VolumeCase> cases = {
        {7, 16, 0.0f}, {7, 16, 0.001f}, {16, 24, 0.0f}, {16, 24, 0.001f},
        {7, 16, 0.5f}, {7, 16, 1.0f},   {16, 24, 1.0f}, {10, 10, 0.7f},
    };
    const ProbeResult result = RunVolume(RoundSubject, cases);
    ASSERT_TRUE(result.ok) << result.error;
    for (size_t n = 0; n < cases.size(); ++n) {
        const VolumeCase& c = cases[n];
        const Vec4 got = result.At(static_cast<int>(n));
        if (c.amount <= 0.001f) {
            EXPECT_TRUE(Same(got, V4(kColour))) << "amount " << c.amount << " at texel " << c.i << ", " << c.j;
            continue;
        }
        const Vec3 expected = ref::vol3D(kColour, CrossAt(RoundSubject, c.i, c.j, 2), c.amount);
        EXPECT_TRUE(Near(got, V4(expected), kLightingTolerance)) << "amount " << c.amount << " at texel " << c.i
                                                                 << ", " << c.j;
        // The point is lit, so the exact results above are not an accident of a flat spot.
        EXPECT_FALSE(Near(got, V4(kColour), 1e-3f)) << "amount " << c.amount << " at texel " << c.i << ", " << c.j;
    }
}

TEST(VolumeGLTest, Vol3DLeavesTheColourOnAFlatFieldAndOutsideTheSubject)
{
    const FieldFunction flat = [](Vec2) { return Vec4{1.0f, 1.0f, 1.0f, 1.0f}; };
    // No mask and no soft blur, but slopes in the wide blur and the luma that would light it.
    const FieldFunction outside = [](Vec2 uv) { return Vec4{0.0f, 0.0f, 0.8f * uv.x, uv.y}; };
    for (const FieldFunction& f : {flat, outside}) {
        const std::vector<VolumeCase> cases = {{7, 16, 0.5f}, {16, 24, 1.0f}, {20, 5, 1.0f}};
        const ProbeResult result = RunVolume(f, cases);
        ASSERT_TRUE(result.ok) << result.error;
        for (size_t n = 0; n < cases.size(); ++n)
            EXPECT_TRUE(Near(result.At(static_cast<int>(n)), V4(kColour), kTolerance))
                << "field " << Show(f({0.5f, 0.5f})) << ", amount " << cases[n].amount;
    }
}

// The wide blur rises along x so that texel 32 of 64 sits exactly at the tube's centre level 0.5.
Vec4 WideBlurRamp(Vec2 uv) { return {0.0f, 0.0f, uv.x - 0.5f / 64.0f, 0.0f}; }

TEST(VolumeGLTest, RimTube3FollowsTheCentreLevelOfTheWideBlur)
{
    ProbeRun run;
    run.textures["maskField"] = FunctionTexture(kMaskFieldUnit, 64, 4, WideBlurRamp);
    run.fragmentSource = ProbeLibrarySource(R"(
vec4 probe()
{
    return rimTube3( arg( 0 ).xy, arg( 0 ).z, vec3( 0.1, 0.2, 0.3 ), vec3( 0.8, 0.6, 0.4 ), vec3( 1.0 ), 0.9,
                     0.0, 0.0 );
})");
    struct TubeCase {
        int texel;
        float width;
    };
    // Width 0.5: half width 0.12 around level 0.5, so texels 25..39 lie inside the tube.
    const TubeCase cases[] = {{32, 0.0f}, {32, 0.001f}, {32, 0.5f}, {28, 0.5f}, {35, 0.5f},
                              {38, 0.5f}, {41, 0.5f},   {20, 0.5f}, {30, 1.0f}};
    for (const TubeCase& c : cases)
        run.args.push_back({{(static_cast<float>(c.texel) + 0.5f) / 64.0f, 0.5f, c.width}});
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;

    for (size_t n = 0; n < std::size(cases); ++n) {
        const TubeCase& c = cases[n];
        const Vec4 got = result.At(static_cast<int>(n));
        auto b = [](int texel) { return WideBlurRamp({(static_cast<float>(texel) + 0.5f) / 64.0f, 0.5f}); };
        // The taps 1.5 texels either side fall halfway between two texels.
        auto mid = [&](int left) { return (b(left) + b(left + 1)) * 0.5f; };
        const ref::FieldCross cross{b(c.texel), mid(c.texel + 1), mid(c.texel - 2), b(c.texel), b(c.texel)};
        const Vec4 expected = ref::rimTube3({(static_cast<float>(c.texel) + 0.5f) / 64.0f, 0.5f}, c.width,
                                            {0.1f, 0.2f, 0.3f}, {0.8f, 0.6f, 0.4f}, {1.0f, 1.0f, 1.0f}, 0.9f, 0.0f,
                                            0.0f, cross, {64.0f, 4.0f}, 0.0f);
        EXPECT_TRUE(Near(got, expected, kLightingTolerance)) << "texel " << c.texel << ", width " << c.width;
    }
    EXPECT_TRUE(Same(result.At(0), {})) << "width 0 is transparent";
    EXPECT_TRUE(Same(result.At(1), {})) << "width 0.001 is transparent";
    EXPECT_NEAR(result.At(2).w, 1.0f, kTolerance) << "full coverage at the centre level";
    EXPECT_TRUE(Same(result.At(6), {})) << "past the half width";
    EXPECT_TRUE(Same(result.At(7), {})) << "past the half width, below";
}

TEST(VolumeGLTest, Make3DPMOfATransparentPixelIsOnlyTheDropShadow)
{
    // A flat wide blur of 0.4: both shadow taps read 0.4, and edge 0 draws no tube.
    const FieldFunction field = [](Vec2) { return Vec4{0.0f, 0.0f, 0.4f, 0.0f}; };
    ProbeRun run = FieldRun(field, "vec4 probe() { return make3DPM( vec4( 0.0 ), vec2( 0.5 ), 1.0, 0.0, arg( 0 ).x ); }");
    run.textures["inputTexture"] = SolidTexture(kInputUnit, {0.2f, 0.4f, 0.6f, 1.0f});
    const float shadows[] = {0.0f, 0.5f, 1.0f, 3.0f};
    for (float s : shadows)
        run.args.push_back({{s}});
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    const float sh = 0.55f * ref::fxSmoothstep(0.05f, 0.55f, 0.4f) + 0.35f * ref::fxSmoothstep(0.3f, 0.6f, 0.4f);
    for (size_t n = 0; n < std::size(shadows); ++n) {
        const float alpha = ref::clamp(sh * shadows[n], 0.0f, 0.9f);
        EXPECT_TRUE(Near(result.At(static_cast<int>(n)), {0.0f, 0.0f, 0.0f, alpha}, 1e-5f)) << "shadow " << shadows[n];
    }
    EXPECT_FLOAT_EQ(ref::clamp(sh * 3.0f, 0.0f, 0.9f), 0.9f);
}

TEST(VolumeGLTest, Make3DPMWithoutReliefKeepsTheBodyColour)
{
    const Vec4 fx{0.2f, 0.3f, 0.1f, 0.5f};
    ProbeRun run = FieldRun(RoundSubject, "vec4 probe() { return make3DPM( vec4( 0.2, 0.3, 0.1, 0.5 ), arg( 0 ).xy, "
                                          "arg( 0 ).z, 0.0, 0.0 ); }");
    run.textures["inputTexture"] = SolidTexture(kInputUnit, {0.2f, 0.4f, 0.6f, 1.0f});
    // Relief 0 on the slope and deep inside; relief 1 on the slope must light the body.
    run.args = {{{Centre(7), Centre(16), 0.0f}}, {{Centre(16), Centre(16), 0.0f}}, {{Centre(7), Centre(16), 1.0f}}};
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(Near(result.At(0), fx, kTolerance));
    EXPECT_TRUE(Near(result.At(1), fx, kTolerance));
    EXPECT_FALSE(Near(result.At(2), fx, 1e-3f));
}

TEST(VolumeGLTest, HudOverCompositesAnOverlayOntoStraightColour)
{
    struct HudCase {
        Vec4 colourAndAlpha;
        Vec4 hud;
    };
    const HudCase cases[] = {
        {{0.3f, 0.6f, 0.9f, 0.7f}, {0.0f, 0.0f, 0.0f, 0.0f}},  // transparent overlay: unchanged
        {{0.3f, 0.6f, 0.9f, 0.7f}, {0.2f, 0.4f, 0.6f, 1.0f}},  // opaque overlay: the overlay
        {{0.9f, 0.9f, 0.9f, 0.0f}, {0.25f, 0.0f, 0.0f, 0.5f}}, // over transparent: straight overlay
        {{0.9f, 0.9f, 0.9f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},  // nothing at all: colour kept, alpha 0
        {{0.3f, 0.6f, 0.9f, 0.5f}, {0.1f, 0.2f, 0.0f, 0.4f}},
    };
    ProbeRun run;
    for (const HudCase& c : cases)
        run.args.push_back({c.colourAndAlpha, c.hud});
    run.fragmentSource = ProbeLibrarySource(R"(
vec4 probe()
{
    vec3 col = arg( 0 ).rgb;
    float alpha = arg( 0 ).a;
    hudOver( col, alpha, arg( 1 ) );
    return vec4( col, alpha );
})");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    for (size_t n = 0; n < std::size(cases); ++n) {
        Vec3 col{cases[n].colourAndAlpha.x, cases[n].colourAndAlpha.y, cases[n].colourAndAlpha.z};
        float alpha = cases[n].colourAndAlpha.w;
        ref::hudOver(col, alpha, cases[n].hud);
        EXPECT_TRUE(Near(result.At(static_cast<int>(n)), V4(col, alpha), kTolerance)) << "case " << n;
    }
    EXPECT_TRUE(Near(result.At(0), cases[0].colourAndAlpha, kTolerance));
    EXPECT_TRUE(Near(result.At(1), cases[1].hud, kTolerance));
    EXPECT_TRUE(Near(result.At(2), {0.5f, 0.0f, 0.0f, 0.5f}, kTolerance));
}

}  // namespace
}  // namespace vyx::test
