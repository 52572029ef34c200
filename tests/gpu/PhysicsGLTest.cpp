// The physics pass drawn on crafted signals, flows and histories and read
// back: every frame is compared with the CPU reference computed from the
// very textures the pass read, and the scenarios that matter (warm-up, no
// trusted flow, a still subject, a subject that starts moving and stops,
// the flow's dead zone, extreme input) are checked for the behaviour they
// must show over several frames.

#include "fx/physics/PhysicsPass.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"
#include "tests/reference/PhysicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace vyxgl;
using namespace vyx::test;

namespace {

// Smaller than the production grid (120 wide) to keep every frame cheap;
// nothing in the pass depends on the size but the texel step it reads.
constexpr int kWidth = 64;
constexpr int kHeight = 16;
constexpr float kDt = 1.0f / 60.0f;

using Texel = std::function<Rgba(float x, float y)>;

// A picture from a function of the texel centre, in texels.
Picture Make(const Texel& texel)
{
    Picture picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.At(x, y) = texel(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    return picture;
}

Picture Uniform(const Rgba& value)
{
    return Picture(kWidth, kHeight, value);
}

float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The grid's (signal, soft mask) of a subject whose soft mask is given:
// the signal a lit subject's over a dim background.
Rgba SignalTexel(float mask)
{
    return {0.75f * mask + 0.25f * (0.05f + 0.35f * mask), mask, 0.0f, 0.0f};
}

float DiscMask(float x, float y, float cx, float cy, float radius)
{
    return 1.0f - Smoothstep(radius - 1.0f, radius + 1.0f, std::hypot(x - cx, y - cy));
}

Picture DiscSignal(float cx, float cy, float radius)
{
    return Make([=](float x, float y) { return SignalTexel(DiscMask(x, y, cx, cy, radius)); });
}

// A flow of `velocity` uv/s where the mask of the disc is, trusted as far
// as it is there.
Picture DiscFlow(float cx, float cy, float radius, float vx, float vy)
{
    return Make([=](float x, float y) {
        const float m = DiscMask(x, y, cx, cy, radius);
        return Rgba{vx * m, vy * m, m, 0.0f};
    });
}

// A spring state at rest after seeing `signal`.
Picture SpringAtRest(const Picture& signal)
{
    Picture spring(signal.width, signal.height);
    for (size_t i = 0; i < signal.texels.size(); ++i)
        spring.texels[i] = {0.0f, 0.0f, signal.texels[i].r, signal.texels[i].g};
    return spring;
}

float SignedUnit(std::mt19937& random)
{
    return static_cast<float>(random() >> 8) / 16777216.0f * 2.0f - 1.0f;
}

// A lively history: velocities, displacements and spring velocities of
// either sign, different in every texel.
Picture RandomPhysics(std::uint32_t seed)
{
    std::mt19937 random(seed);
    return Make([&](float, float) {
        return Rgba{0.5f * SignedUnit(random), 0.5f * SignedUnit(random), 0.03f * SignedUnit(random),
                    0.03f * SignedUnit(random)};
    });
}

Picture WithSpringVelocities(Picture spring, std::uint32_t seed)
{
    std::mt19937 random(seed);
    for (Rgba& texel : spring.texels) {
        texel.r = 0.3f * SignedUnit(random);
        texel.g = 0.3f * SignedUnit(random);
    }
    return spring;
}

struct Tolerance {
    float absolute;
    float relative;
};

// Full float targets: the pass and the reference differ by float rounding
// in sums of a few terms, which the acceleration's division by dt (up to
// 240) enlarges; a wrong constant or term moves a result by far more.
constexpr Tolerance kFloatTargets = {2e-5f, 1e-4f};
// The production format, half float: a store may drop the last bit instead
// of rounding (llvmpipe truncates), so one step, 2^-10 of the value. The
// history the pass reads is read back as stored, so the rounding does not
// build up across frames.
constexpr Tolerance kHalfTargets = {2e-5f, 1.0f / 1024.0f};

void ExpectNearReference(const Picture& got, const Picture& want, Tolerance tolerance, const char* what)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    auto near = [&](float g, float w) { return std::fabs(g - w) <= tolerance.absolute + tolerance.relative * std::fabs(w); };
    int mismatches = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const Rgba& g = got.At(x, y);
            const Rgba& w = want.At(x, y);
            if (near(g.r, w.r) && near(g.g, w.g) && near(g.b, w.b) && near(g.a, w.a))
                continue;
            if (++mismatches <= 6)
                ADD_FAILURE() << what << " texel (" << x << ", " << y << "): got (" << g.r << ", " << g.g << ", " << g.b
                              << ", " << g.a << "), want (" << w.r << ", " << w.g << ", " << w.b << ", " << w.a << ")";
        }
    EXPECT_EQ(mismatches, 0) << what << " texels out of tolerance";
}

struct Uniforms {
    float dt = kDt;
    float warm = 1.0f;
    float inertia = 1.0f;
};

class PhysicsGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::CompilePhysicsProgram(program));
        ASSERT_TRUE(quad.Initialise());
    }

    void TearDown() override
    {
        caller.Release();
        for (ffglqs::MultiTargetFramebuffer& framebuffer : written)
            framebuffer.Release();
        for (int k = 0; k < 2; ++k) {
            springs[k].Release();
            physics[k].Release();
        }
        for (ffglqs::RenderTarget* target : {&signal, &flow, &sums})
            target->Release();
        quad.Release();
        program.Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Both slots in `format` (the production targets are half float), slot
    // 0 holding the history the first frame reads.
    void Start(const Picture& signalPicture, const Picture& flowPicture, const Picture& history,
               const Picture& spring, GLenum format = GL_RGBA32F)
    {
        tolerance = format == GL_RGBA32F ? kFloatTargets : kHalfTargets;
        ASSERT_TRUE(sums.Create(kWidth, kHeight, format));
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(springs[k].Create(kWidth, kHeight, format));
            ASSERT_TRUE(physics[k].Create(kWidth, kHeight, format));
            ASSERT_TRUE(written[k].Create({&springs[k], &physics[k], &sums}));
        }
        current = 0;
        SetInputs(signalPicture, flowPicture);
        Upload(physics[0], history);
        Upload(springs[0], spring);
    }

    // This frame's signal and flow, in full float as the flow makes them.
    void SetInputs(const Picture& signalPicture, const Picture& flowPicture)
    {
        Fill(signal, signalPicture);
        Fill(flow, flowPicture);
        signalNow = signalPicture;
        flowNow = flowPicture;
    }

    // One frame: reads the current slot, writes the other and flips, then
    // compares every output with the reference computed from what the pass
    // read (read back, so half float rounding is part of the input).
    void Step(const Uniforms& uniforms = {})
    {
        lastHistory = ReadBack(physics[current]);
        lastSpring = ReadBack(springs[current]);
        vyx::PhysicsInputs inputs;
        inputs.signal = signal.Texture();
        inputs.flow = flow.Texture();
        inputs.physicsField = physics[current].Texture();
        inputs.springState = springs[current].Texture();
        inputs.dt = uniforms.dt;
        inputs.warm = uniforms.warm;
        inputs.inertia = uniforms.inertia;
        vyx::DrawPhysics(program, quad, written[current ^ 1], inputs);
        current ^= 1;

        lastSignal = signalNow;
        lastFlow = flowNow;
        lastFrame = {&lastSignal, &lastFlow, &lastHistory, &lastSpring, uniforms.dt, uniforms.warm, uniforms.inertia};
        const vyx::ref::PhysicsOutputs want = vyx::ref::PhysicsPass(lastFrame);
        ExpectNearReference(Physics(), want.physics, tolerance, "physics field");
        ExpectNearReference(Spring(), want.spring, tolerance, "spring state");
        ExpectNearReference(ReadBack(sums), want.sums, tolerance, "inertia sums");
    }

    Picture Physics() const { return ReadBack(physics[current]); }
    Picture Spring() const { return ReadBack(springs[current]); }

    // The reference's inner values for a texel of the frame just drawn.
    vyx::ref::PhysicsTexel Explain(int x, int y) const { return vyx::ref::PhysicsAt(lastFrame, x, y); }

    static void Upload(const ffglqs::RenderTarget& target, const Picture& picture)
    {
        glBindTexture(GL_TEXTURE_2D, target.Texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT,
                        picture.texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    ffglqs::ShaderProgram program;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget signal;
    ffglqs::RenderTarget flow;
    ffglqs::RenderTarget sums;
    ffglqs::RenderTarget springs[2];
    ffglqs::RenderTarget physics[2];
    ffglqs::MultiTargetFramebuffer written[2];
    int current = 0;
    Picture signalNow, flowNow;
    Picture lastSignal, lastFlow, lastHistory, lastSpring;
    vyx::ref::PhysicsFrame lastFrame;
    Tolerance tolerance = kFloatTargets;
    CallerState caller;
};

// Single frames of lively input: a disc whose flow is trusted, over a random
// history, in the middle and in a corner (where every read beyond the edge
// clamps), at the frame rates the time step allows and at several inertias.
struct ReferenceCase {
    const char* name;
    float cx, cy;
    Uniforms uniforms;
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhysicsReferenceTest : public PhysicsGLTest, public testing::WithParamInterface<ReferenceCase> {};

TEST_P(PhysicsReferenceTest, EveryOutputMatchesTheReference)
{
    const ReferenceCase& c = GetParam();
    const Picture disc = DiscSignal(c.cx, c.cy, 5.0f);
    Start(disc, DiscFlow(c.cx, c.cy, 5.0f, 0.7f, -0.3f), RandomPhysics(11u),
          WithSpringVelocities(SpringAtRest(disc), 12u));
    Step(c.uniforms);
    const vyx::ref::PhysicsTexel centre = Explain(static_cast<int>(c.cx), static_cast<int>(c.cy));
    EXPECT_GT(centre.confidence, 0.9f * c.uniforms.warm) << "the case means something where the flow is trusted";
}

const ReferenceCase kReferenceCases[] = {
    {"middle", 24.0f, 8.0f, {}},
    {"middle_at_15_fps_inertia_2", 24.0f, 8.0f, {1.0f / 15.0f, 1.0f, 2.0f}},
    {"middle_at_240_fps_inertia_half", 24.0f, 8.0f, {1.0f / 240.0f, 1.0f, 0.5f}},
    {"bottom_left_corner", 2.0f, 1.5f, {}},
    {"top_right_corner", 61.0f, 14.5f, {}},
};

INSTANTIATE_TEST_SUITE_P(Frames, PhysicsReferenceTest, testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two frames after a reset have no valid previous signal: nothing moves
// and nothing springs, yet the signal and soft mask go on to the spring
// state and the soft mask to the inertia sums.
TEST_F(PhysicsGLTest, WarmUpWritesOnlyTheSignal)
{
    const Picture disc = DiscSignal(24.0f, 8.0f, 5.0f);
    Start(disc, DiscFlow(24.0f, 8.0f, 5.0f, 1.0f, 0.5f), RandomPhysics(21u),
          WithSpringVelocities(SpringAtRest(DiscSignal(20.0f, 6.0f, 5.0f)), 22u));
    Step({kDt, 0.0f, 1.0f});
    ExpectPicturesNear(Physics(), Uniform({}), 0.0f);
    ExpectPicturesNear(Spring(), SpringAtRest(disc), 1e-6f);
    const Picture sums = ReadBack(this->sums);
    for (size_t i = 0; i < sums.texels.size(); ++i) {
        ASSERT_EQ(sums.texels[i].r, 0.0f);
        ASSERT_EQ(sums.texels[i].g, 0.0f);
        ASSERT_NEAR(sums.texels[i].b, disc.texels[i].g, 1e-6f);
    }
}

// Where the flow is not trusted (however large it is) velocity is only
// carried over from the neighbours and decays by keep every frame, slower
// inside the body than in empty space.
struct FlatCase {
    const char* name;
    float maskLeft; // the soft mask runs linearly from left to right
    float maskRight;
};

void PrintTo(const FlatCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhysicsFlatTest : public PhysicsGLTest, public testing::WithParamInterface<FlatCase> {};

float Keep(float mask)
{
    const float inside = Smoothstep(0.3f, 0.7f, mask);
    return std::exp(-kDt * (4.0f * (1.0f - inside) + 1.5f * inside));
}

TEST_P(PhysicsFlatTest, VelocityComesFromNeighboursAndDecaysByKeep)
{
    const FlatCase& c = GetParam();
    auto maskAt = [&](float x) { return c.maskLeft + (c.maskRight - c.maskLeft) * x / kWidth; };
    const Picture signalPicture = Make([&](float x, float) { return SignalTexel(maskAt(x)); });
    const Rgba v0 = {0.5f, -0.25f, 0.0f, 0.0f};
    Start(signalPicture, Uniform({3.0f, -2.0f, 0.0f, 0.0f}), Uniform(v0), SpringAtRest(signalPicture));

    constexpr int kFrames = 8;
    for (int frame = 1; frame <= kFrames; ++frame)
        Step();
    // A mix of neighbours and its own history decays at least by the
    // smallest keep and at most by the largest; a uniform mask pins it.
    const float slowest = std::pow(Keep(std::max(c.maskLeft, c.maskRight)), static_cast<float>(kFrames));
    const float fastest = std::pow(Keep(std::min(c.maskLeft, c.maskRight)), static_cast<float>(kFrames));
    const Picture out = Physics();
    for (int x = 0; x < kWidth; ++x) {
        const Rgba& texel = out.At(x, kHeight / 2);
        EXPECT_GE(texel.r, v0.r * fastest - 1e-5f) << "x " << x;
        EXPECT_LE(texel.r, v0.r * slowest + 1e-5f) << "x " << x;
        EXPECT_NEAR(texel.g / texel.r, v0.g / v0.r, 1e-4f) << "x " << x << ": no flow bends it";
    }
}

const FlatCase kFlatCases[] = {
    {"empty_space", 0.0f, 0.0f},
    {"half_inside", 0.5f, 0.5f},
    {"all_body", 1.0f, 1.0f},
    {"from_empty_space_into_the_body", 0.0f, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(Fields, PhysicsFlatTest, testing::ValuesIn(kFlatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A still subject: its trusted flow is 0, so a displacement left by earlier
// motion rings down on its own. As a continuous spring (stiffness 101,
// damping ratio 0.35) released from rest it would cross zero after 0.20 s
// (12 frames), swing to -0.31 of its start at 0.33 s (20 frames) and be
// within 1% of rest by 1.5 s; the explicit steps keep that.
class PhysicsFormatTest : public PhysicsGLTest, public testing::WithParamInterface<GLenum> {};

TEST_P(PhysicsFormatTest, AStillSubjectsDisplacementRingsDownWithOvershoot)
{
    const Picture disc = DiscSignal(24.0f, 8.0f, 5.0f);
    const float d0 = 0.04f;
    Start(disc, Uniform({0.0f, 0.0f, 1.0f, 0.0f}), Uniform({0.0f, 0.0f, d0, -0.5f * d0}), SpringAtRest(disc),
          GetParam());

    constexpr int kFrames = 90;
    std::vector<float> dx;
    for (int frame = 1; frame <= kFrames; ++frame) {
        Step();
        const Picture out = Physics();
        for (const Rgba& texel : out.texels) {
            ASSERT_EQ(texel.r, 0.0f) << "frame " << frame;
            ASSERT_EQ(texel.g, 0.0f) << "frame " << frame;
            ASSERT_NEAR(texel.a, -0.5f * texel.b, 1e-4f * d0) << "frame " << frame << ": the axes are independent";
        }
        dx.push_back(out.At(24, 8).b);
    }
    const auto firstNegative = std::find_if(dx.begin(), dx.end(), [](float d) { return d < 0.0f; });
    ASSERT_NE(firstNegative, dx.end()) << "no overshoot";
    const auto lowest = std::min_element(dx.begin(), dx.end());
    EXPECT_GE(firstNegative - dx.begin() + 1, 10);
    EXPECT_LE(firstNegative - dx.begin() + 1, 15);
    EXPECT_GE(lowest - dx.begin() + 1, 17);
    EXPECT_LE(lowest - dx.begin() + 1, 24);
    EXPECT_LT(*lowest, -0.22f * d0);
    EXPECT_GT(*lowest, -0.40f * d0);
    EXPECT_LT(std::fabs(dx.back()), 0.01f * d0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PhysicsFormatTest, testing::Values(GL_RGBA32F, GL_RGBA16F),
                         [](const auto& info) { return info.param == GL_RGBA32F ? "float" : "half_float"; });

// A subject that was moving stands still. Where its flow, zero, is trusted
// it takes 0.6 of the velocity on top of keep; in empty space keep alone
// acts. Either way the velocity falls every frame without turning back, and
// as the body slows the load it carries swings on forwards, against the
// (negative) acceleration.
TEST_F(PhysicsGLTest, AStillSubjectStopsAndItsLoadSwingsOn)
{
    const Picture disc = DiscSignal(24.0f, 8.0f, 5.0f);
    const float v0 = 0.5f;
    Start(disc, DiscFlow(24.0f, 8.0f, 5.0f, 0.0f, 0.0f), Uniform({v0, 0.0f, 0.0f, 0.0f}), SpringAtRest(disc));
    const int body[2] = {24, 8};
    const int empty[2] = {60, 8};

    // From a uniform history the ring reads v0 as well.
    Step();
    ASSERT_EQ(Explain(body[0], body[1]).confidence, 1.0f);
    ASSERT_EQ(Explain(empty[0], empty[1]).confidence, 0.0f);
    EXPECT_NEAR(Physics().At(body[0], body[1]).r, 0.4f * Keep(1.0f) * v0, 1e-6f);
    EXPECT_NEAR(Physics().At(empty[0], empty[1]).r, Keep(0.0f) * v0, 1e-6f);

    Rgba previous[2] = {Physics().At(body[0], body[1]), Physics().At(empty[0], empty[1])};
    for (int frame = 2; frame <= 20; ++frame) {
        Step();
        const Rgba now[2] = {Physics().At(body[0], body[1]), Physics().At(empty[0], empty[1])};
        for (int k = 0; k < 2; ++k) {
            EXPECT_LT(now[k].r, previous[k].r) << "frame " << frame << (k == 0 ? " body" : " empty");
            EXPECT_GE(now[k].r, 0.0f) << "frame " << frame << (k == 0 ? " body" : " empty");
            previous[k] = now[k];
        }
        EXPECT_GT(now[0].b, 0.0f) << "frame " << frame;
    }
}

// A body that starts moving right at 0.8 uv/s, its flow trusted, for six
// frames, then stands: its velocity follows the flow, and the load lags,
// displaced to the left; once the body stops it swings past rest to the
// right. With no inertia nothing is displaced.
class PhysicsLagTest : public PhysicsGLTest, public testing::WithParamInterface<float> {};

TEST_P(PhysicsLagTest, ABodyStartingToMoveLagsAndOvershootsWhenItStops)
{
    const float inertia = GetParam();
    constexpr int kMoving = 6;
    constexpr float kSpeed = 0.8f;
    const Uniforms uniforms = {kDt, 1.0f, inertia};
    const Picture body = DiscSignal(30.0f, 8.0f, 12.0f);
    Start(body, DiscFlow(30.0f, 8.0f, 12.0f, kSpeed, 0.0f), Uniform({}), SpringAtRest(body));
    const int x = 30;
    const int y = 8;

    auto expectNoDisplacement = [&](int frame) {
        for (const Rgba& texel : Physics().texels)
            ASSERT_TRUE(texel.b == 0.0f && texel.a == 0.0f) << "frame " << frame;
        for (const Rgba& texel : Spring().texels)
            ASSERT_TRUE(texel.r == 0.0f && texel.g == 0.0f) << "frame " << frame;
    };
    for (int frame = 1; frame <= kMoving; ++frame) {
        Step(uniforms);
        const Rgba centre = Physics().At(x, y);
        EXPECT_GT(centre.r, 0.3f) << "frame " << frame;
        EXPECT_NEAR(centre.g, 0.0f, 1e-6f) << "frame " << frame;
        if (inertia == 0.0f) {
            expectNoDisplacement(frame);
        } else {
            EXPECT_LT(centre.b, 0.0f) << "frame " << frame;
        }
    }
    EXPECT_NEAR(Physics().At(x, y).r, kSpeed, 0.05f * kSpeed) << "the velocity has followed the flow";
    SetInputs(body, DiscFlow(30.0f, 8.0f, 12.0f, 0.0f, 0.0f));
    float largest = -1.0f;
    for (int frame = kMoving + 1; frame <= kMoving + 40; ++frame) {
        Step(uniforms);
        if (inertia == 0.0f) {
            expectNoDisplacement(frame);
        }
        largest = std::max(largest, Physics().At(x, y).b);
    }
    if (inertia > 0.0f) {
        EXPECT_GT(largest, 0.01f * inertia) << "no overshoot once the body stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Inertia, PhysicsLagTest, testing::Values(0.0f, 1.0f, 2.0f),
                         [](const auto& info) { return "inertia_" + std::to_string(static_cast<int>(info.param)); });

// Keying and sensor noise is not motion: a trusted flow below 0.03 uv/s
// counts as none, one above 0.09 counts fully, and one between in part.
struct DeadZoneCase {
    float flow;
    float counted; // the share of it the velocity takes
};

class PhysicsDeadZoneTest : public PhysicsGLTest, public testing::WithParamInterface<DeadZoneCase> {};

TEST_P(PhysicsDeadZoneTest, ASlowFlowIsNoMotion)
{
    const Picture body = Uniform(SignalTexel(1.0f));
    Start(body, Uniform({GetParam().flow, 0.0f, 1.0f, 0.0f}), Uniform({}), SpringAtRest(body));
    Step();
    EXPECT_NEAR(Physics().At(kWidth / 2, kHeight / 2).r, 0.6f * GetParam().counted * GetParam().flow, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Flows, PhysicsDeadZoneTest,
                         testing::Values(DeadZoneCase{0.025f, 0.0f}, DeadZoneCase{0.06f, 0.5f},
                                         DeadZoneCase{0.2f, 1.0f}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(std::lround(info.param.flow * 1000.0f))) +
                                    "_thousandths_uv_per_second";
                         });

// Extreme input stays within the clamps, and reaches them: the acceleration
// (a history of +-40 uv/s) at 6 uv/s^2, seen in the spring velocity it
// drives from rest, 6 x 3 x inertia x dt; the displacement (near the limit
// with a fast spring) at 0.08 uv.
struct ClampCase {
    const char* name;
    Picture history;
    Picture springVelocity; // red and green only
    bool springOutput;      // which output shows the clamp, in red and green
    int firstChannel;       // 0 red and green, 2 blue and alpha
    float bound;
};

void PrintTo(const ClampCase& c, std::ostream* os)
{
    *os << c.name;
}

Picture Checkerboard(const Rgba& value)
{
    return Make([=](float x, float y) {
        const float s = (static_cast<int>(x) + static_cast<int>(y)) % 2 == 0 ? 1.0f : -1.0f;
        return Rgba{s * value.r, s * value.g, s * value.b, s * value.a};
    });
}

std::vector<ClampCase> ClampCases()
{
    return {
        {"acceleration", Checkerboard({40.0f, 40.0f, 0.0f, 0.0f}), Uniform({}), true, 0, 6.0f * 3.0f * 2.0f * kDt},
        {"displacement", Checkerboard({0.0f, 0.0f, 0.079f, 0.079f}), Checkerboard({30.0f, 30.0f, 0.0f, 0.0f}), false,
         2, 0.08f},
    };
}

class PhysicsClampTest : public PhysicsGLTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(PhysicsClampTest, ExtremeInputStaysWithinTheClamp)
{
    const ClampCase& c = GetParam();
    const Picture body = Uniform(SignalTexel(1.0f));
    Picture spring = SpringAtRest(body);
    for (size_t i = 0; i < spring.texels.size(); ++i) {
        spring.texels[i].r = c.springVelocity.texels[i].r;
        spring.texels[i].g = c.springVelocity.texels[i].g;
    }
    Start(body, Uniform({}), c.history, spring);
    Step({kDt, 1.0f, 2.0f});
    const Picture out = c.springOutput ? Spring() : Physics();
    float largest = 0.0f;
    for (const Rgba& texel : out.texels) {
        const float channels[4] = {texel.r, texel.g, texel.b, texel.a};
        for (int k = c.firstChannel; k < c.firstChannel + 2; ++k)
            largest = std::max(largest, std::fabs(channels[k]));
    }
    EXPECT_LE(largest, c.bound * (1.0f + 1e-6f));
    EXPECT_GE(largest, c.bound * (1.0f - 1e-5f)) << "the case does not reach its clamp";
}

INSTANTIATE_TEST_SUITE_P(Clamps, PhysicsClampTest, testing::ValuesIn(ClampCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsGLTest, LeavesTheCallersStateAlone)
{
    const Picture disc = DiscSignal(24.0f, 8.0f, 5.0f);
    Start(disc, DiscFlow(24.0f, 8.0f, 5.0f, 0.5f, 0.0f), RandomPhysics(31u), SpringAtRest(disc));
    caller.SetUp(program.Handle());
    vyx::PhysicsInputs inputs;
    inputs.signal = signal.Texture();
    inputs.flow = flow.Texture();
    inputs.physicsField = physics[0].Texture();
    inputs.springState = springs[0].Texture();
    vyx::DrawPhysics(program, quad, written[1], inputs);
    caller.ExpectRestored(physics[1]);
}

TEST_F(PhysicsGLTest, DrawsNothingWithoutItsFramebuffer)
{
    const Picture disc = DiscSignal(24.0f, 8.0f, 5.0f);
    Start(disc, Uniform({}), Uniform({}), SpringAtRest(disc));
    const Rgba untouched = {0.25f, 0.5f, 0.75f, 1.0f};
    Clear(physics[1], untouched);
    Clear(springs[1], untouched);
    written[1].Release();
    caller.SetUp(program.Handle());
    vyx::PhysicsInputs inputs;
    inputs.signal = signal.Texture();
    inputs.flow = flow.Texture();
    inputs.physicsField = physics[0].Texture();
    inputs.springState = springs[0].Texture();
    inputs.warm = 1.0f;
    vyx::DrawPhysics(program, quad, written[1], inputs);

    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program.Handle())) << "nothing was bound";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ExpectPicturesNear(ReadBack(caller.draw), Picture(8, 8, CallerState::kColour), 1e-6f);
    ExpectPicturesNear(ReadBack(physics[1]), Uniform(untouched), 0.0f);
    ExpectPicturesNear(ReadBack(springs[1]), Uniform(untouched), 0.0f);
}

} // namespace
