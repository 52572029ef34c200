// The brand kit as the driver runs it: silent with its uniforms at zero (as in this plugin), the
// screen logo's placement and its 92 % width limit, and the text lines' range.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec2;
using ref::Vec4;

constexpr int kInputUnit = 0;
constexpr int kBrandTexUnit = 2;
constexpr int kLogoUnit = 7;
constexpr float kTolerance = 1e-6f;

// An opaque input: every brand sampler left unbound reads unit 0, so a function that wrongly
// draws shows this colour instead of nothing.
const Vec4 kInput{0.9f, 0.8f, 0.7f, 1.0f};

TEST(BrandKitGLTest, WithItsUniformsAtZeroEveryFunctionDrawsNothing)
{
    const std::vector<std::string> expressions = {
        "brandScreen( vec4( 0.1, 0.2, 0.3, 0.4 ), vec2( 0.5 ) )",
        "brandScreen( vec4( 0.1, 0.2, 0.3, 0.4 ), vec2( 0.05, 0.95 ) )",
        "vec4( brandInk( -1, vec2( 0.5 ) ), brandInk( 0, vec2( 0.5 ) ), brandInk( 1, vec2( 0.0 ) ), brandInk( 16, vec2( 0.5 ) ) )",
        "vec4( brandW( -1 ), brandW( 0 ), brandW( 15 ), brandW( 16 ) )",
        "vec4( brandL( 0, vec2( 0.5 ), vec2( 0.4 ), 0.2 ), brandR( 0, vec2( 0.5 ), vec2( 0.6 ), 0.2 ), "
        "brandC( 0, vec2( 0.5 ), vec2( 0.5, 0.4 ), 0.2 ), brandLB( 0, vec2( 0.5 ), vec2( 0.4 ), 0.2, 1.0 ) )",
        "vec4( brandRB( 0, vec2( 0.5 ), vec2( 0.6 ), 0.2, 1.0 ), float( brandHasLogo() ), float( brandWithText() ), "
        "brandLogoGap( 0.2 ) )",
        "brandLogoPM( vec2( 0.5 ) )",
        "brandLogoAt( vec2( 0.5 ), vec2( 0.4 ), 0.2 )",
        "brandLogoBeside( vec2( 0.5 ), vec2( 0.6, 0.4 ), 0.2 )",
        "brandLogoAfter( vec2( 0.5 ), vec2( 0.2, 0.4 ), 0.2, 0.1 )",
    };
    ProbeRun run;
    run.width = static_cast<int>(expressions.size());
    run.textures["inputTexture"] = SolidTexture(kInputUnit, kInput);
    run.fragmentSource = ProbeExpressionSource(expressions);
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(Same(result.At(0), {0.1f, 0.2f, 0.3f, 0.4f})) << expressions[0];
    EXPECT_TRUE(Same(result.At(1), {0.1f, 0.2f, 0.3f, 0.4f})) << expressions[1];
    for (size_t i = 2; i < expressions.size(); ++i)
        EXPECT_TRUE(Same(result.At(static_cast<int>(i)), {})) << expressions[i];
}

struct LogoCase {
    const char* what;
    float placement;
    float aspect;  // logo width / height
    Vec4 position; // x, y offset in screen fractions; z size
};

// Points just inside and just outside each side of the logo box, in aspect space.
std::vector<std::pair<Vec2, bool>> AroundTheBox(const ref::LogoBox& box, float width)
{
    const float e = 0.01f;
    const Vec2 o = box.org;
    const float w = width;
    const float h = box.h;
    return {
        {{o.x + 0.5f * w, o.y + 0.5f * h}, true}, {{o.x + e, o.y + e}, true},
        {{o.x + w - e, o.y + h - e}, true},       {{o.x - e, o.y + 0.5f * h}, false},
        {{o.x + w + e, o.y + 0.5f * h}, false},   {{o.x + 0.5f * w, o.y - e}, false},
        {{o.x + 0.5f * w, o.y + h + e}, false},
    };
}

TEST(BrandKitGLTest, TheScreenLogoSitsInItsCornerAndNeverExceeds92PercentOfTheWidth)
{
    // 64 x 32 pixels: the picture is 2 wide in aspect space.
    const Vec2 resolution{64.0f, 32.0f};
    const float A = ref::Aspect(resolution);
    const LogoCase cases[] = {
        {"top left", 2.0f, 1.5f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"top right", 3.0f, 1.5f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"bottom left", 4.0f, 1.5f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"bottom right", 5.0f, 1.5f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"centred", 6.0f, 1.5f, {0.0f, 0.0f, 2.0f, 0.0f}},
        {"centred, any higher placement", 9.4f, 1.5f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"offset", 4.0f, 1.5f, {0.1f, 0.2f, 1.0f, 0.0f}},
        {"wider than 92 %", 6.0f, 20.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
    };
    for (const LogoCase& c : cases) {
        const ref::LogoBox box = ref::BrandScreenBox(c.placement, c.aspect, c.position, A);
        const float width = box.h * c.aspect;
        const auto points = AroundTheBox(box, width);
        ProbeRun run;
        run.vec2s["resolution"] = resolution;
        run.vec4s = {{"brandLogoInfo", {1.0f, c.aspect, c.placement, 1.0f}}, {"brandLogoPos", c.position}};
        run.textures["inputTexture"] = SolidTexture(kInputUnit, kInput);
        run.textures["brandLogo"] = SolidTexture(kLogoUnit, {0.5f, 0.25f, 0.0f, 0.5f});
        for (const auto& point : points)
            run.args.push_back({{point.first.x / A, point.first.y}});
        run.fragmentSource = ProbeLibrarySource("vec4 probe() { return brandScreen( vec4( 0.0 ), arg( 0 ).xy ); }");
        const ProbeResult result = RunProbe(run);
        ASSERT_TRUE(result.ok) << result.error;
        for (size_t n = 0; n < points.size(); ++n) {
            const Vec4 expected = points[n].second ? Vec4{0.5f, 0.25f, 0.0f, 0.5f} : Vec4{};
            EXPECT_TRUE(Near(result.At(static_cast<int>(n)), expected, kTolerance))
                << c.what << ", point " << points[n].first.x << ", " << points[n].first.y;
        }
    }
    // The limit keeps the aspect: 20 high units of 0.16 would be 3.2 wide, more than 0.92 * 2.
    const ref::LogoBox wide = ref::BrandScreenBox(6.0f, 20.0f, {0.0f, 0.0f, 1.0f, 0.0f}, A);
    EXPECT_NEAR(wide.h * 20.0f, 0.92f * A, 1e-6f);
    EXPECT_NEAR(wide.org.x, 0.04f * A, 1e-6f);
}

TEST(BrandKitGLTest, TheScreenLogoIsReadUprightAndOverTheColour)
{
    // Texture row 0 is the top of the logo picture: red on top, blue below.
    ProbeRun run;
    run.vec2s["resolution"] = {32.0f, 32.0f};
    run.vec4s = {{"brandLogoInfo", {1.0f, 1.0f, 6.0f, 0.5f}}, {"brandLogoPos", {0.0f, 0.0f, 2.0f, 0.0f}}};
    run.textures["brandLogo"] = SolidTexture(kLogoUnit, {}, 1, 2);
    run.textures["brandLogo"].texels = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    run.textures["brandLogo"].filter = GL_NEAREST;
    // Box: h = 0.32, centred at 0.5; points in its upper and lower quarter.
    run.args = {{{0.5f, 0.6f}}, {{0.5f, 0.4f}}};
    run.fragmentSource = ProbeLibrarySource("vec4 probe() { return brandScreen( vec4( 0.0, 0.2, 0.0, 0.4 ), arg( 0 ).xy ); }");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    // Opacity 0.5: l = texel * 0.5, then l + c * (1 - l.a).
    EXPECT_TRUE(Near(result.At(0), {0.5f, 0.1f, 0.0f, 0.7f}, kTolerance)) << "top half";
    EXPECT_TRUE(Near(result.At(1), {0.0f, 0.1f, 0.5f, 0.7f}, kTolerance)) << "bottom half";
}

TEST(BrandKitGLTest, TextLinesMapIntoTheirRowAndStopAtTheLastLine)
{
    // Coverage rises along u, so the value read tells where in the texture the line was read.
    auto textTexture = [] {
        return FunctionTexture(kBrandTexUnit, 4, 4, [](Vec2 uv) { return Vec4{uv.x, 0.0f, 0.0f, 1.0f}; });
    };
    const Vec4 rows[3] = {{0.5f, 1.0f, 0.5f, 4.0f}, {1.0f, 0.5f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 3.0f}};
    const std::vector<std::string> expressions = {
        "brandInk( 0, vec2( 2.0, 0.5 ) )",   // u = 2 / 4 * 0.5
        "brandInk( 1, vec2( 1.0, 0.25 ) )",  // u = 1 / 2 * 1
        "brandInk( 2, vec2( 1.0, 0.5 ) )",   // one past the last line
        "brandInk( -1, vec2( 1.0, 0.5 ) )",
        "brandInk( 0, vec2( 4.5, 0.5 ) )",   // past the line's width
        "brandInk( 0, vec2( -0.1, 0.5 ) )",
        "brandInk( 0, vec2( 2.0, 1.2 ) )",   // above the line
        "vec3( brandW( 0 ), brandW( 1 ), brandW( 2 ) )",
    };
    ProbeRun run;
    run.width = static_cast<int>(expressions.size());
    run.ints["brandLines"] = 2;
    for (int k = 0; k < 3; ++k)
        run.vec4s["brandRow[" + std::to_string(k) + "]"] = rows[k];
    run.textures["brandTex"] = textTexture();
    run.fragmentSource = ProbeExpressionSource(expressions);
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    const Vec4 expected[] = {{0.25f}, {0.5f}, {}, {}, {}, {}, {}, {4.0f, 2.0f, 0.0f}};
    for (size_t i = 0; i < expressions.size(); ++i)
        EXPECT_TRUE(Near(result.At(static_cast<int>(i)), expected[i], kTolerance)) << expressions[i];

    // More lines claimed than the 16 rows that exist: the rows past the array stay out of reach.
    ProbeRun many;
    many.width = 2;
    many.ints["brandLines"] = 20;
    many.vec4s["brandRow[15]"] = rows[1];
    many.textures["brandTex"] = textTexture();
    many.fragmentSource = ProbeExpressionSource({"vec2( brandInk( 15, vec2( 1.0, 0.25 ) ), brandW( 15 ) )",
                                                 "vec2( brandInk( 16, vec2( 1.0, 0.25 ) ), brandW( 16 ) )"});
    const ProbeResult manyResult = RunProbe(many);
    ASSERT_TRUE(manyResult.ok) << manyResult.error;
    EXPECT_TRUE(Near(manyResult.At(0), {0.5f, 2.0f}, kTolerance));
    EXPECT_TRUE(Same(manyResult.At(1), {}));
}

}  // namespace
}  // namespace vyx::test
