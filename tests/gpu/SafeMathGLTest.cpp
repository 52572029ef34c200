// The guarded math functions as the driver runs them: at the arguments where the plain built-ins
// are undefined, and at ordinary arguments where they must give what the plain built-ins give.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vyx::test {
namespace {

using ref::Vec4;

constexpr float kPi = 3.14159265358979f;

struct MathCase {
    const char* expression;  // reads its arguments at run time, so the compiler cannot fold it
    Vec4 a;
    Vec4 b;
    Vec4 c;
    Vec4 expected;
};

// The driver's transcendental functions are approximations; 2e-6 relative is about 16 ulps,
// far inside what any of these guards would be off by if it took the wrong branch.
constexpr float kTolerance = 2e-6f;
// GLSL sets no precision for atan, and llvmpipe's polynomial is off by about 3e-6 radian at 1.
constexpr float kAtanTolerance = 1e-5f;

void ExpectCases(const std::vector<MathCase>& cases, float tolerance = kTolerance)
{
    ProbeRun run;
    std::vector<std::string> expressions;
    for (const MathCase& c : cases) {
        expressions.push_back(c.expression);
        run.args.push_back({c.a, c.b, c.c});
    }
    run.fragmentSource = ProbeExpressionSource(expressions);
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(Near(result.At(static_cast<int>(i)), cases[i].expected, tolerance)) << cases[i].expression
                                                                                         << " with " << Show(cases[i].a)
                                                                                         << ", " << Show(cases[i].b);
}

TEST(SafeMathGLTest, PowUsesTheTinyBaseForNonPositiveBases)
{
    ExpectCases({
        {"fxPow( arg( 0 ).x, arg( 1 ).x )", {0.0f}, {0.0f}, {}, {1.0f}},
        // 1e-30 squared is below the smallest float: "almost 0", not the 1 of (-1)^2.
        {"fxPow( arg( 0 ).x, arg( 1 ).x )", {-1.0f}, {2.0f}, {}, {0.0f}},
        {"fxPow( arg( 0 ).x, arg( 1 ).x )", {0.0f}, {-1.0f}, {}, {1e30f}},
        {"fxPow( arg( 0 ).x, arg( 1 ).x )", {2.0f}, {10.0f}, {}, {1024.0f}},
        {"fxPow( arg( 0 ).x, arg( 1 ).x )", {0.3f}, {2.5f}, {}, {std::pow(0.3f, 2.5f)}},
        {"fxPow( arg( 0 ).xy, arg( 1 ).xy )", {-1.0f, 3.0f}, {2.0f, 2.0f}, {}, {0.0f, 9.0f}},
        {"fxPow( arg( 0 ).xyz, arg( 1 ).xyz )", {0.0f, 0.5f, 4.0f}, {0.0f, 2.0f, 0.5f}, {}, {1.0f, 0.25f, 2.0f}},
        {"fxPow( arg( 0 ), arg( 1 ) )", {-2.0f, 0.0f, 2.0f, 9.0f}, {3.0f, 0.0f, 3.0f, 0.5f}, {}, {0.0f, 1.0f, 8.0f, 3.0f}},
    });
}

TEST(SafeMathGLTest, SqrtOfANegativeValueIsZero)
{
    ExpectCases({
        {"fxSqrt( arg( 0 ).x )", {-1.0f}, {}, {}, {0.0f}},
        {"fxSqrt( arg( 0 ).x )", {0.0f}, {}, {}, {0.0f}},
        {"fxSqrt( arg( 0 ).x )", {2.0f}, {}, {}, {std::sqrt(2.0f)}},
        {"fxSqrt( arg( 0 ).xy )", {-4.0f, 9.0f}, {}, {}, {0.0f, 3.0f}},
        {"fxSqrt( arg( 0 ).xyz )", {-1e-8f, 0.25f, 16.0f}, {}, {}, {0.0f, 0.5f, 4.0f}},
        {"fxSqrt( arg( 0 ) )", {-1.0f, 0.0f, 0.25f, 2.0f}, {}, {}, {0.0f, 0.0f, 0.5f, std::sqrt(2.0f)}},
    });
}

TEST(SafeMathGLTest, LogarithmsOfNonPositiveValuesUseTheTinyArgument)
{
    const float log0 = std::log(1e-30f);    // about -69.08
    const float log20 = std::log2(1e-30f);  // about -99.66
    ExpectCases({
        {"fxLog( arg( 0 ).x )", {0.0f}, {}, {}, {log0}},
        {"fxLog( arg( 0 ).x )", {-5.0f}, {}, {}, {log0}},
        {"fxLog( arg( 0 ).x )", {2.7182817f}, {}, {}, {std::log(2.7182817f)}},
        {"fxLog( arg( 0 ).xyz )", {0.0f, 1.0f, 10.0f}, {}, {}, {log0, 0.0f, std::log(10.0f)}},
        {"fxLog2( arg( 0 ).x )", {0.0f}, {}, {}, {log20}},
        {"fxLog2( arg( 0 ).x )", {-1.0f}, {}, {}, {log20}},
        {"fxLog2( arg( 0 ).x )", {8.0f}, {}, {}, {3.0f}},
        {"fxLog2( arg( 0 ).xyz )", {-1.0f, 1024.0f, 0.1f}, {}, {}, {log20, 10.0f, std::log2(0.1f)}},
    });
    EXPECT_NEAR(log0, -69.08f, 0.01f);
    EXPECT_NEAR(log20, -99.66f, 0.01f);
}

TEST(SafeMathGLTest, AtanOfTheOriginIsZeroAndElsewhereTheQuadrantAngle)
{
    ExpectCases({
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {0.0f}, {0.0f}, {}, {0.0f}},
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {1e-21f}, {-1e-21f}, {}, {0.0f}},
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {-0.0f}, {0.0f}, {}, {0.0f}},
        // Only one tiny argument: the plain angle.
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {1e-19f}, {0.0f}, {}, {kPi / 2.0f}},
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {0.0f}, {-1.0f}, {}, {kPi}},
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {-1.0f}, {-1.0f}, {}, {-0.75f * kPi}},
        {"fxAtan( arg( 0 ).x, arg( 1 ).x )", {0.5f}, {2.0f}, {}, {std::atan2(0.5f, 2.0f)}},
        {"fxAtan( arg( 0 ).x )", {1.0f}, {}, {}, {kPi / 4.0f}},
        {"fxAtan( arg( 0 ).x )", {-1e6f}, {}, {}, {std::atan(-1e6f)}},
    }, kAtanTolerance);
}

TEST(SafeMathGLTest, NormalizeOfAZeroVectorGivesTheFallback)
{
    ExpectCases({
        {"fxNormalize( arg( 0 ).xy )", {0.0f, 0.0f}, {}, {}, {0.0f, 0.0f}},
        {"fxNormalize( arg( 0 ).xyz )", {0.0f, 0.0f, 0.0f}, {}, {}, {0.0f, 0.0f, 1.0f}},
        {"fxNormalize( arg( 0 ) )", {}, {}, {}, {0.0f, 0.0f, 0.0f, 0.0f}},
        // Its length is below the 1e-20 threshold (or flushes to zero): still the fallback.
        {"fxNormalize( arg( 0 ).xyz )", {1e-21f, 0.0f, 0.0f}, {}, {}, {0.0f, 0.0f, 1.0f}},
        {"fxNormalize( arg( 0 ).xy )", {0.0f, -2.0f}, {}, {}, {0.0f, -1.0f}},
        {"fxNormalize( arg( 0 ).xyz )", {3.0f, 0.0f, 4.0f}, {}, {}, {0.6f, 0.0f, 0.8f}},
        {"fxNormalize( arg( 0 ) )", {1.0f, -1.0f, 1.0f, -1.0f}, {}, {}, {0.5f, -0.5f, 0.5f, -0.5f}},
    });
}

TEST(SafeMathGLTest, SmoothstepStepsAtEqualEdgesAndFallsWithReversedEdges)
{
    ExpectCases({
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {0.5f}, {0.5f}, {0.4f}, {0.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {0.5f}, {0.5f}, {0.5f}, {1.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {0.5f}, {0.5f}, {0.6f}, {1.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {1.0f}, {0.0f}, {-1.0f}, {1.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {1.0f}, {0.0f}, {0.25f}, {0.84375f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {1.0f}, {0.0f}, {1.5f}, {0.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {0.0f}, {1.0f}, {0.25f}, {ref::smoothstep(0.0f, 1.0f, 0.25f)}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {0.2f}, {0.9f}, {2.0f}, {1.0f}},
        // Vector x with scalar edges: each component on its own.
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).xy )", {0.5f}, {0.5f}, {0.4f, 0.5f}, {0.0f, 1.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).xyz )", {0.0f}, {1.0f}, {0.25f, -1.0f, 2.0f}, {0.15625f, 0.0f, 1.0f}},
        {"fxSmoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ) )", {0.5f}, {0.5f}, {0.4f, 0.5f, 0.6f, -1.0f}, {0.0f, 1.0f, 1.0f, 0.0f}},
        // Vector edges: each component with its own edges.
        {"fxSmoothstep( arg( 0 ).xy, arg( 1 ).xy, arg( 2 ).xy )", {0.0f, 1.0f}, {1.0f, 0.0f}, {0.25f, 0.25f}, {0.15625f, 0.84375f}},
        {"fxSmoothstep( arg( 0 ).xyz, arg( 1 ).xyz, arg( 2 ).xyz )", {0.5f, 0.0f, 1.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f}},
        {"fxSmoothstep( arg( 0 ), arg( 1 ), arg( 2 ) )", {0.0f, 0.5f, 1.0f, 0.0f}, {1.0f, 0.5f, 0.0f, 2.0f}, {0.25f, 0.5f, 0.25f, 1.0f}, {0.15625f, 1.0f, 0.84375f, 0.5f}},
    });
}

// Probe code passes through the same rewriter as the library and the effect, so the plain names
// written in a shader must land on the guarded forms.
TEST(SafeMathGLTest, PlainCallsInRewrittenTextReachTheGuards)
{
    ExpectCases({
        {"smoothstep( arg( 0 ).x, arg( 1 ).x, arg( 2 ).x )", {0.5f}, {0.5f}, {0.5f}, {1.0f}},
        {"normalize( arg( 0 ).xyz )", {}, {}, {}, {0.0f, 0.0f, 1.0f}},
        {"sqrt( arg( 0 ).x )", {-1.0f}, {}, {}, {0.0f}},
        {"pow( arg( 0 ).x, arg( 1 ).x )", {-1.0f}, {2.0f}, {}, {0.0f}},
        {"atan( arg( 0 ).x, arg( 1 ).x )", {0.0f}, {0.0f}, {}, {0.0f}},
        {"atan( arg( 0 ).x )", {0.0f}, {}, {}, {0.0f}},
        {"log2( arg( 0 ).x )", {0.0f}, {}, {}, {std::log2(1e-30f)}},
        {"log( arg( 0 ).x )", {0.0f}, {}, {}, {std::log(1e-30f)}},
        {"inversesqrt( arg( 0 ).x )", {4.0f}, {}, {}, {0.5f}},
    });
}

}  // namespace
}  // namespace vyx::test
