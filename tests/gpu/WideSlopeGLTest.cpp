// The wide blur's slope drawn on crafted fields and read back: every texel
// against the C++ reference of fieldGrad( p, 2 ) at the field's texel
// corners, over the picture and its margin, where the reads clamp to the
// picture's edge; then the look's one filtered tap, wideGrad, against
// fieldGrad's four taps at points all over the picture and past its edges,
// and the GL state the draw leaves its caller.

#include "fx/passes/WideSlopePass.h"
#include "sdk/FullScreenQuad.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"
#include "tests/gpu/ShaderProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vyx::test {
namespace {

// Wide blur values of a field: a soft disc cut by the picture's lower and
// left edges, on a ramp, so the slope is steep along both axes at the edges.
float WideAt(int x, int y, int width, int height)
{
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    const float d = std::hypot(u - 0.15f, (v - 0.1f) * 0.8f);
    return std::clamp((0.45f - d) * 3.0f, 0.0f, 1.0f) * 0.8f + 0.2f * u * v;
}

Picture Field(int width, int height)
{
    Picture field(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            field.At(x, y) = {0.3f, 0.6f, WideAt(x, y, width, height), 0.9f};
    return field;
}

// The field's blue read at uv p as linear filtering with clamp to edge
// reads it, after fieldGrad's own clamp of p to the picture.
float Filtered(const Picture& field, float px, float py)
{
    const float tx = std::clamp(px, 0.0f, 1.0f) * static_cast<float>(field.width) - 0.5f;
    const float ty = std::clamp(py, 0.0f, 1.0f) * static_cast<float>(field.height) - 0.5f;
    const int x0 = static_cast<int>(std::floor(tx));
    const int y0 = static_cast<int>(std::floor(ty));
    const float fx = tx - static_cast<float>(x0);
    const float fy = ty - static_cast<float>(y0);
    auto b = [&](int x, int y) { return field.Clamped(x, y).b; };
    return (b(x0, y0) * (1.0f - fx) + b(x0 + 1, y0) * fx) * (1.0f - fy) +
           (b(x0, y0 + 1) * (1.0f - fx) + b(x0 + 1, y0 + 1) * fx) * fy;
}

// fieldGrad( p, 2 ): the differences 1.5 texels either way, per uv unit.
ref::Vec2 Slope(const Picture& field, float px, float py)
{
    const float ex = 1.5f / static_cast<float>(field.width);
    const float ey = 1.5f / static_cast<float>(field.height);
    return {(Filtered(field, px + ex, py) - Filtered(field, px - ex, py)) / (2.0f * ex),
            (Filtered(field, px, py + ey) - Filtered(field, px, py - ey)) / (2.0f * ey)};
}

struct SlopeDraw {
    ffglqs::ShaderProgram program;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget field;
    ffglqs::RenderTarget slope;

    void Draw(const Picture& picture)
    {
        ASSERT_TRUE(program.IsReady() || CompileWideSlopeProgram(program));
        ASSERT_TRUE(quad.IsReady() || quad.Initialise());
        Fill(field, picture);
        const Size size = WideSlopeSize({picture.width, picture.height});
        slope.Release();
        ASSERT_TRUE(slope.Create(size.width, size.height, GL_RG32F));
        WideSlopeInputs inputs;
        inputs.stableField = field.Texture();
        inputs.fieldWidth = picture.width;
        inputs.fieldHeight = picture.height;
        DrawWideSlope(program, quad, slope, inputs);
    }
    void Release()
    {
        program.Release();
        quad.Release();
        field.Release();
        slope.Release();
    }
};

// Sizes of the field as the frame makes them (480 wide), and small and odd
// ones, whose margins round up.
TEST(WideSlopeGLTest, EveryTexelIsTheSlopeAtItsFieldCorner)
{
    const Size sizes[] = {{480, 270}, {480, 360}, {37, 23}, {8, 5}};
    for (const Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Size margin = WideSlopeMargin(size);
        EXPECT_EQ(margin.width, static_cast<int>(std::ceil(0.04 * size.width)));
        EXPECT_EQ(margin.height, static_cast<int>(std::ceil(0.04 * size.height)));
        const Picture picture = Field(size.width, size.height);
        SlopeDraw draw;
        draw.Draw(picture);
        ASSERT_EQ(draw.slope.Width(), size.width + 2 * margin.width + 1);
        ASSERT_EQ(draw.slope.Height(), size.height + 2 * margin.height + 1);
        const Picture got = ReadBack(draw.slope);
        float steepest = 0.0f;
        int mismatches = 0;
        for (int j = 0; j < got.height; ++j)
            for (int i = 0; i < got.width; ++i) {
                // Texel (i, j) lies on the field's corner (i - margin, j - margin).
                const float px = static_cast<float>(i - margin.width) / static_cast<float>(size.width);
                const float py = static_cast<float>(j - margin.height) / static_cast<float>(size.height);
                const ref::Vec2 want = Slope(picture, px, py);
                steepest = std::max(steepest, std::hypot(want.x, want.y));
                // Differences of values up to 1 over 3 texels: float steps of
                // the field's size, a little more where it is small.
                const float tolerance = 2e-4f * static_cast<float>(std::max(size.width, size.height));
                const Rgba& g = got.At(i, j);
                if (std::fabs(g.r - want.x) <= tolerance && std::fabs(g.g - want.y) <= tolerance)
                    continue;
                if (++mismatches <= 6)
                    ADD_FAILURE() << "texel (" << i << ", " << j << "): got (" << g.r << ", " << g.g << "), want ("
                                  << want.x << ", " << want.y << ")";
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(steepest, 1.0f) << "the field has slopes to follow";
        draw.Release();
    }
}

// The look's one tap against fieldGrad's four, both as the driver runs them,
// at random points over the picture and as far past its edges as the body's
// displacement reaches: the slope bends only at texel centres and corners,
// along its own axis, so filtering between corners follows it there; across,
// it rounds the field's bends within a texel, which the wide blur hardly has.
TEST(WideSlopeGLTest, OneTapOfTheSlopeIsTheFourTapGradient)
{
    constexpr int kW = 96;
    constexpr int kH = 54;
    // A wide blur as smooth as the frame's: a broad soft disc.
    Picture picture(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kW;
            const float v = (static_cast<float>(y) + 0.5f) / kH;
            const float d = std::hypot((u - 0.2f) * 1.78f, v - 0.15f);
            const float s = std::clamp((0.6f - d) * 2.5f, 0.0f, 1.0f);
            picture.At(x, y) = {0.0f, 0.0f, s * s * (3.0f - 2.0f * s), 0.0f};
        }
    SlopeDraw draw;
    draw.Draw(picture);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-0.04f, 1.04f);
    std::vector<ref::Vec4> points;
    for (int k = 0; k < 400; ++k)
        points.push_back({along(random), along(random), 0.0f, 0.0f});
    // The picture's edges and corners, and the margin's end.
    for (const float t : {-0.04f, -0.01f, 0.0f, 0.004f, 0.5f, 0.996f, 1.0f, 1.02f, 1.04f}) {
        points.push_back({t, 0.0f, 0.0f, 0.0f});
        points.push_back({0.0f, t, 0.0f, 0.0f});
        points.push_back({t, 1.0f, 0.0f, 0.0f});
        points.push_back({1.0f, t, 0.0f, 0.0f});
    }
    ProbeRun run;
    for (const ref::Vec4& p : points)
        run.args.push_back({p});
    run.fragmentSource = ProbeLibrarySource(
        "vec4 probe() { return vec4( wideGrad( arg( 0 ).xy ), fieldGrad( arg( 0 ).xy, 2 ) ); }\n");
    ProbeTexture field;
    field.unit = 1;
    field.width = kW;
    field.height = kH;
    for (const Rgba& t : picture.texels)
        field.texels.push_back({t.r, t.g, t.b, t.a});
    run.textures["maskField"] = field;
    const Picture slopeTexels = ReadBack(draw.slope);
    ProbeTexture slope;
    slope.unit = 13;
    slope.width = slopeTexels.width;
    slope.height = slopeTexels.height;
    for (const Rgba& t : slopeTexels.texels)
        slope.texels.push_back({t.r, t.g, 0.0f, 0.0f});
    run.textures["wideSlope"] = slope;
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    float largest = 0.0f, steepest = 0.0f;
    for (size_t k = 0; k < points.size(); ++k) {
        const ref::Vec4 got = result.At(static_cast<int>(k));
        steepest = std::max(steepest, std::hypot(got.z, got.w));
    }
    EXPECT_GT(steepest, 2.0f) << "the points cross the slope";
    // Where the disc's smoothstep starts, the blur bends within a texel: the
    // tap misses by half a percent of the steepest slope there, a misread
    // texel or margin by tens of percent.
    for (size_t k = 0; k < points.size(); ++k) {
        const ref::Vec4 got = result.At(static_cast<int>(k));
        const float miss = std::hypot(got.x - got.z, got.y - got.w);
        largest = std::max(largest, miss);
        EXPECT_LE(miss, 0.01f * steepest) << "at (" << points[k].x << ", " << points[k].y << "): one tap (" << got.x
                                          << ", " << got.y << "), four taps (" << got.z << ", " << got.w << ")";
    }
    std::printf("largest miss of the one tap: %.5f of a steepest slope %.3f\n", largest, steepest);
    draw.Release();
}

// Drawn as the frame draws it, between a host's bindings: everything the
// caller had is back, and a slope of the wrong size is not drawn into.
TEST(WideSlopeGLTest, LeavesTheCallersStateAndSkipsAMismatchedTarget)
{
    const Picture picture = Field(48, 27);
    SlopeDraw draw;
    draw.Draw(picture);
    CallerState caller;
    caller.SetUp(draw.program.Handle());
    WideSlopeInputs inputs;
    inputs.stableField = draw.field.Texture();
    inputs.fieldWidth = 48;
    inputs.fieldHeight = 27;
    DrawWideSlope(draw.program, draw.quad, draw.slope, inputs);
    caller.ExpectRestored(draw.slope);
    caller.Release();

    ffglqs::RenderTarget wrong;
    ASSERT_TRUE(wrong.Create(48, 27, GL_RG32F));
    Clear(wrong, {0.25f, 0.5f, 0.0f, 1.0f});
    DrawWideSlope(draw.program, draw.quad, wrong, inputs);
    const Picture untouched = ReadBack(wrong);
    EXPECT_EQ(untouched.At(3, 4).r, 0.25f);
    EXPECT_EQ(untouched.At(3, 4).g, 0.5f);
    wrong.Release();
    draw.Release();
}

} // namespace
} // namespace vyx::test
