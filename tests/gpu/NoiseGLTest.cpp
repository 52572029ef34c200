// The library's hashes and noise as the driver computes them, against the reference formulas.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec2;
using ref::Vec3;
using ref::Vec4;

// The hashes end in fract() of products in the thousands, which keeps only about ten bits below
// the point, and llvmpipe rounds the intermediates of the dot product differently from the
// reference (we saw up to 0.006). A wrong constant or swizzle moves a hash anywhere in 0..1, so
// 1e-2 still catches it. 0 and 1 are neighbours: a rounding step can carry 0.9999 to 0.0001.
constexpr float kHashTolerance = 1e-2f;

// A vnoise or fbm2 value is a blend of hashes, so it inherits their tolerance; points with a
// corner hash near the wrap are left out of the comparison (not out of the range checks).
constexpr float kWrapMargin = 1e-2f;

// The simplex noise has no fract of large values; its error is a few float steps of its result.
constexpr float kSimplexTolerance = 1e-4f;

// fbm2 reads vnoise at five points that follow from p by its octave step.
bool Fbm2AwayFromWrap(Vec2 p)
{
    for (int o = 0; o < 5; ++o) {
        if (!HashCornersAwayFromWrap(p, kWrapMargin))
            return false;
        const Vec2 r = ref::Rot2(0.5f, p) * 2.03f;
        p = Vec2{r.x + 11.7f, r.y + 11.7f};
    }
    return true;
}

// A 16 x 16 grid over negative and positive, non-integer coordinates.
std::vector<Vec2> Grid()
{
    std::vector<Vec2> points;
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i)
            points.push_back({-37.3f + 5.13f * static_cast<float>(i), -21.7f + 4.37f * static_cast<float>(j)});
    }
    return points;
}

ProbeResult RunOnPoints(const std::vector<Vec4>& points, const char* probeCode, int rows = 1)
{
    ProbeRun run;
    for (Vec4 p : points)
        run.args.push_back({p});
    run.height = rows;
    run.fragmentSource = ProbeLibrarySource(probeCode);
    return RunProbe(run);
}

TEST(NoiseGLTest, HashesMatchTheFormulasForLargeNegativeAndFractionalInputs)
{
    const Vec2 inputs[] = {
        {0.0f, 0.0f},       {1.0f, 1.0f},          {0.5f, 0.25f},       {-1.0f, -2.0f},
        {-123.456f, 78.9f}, {1234.5f, -987.25f},   {12345.67f, 23456.78f}, {-54321.5f, 0.125f},
        {1e5f, -1e5f},      {3.3f, -0.001f},       {0.001f, 7.0f},      {99.5f, 100.5f},
        {-0.75f, -1e4f},    {17.0f, 42.0f},        {256.0f, -512.0f},   {7777.77f, 0.3f},
    };
    std::vector<Vec4> points;
    for (Vec2 p : inputs)
        points.push_back({p.x, p.y, 0.0f, 0.0f});
    // Row 0: hash11 of x, hash21, hash22; row 1: hash32.
    const ProbeResult result = RunOnPoints(points, R"(
vec4 probe()
{
    vec2 p = arg( 0 ).xy;
    if ( gl_FragCoord.y < 1.0 ) return vec4( hash11( p.x ), hash21( p ), hash22( p ) );
    return vec4( hash32( p ), 0.0 );
})", 2);
    ASSERT_TRUE(result.ok) << result.error;

    for (size_t n = 0; n < points.size(); ++n) {
        const Vec2 p = inputs[n];
        const Vec2 h22 = ref::hash22(p);
        const Vec3 h32 = ref::hash32(p);
        const float expected[7] = {ref::hash11(p.x), ref::hash21(p), h22.x, h22.y, h32.x, h32.y, h32.z};
        const Vec4 row0 = result.At(static_cast<int>(n), 0);
        const Vec4 row1 = result.At(static_cast<int>(n), 1);
        const float actual[7] = {row0.x, row0.y, row0.z, row0.w, row1.x, row1.y, row1.z};
        const char* names[7] = {"hash11", "hash21", "hash22.x", "hash22.y", "hash32.x", "hash32.y", "hash32.z"};
        for (int k = 0; k < 7; ++k) {
            EXPECT_GE(actual[k], 0.0f) << names[k] << " at " << p.x << ", " << p.y;
            EXPECT_LE(actual[k], 1.0f) << names[k] << " at " << p.x << ", " << p.y;
            EXPECT_LE(CircularDistance(actual[k], expected[k]), kHashTolerance)
                << names[k] << " at " << p.x << ", " << p.y << ": " << actual[k] << " against " << expected[k];
        }
    }
}

TEST(NoiseGLTest, ValueNoiseAndFbm2StayInZeroToOneAndFollowTheFormulas)
{
    const std::vector<Vec2> grid = Grid();
    std::vector<Vec4> points;
    for (Vec2 p : grid)
        points.push_back({p.x, p.y, 0.0f, 0.0f});
    const ProbeResult result =
        RunOnPoints(points, "vec4 probe() { return vec4( vnoise( arg( 0 ).xy ), fbm2( arg( 0 ).xy ), 0.0, 0.0 ); }");
    ASSERT_TRUE(result.ok) << result.error;

    int comparedNoise = 0;
    int comparedFbm = 0;
    for (size_t n = 0; n < grid.size(); ++n) {
        const Vec2 p = grid[n];
        const Vec4 got = result.At(static_cast<int>(n));
        EXPECT_GE(got.x, 0.0f) << "vnoise at " << p.x << ", " << p.y;
        EXPECT_LE(got.x, 1.0f) << "vnoise at " << p.x << ", " << p.y;
        EXPECT_GE(got.y, 0.0f) << "fbm2 at " << p.x << ", " << p.y;
        EXPECT_LE(got.y, 1.0f) << "fbm2 at " << p.x << ", " << p.y;
        if (HashCornersAwayFromWrap(p, kWrapMargin)) {
            ++comparedNoise;
            EXPECT_NEAR(got.x, ref::vnoise(p), kHashTolerance) << "vnoise at " << p.x << ", " << p.y;
        }
        if (Fbm2AwayFromWrap(p)) {
            ++comparedFbm;
            EXPECT_NEAR(got.y, ref::fbm2(p), kHashTolerance) << "fbm2 at " << p.x << ", " << p.y;
        }
    }
    // The wrap filter must leave most of the grid to compare.
    EXPECT_GT(comparedNoise, 200);
    EXPECT_GT(comparedFbm, 128);
}

TEST(NoiseGLTest, SimplexNoiseAndFbm3MatchThePortAndStayInRange)
{
    std::vector<Vec3> table = {
        {0.0f, 0.0f, 0.0f},      {0.5f, 0.5f, 0.5f},        {1.0f, 2.0f, 3.0f},     {-1.25f, 0.75f, 3.5f},
        {0.1f, 0.2f, -0.3f},     {-0.0001f, 0.0f, 0.0001f}, {10.1f, -20.2f, 30.3f}, {123.4f, -56.7f, 89.1f},
        {288.9f, 289.1f, 0.5f},  {-300.5f, 1000.25f, 77.7f},
    };
    // And a grid for the range, where noise takes all its shapes.
    for (Vec2 p : Grid())
        table.push_back({p.x * 0.37f, p.y * 0.37f, p.x * 0.11f - p.y * 0.23f});
    std::vector<Vec4> points;
    for (Vec3 v : table)
        points.push_back({v.x, v.y, v.z, 0.0f});
    const ProbeResult result =
        RunOnPoints(points, "vec4 probe() { return vec4( snoise( arg( 0 ).xyz ), fbm3( arg( 0 ).xyz ), 0.0, 0.0 ); }");
    ASSERT_TRUE(result.ok) << result.error;

    for (size_t n = 0; n < table.size(); ++n) {
        const Vec3 v = table[n];
        const Vec4 got = result.At(static_cast<int>(n));
        EXPECT_NEAR(got.x, ref::snoise(v), kSimplexTolerance) << "snoise at " << v.x << ", " << v.y << ", " << v.z;
        EXPECT_NEAR(got.y, ref::fbm3(v), kSimplexTolerance) << "fbm3 at " << v.x << ", " << v.y << ", " << v.z;
        EXPECT_LE(std::fabs(got.x), 1.0f) << "snoise at " << v.x << ", " << v.y << ", " << v.z;
        EXPECT_GE(got.y, 0.0f) << "fbm3 at " << v.x << ", " << v.y << ", " << v.z;
        EXPECT_LE(got.y, 1.0f) << "fbm3 at " << v.x << ", " << v.y << ", " << v.z;
    }
}

}  // namespace
}  // namespace vyx::test
