// The flow's passes drawn on crafted mask fields and read back: every level
// of the pyramid, the terms and the flow against the CPU reference computed
// from the very textures each pass read, and what the flow must find: a
// translation of a fraction of a texel and of several texels a frame, no
// motion where nothing moves, no trust where there is no structure, and its
// clamp.

#include "fx/physics/FlowPass.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"
#include "tests/reference/PhysicsReference.h"
#include "tests/reference/TemporalReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

using namespace vyxgl;
using namespace vyx::test;

namespace {

// The field of every 16:9 output: a grid of 120 x 68 and levels down to 15 x 9.
constexpr int kFieldWidth = 480;
constexpr int kFieldHeight = 270;
constexpr float kDt = 1.0f / 60.0f;
const vyx::Size kGrid = vyx::PhysicsGridSize({kFieldWidth, kFieldHeight});

// A mask field from the soft mask at each field texel's centre (in field
// texels): red and blue follow it, luma is a lit subject's over a dim
// background.
Picture Field(const std::function<float(float x, float y)>& mask)
{
    Picture field(kFieldWidth, kFieldHeight);
    for (int y = 0; y < kFieldHeight; ++y)
        for (int x = 0; x < kFieldWidth; ++x) {
            const float m = mask(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            field.At(x, y) = {m, m, m, 0.05f + 0.35f * m};
        }
    return field;
}

// A soft-edged disc, `radius` field texels to the middle of an edge eight
// texels wide (the soft blur's and the key's softness together); 54 texels
// is a fifth of the picture's height.
Picture Disc(float cx, float cy, float radius = 54.0f)
{
    return Field([=](float x, float y) { return 1.0f - vyx::ref::Smoothstep(radius - 4.0f, radius + 4.0f, std::hypot(x - cx, y - cy)); });
}

struct Tolerance {
    float absolute;
    float relative;
};

void ExpectNear(const Picture& got, const Picture& want, Tolerance tolerance, const std::string& what)
{
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    int mismatches = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const float g[4] = {got.At(x, y).r, got.At(x, y).g, got.At(x, y).b, got.At(x, y).a};
            const float w[4] = {want.At(x, y).r, want.At(x, y).g, want.At(x, y).b, want.At(x, y).a};
            for (int c = 0; c < 4; ++c) {
                if (std::fabs(g[c] - w[c]) <= tolerance.absolute + tolerance.relative * std::fabs(w[c]))
                    continue;
                if (++mismatches <= 4)
                    ADD_FAILURE() << what << " texel (" << x << ", " << y << ") channel " << c << ": got " << g[c]
                                  << ", want " << w[c];
            }
        }
    EXPECT_EQ(mismatches, 0) << what << " values out of tolerance";
}

class FlowGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::CompileFlowPrograms(programs));
        ASSERT_TRUE(quad.Initialise());
        ASSERT_TRUE(vyx::CreateFlowTargets(targets, kGrid));
    }

    void TearDown() override
    {
        caller.Release();
        vyx::ReleaseFlowTargets(targets);
        field.Release();
        quad.Release();
        vyx::ReleaseFlowPrograms(programs);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // One frame of the field: its pyramid into the slot not written last.
    void Step(const Picture& mask, float dt = kDt)
    {
        Fill(field, mask);
        written ^= 1;
        vyx::FlowInputs inputs;
        inputs.maskField = field.Texture();
        inputs.written = written;
        inputs.dt = dt;
        vyx::DrawFlow(programs, quad, targets, inputs);
        lastField = mask;
        lastDt = dt;
    }

    // Every pass of the last frame against the reference, each computed
    // from what that pass read.
    void ExpectEveryPassMatchesTheReference()
    {
        const Picture grid = ReadBack(targets.signal[0][written]);
        ExpectNear(grid, vyx::ref::FlowGrid(lastField, kGrid.width, kGrid.height), {1e-5f, 1e-4f}, "grid signal");
        for (int level = 1; level < vyx::kFlowLevels; ++level) {
            const vyx::Size size = vyx::FlowLevelSize(kGrid, level);
            ExpectNear(ReadBack(targets.signal[level][written]),
                       vyx::ref::FlowDownsample(ReadBack(targets.signal[level - 1][written]), size.width,
                                                size.height),
                       {1e-5f, 1e-4f}, "level " + std::to_string(level) + " signal");
        }
        for (int level = vyx::kFlowLevels - 1; level >= 0; --level) {
            const bool coarsest = level == vyx::kFlowLevels - 1;
            const Picture prior = coarsest ? Picture() : ReadBack(targets.flow[level + 1]);
            const Picture* priorOrNone = coarsest ? nullptr : &prior;
            const Picture terms = ReadBack(targets.terms[level]);
            ExpectNear(terms,
                       vyx::ref::FlowTerms(ReadBack(targets.signal[level][written]),
                                           ReadBack(targets.signal[level][written ^ 1]), priorOrNone, lastDt),
                       {1e-5f, 1e-4f}, "level " + std::to_string(level) + " terms");
            // The solution divides sums of products by a determinant, and
            // converts texels per frame to uv per second (up to 6 x 240).
            ExpectNear(ReadBack(targets.flow[level]), vyx::ref::FlowSolve(terms, priorOrNone, lastDt),
                       {1e-4f, 1e-4f}, "level " + std::to_string(level) + " flow");
        }
    }

    // The flow on the grid, and the reference's explanation of a grid texel.
    Picture Flow() const { return ReadBack(targets.flow[0]); }

    vyx::FlowPrograms programs;
    ffglqs::FullScreenQuad quad;
    vyx::FlowTargets targets;
    ffglqs::RenderTarget field;
    int written = 1;
    Picture lastField;
    float lastDt = kDt;
    CallerState caller;
};

// Frames of a disc that moved since the previous frame, in the middle and
// in a corner (where every read beyond an edge clamps), slow and fast, at
// the frame rates the time step allows.
struct ReferenceCase {
    const char* name;
    float cx, cy;  // the disc now, in field texels
    float dx, dy;  // how far it moved since the previous frame
    float dt;
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlowReferenceTest : public FlowGLTest, public testing::WithParamInterface<ReferenceCase> {};

TEST_P(FlowReferenceTest, EveryPassMatchesTheReference)
{
    const ReferenceCase& c = GetParam();
    Step(Disc(c.cx - c.dx, c.cy - c.dy), c.dt);
    Step(Disc(c.cx, c.cy), c.dt);
    ExpectEveryPassMatchesTheReference();
}

const ReferenceCase kReferenceCases[] = {
    {"middle_a_texel_a_frame", 240.0f, 135.0f, 1.0f, 0.5f, kDt},
    {"middle_a_grid_texel_and_more", 240.0f, 135.0f, 6.0f, -3.0f, kDt},
    {"middle_fast_at_15_fps", 250.0f, 120.0f, 40.0f, 12.0f, 1.0f / 15.0f},
    {"middle_at_240_fps", 240.0f, 135.0f, 1.5f, 0.0f, 1.0f / 240.0f},
    {"bottom_left_corner", 10.0f, 6.0f, 8.0f, 4.0f, kDt},
    {"top_right_corner", 474.0f, 266.0f, 6.0f, 6.0f, kDt},
};

INSTANTIATE_TEST_SUITE_P(Frames, FlowReferenceTest, testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A disc a fifth of the picture high translating steadily at 30 frames a
// second is found at its speed: the mean flow over its inside (the texels
// within three quarters of its radius) within a tenth, every texel of its
// core (within half its radius) within a half, all of them trusted. From a quarter of a grid texel a frame
// to eight (2 uv/s, a dancer's fastest step), which only the coarse levels
// see as a move of a texel or less.
class FlowTranslationTest : public FlowGLTest, public testing::WithParamInterface<float> {};

TEST_P(FlowTranslationTest, FindsTheDiscsVelocity)
{
    const float dt = 1.0f / 30.0f;
    const float step = 4.0f * GetParam();         // field texels a frame
    const float speed = step / kFieldWidth / dt;  // uv per second
    const float cx = 200.0f;
    const float cy = 135.0f;
    Step(Disc(cx - step, cy), dt);
    Step(Disc(cx, cy), dt);
    const Picture flow = Flow();
    double sumX = 0.0, sumY = 0.0;
    int inside = 0;
    for (int y = 0; y < kGrid.height; ++y)
        for (int x = 0; x < kGrid.width; ++x) {
            const float fx = (x + 0.5f) * kFieldWidth / kGrid.width;
            const float fy = (y + 0.5f) * kFieldHeight / kGrid.height;
            if (std::hypot(fx - cx, fy - cy) > 0.75f * 54.0f)
                continue;
            const Rgba& texel = flow.At(x, y);
            if (std::hypot(fx - cx, fy - cy) < 0.5f * 54.0f) {
                EXPECT_NEAR(texel.r, speed, 0.5f * speed) << "texel " << x << ", " << y;
            }
            EXPECT_EQ(texel.b, 1.0f) << "texel " << x << ", " << y << ": confidence";
            sumX += texel.r;
            sumY += texel.g;
            ++inside;
        }
    std::printf("%.4f uv/s: mean flow inside %.4f, %.4f\n", speed, sumX / inside, sumY / inside);
    EXPECT_NEAR(sumX / inside, speed, 0.1 * speed);
    EXPECT_NEAR(sumY / inside, 0.0, 0.1 * speed);
}

INSTANTIATE_TEST_SUITE_P(Steps, FlowTranslationTest, testing::Values(0.25f, 1.0f, 3.0f, 8.0f),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param * 100.0f)) + "_hundredths_of_a_texel";
                         });

// Nothing moves: the flow stays far below the physics' dead zone (0.03 uv/s).
TEST_F(FlowGLTest, AStillDiscHasNoFlow)
{
    const Picture disc = Disc(240.0f, 135.0f);
    Step(disc);
    Step(disc);
    float largest = 0.0f;
    for (const Rgba& texel : Flow().texels)
        largest = std::max(largest, std::hypot(texel.r, texel.g));
    EXPECT_LT(largest, 1e-3f);
}

// A flicker over a field without structure (the whole field brightening)
// would solve to a large flow; it has no structure, so it is not trusted,
// and the regularisation keeps it small.
TEST_F(FlowGLTest, AFlickerWithoutStructureIsNotTrusted)
{
    Step(Field([](float x, float) { return 0.5f + 0.02f * x / kFieldWidth; }));
    Step(Field([](float x, float) { return 0.52f + 0.02f * x / kFieldWidth; }));
    for (int level = 0; level < vyx::kFlowLevels; ++level)
        for (const Rgba& texel : ReadBack(targets.flow[level]).texels) {
            ASSERT_EQ(texel.b, 0.0f) << "level " << level << ": confidence";
            ASSERT_LT(std::hypot(texel.r, texel.g), 0.1f) << "level " << level;
        }
}

// A sharp edge jumping far at 240 frames per second solves beyond 4 uv/s:
// the flow stops there.
TEST_F(FlowGLTest, TheFlowIsClampedToFourUvPerSecond)
{
    auto edge = [](float at) { return Field([=](float x, float) { return x < at ? 1.0f : 0.0f; }); };
    Step(edge(150.0f), 1.0f / 240.0f);
    Step(edge(190.0f), 1.0f / 240.0f);
    float largest = 0.0f;
    for (const Rgba& texel : Flow().texels)
        largest = std::max({largest, std::fabs(texel.r), std::fabs(texel.g)});
    EXPECT_EQ(largest, 4.0f);
}

TEST_F(FlowGLTest, LeavesTheCallersStateAlone)
{
    Step(Disc(230.0f, 135.0f));
    Fill(field, Disc(240.0f, 135.0f));
    caller.SetUp(programs.solve.Handle());
    vyx::FlowInputs inputs;
    inputs.maskField = field.Texture();
    inputs.written = written ^ 1;
    vyx::DrawFlow(programs, quad, targets, inputs);
    caller.ExpectRestored(targets.flow[0]);
}

TEST_F(FlowGLTest, DrawsNothingWhenATargetIsMissing)
{
    Fill(field, Disc(240.0f, 135.0f));
    const Rgba untouched = {0.25f, 0.5f, 0.75f, 1.0f};
    Clear(targets.flow[0], untouched);
    targets.terms[2].Release();
    caller.SetUp(0);
    vyx::FlowInputs inputs;
    inputs.maskField = field.Texture();
    vyx::DrawFlow(programs, quad, targets, inputs);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(caller.draw.Framebuffer()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ExpectPicturesNear(ReadBack(caller.draw), Picture(8, 8, CallerState::kColour), 1e-6f);
    ExpectPicturesNear(ReadBack(targets.flow[0]), Picture(kGrid.width, kGrid.height, untouched), 0.0f);
}

} // namespace
