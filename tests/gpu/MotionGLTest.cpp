// The motion history and the motion reveal drawn on crafted inputs in float
// targets and read back: uniform pictures against values worked out by
// hand, shaped and random pictures against the CPU reference, and the GL
// state left behind.

#include "fx/passes/FixedPass.h"
#include "fx/passes/MotionPass.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"
#include "tests/reference/TemporalReference.h"

#include "EmbeddedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

using namespace vyxgl;
using namespace vyx::test;

namespace {

constexpr int kFieldWidth = 24;
constexpr int kFieldHeight = 12;
constexpr int kRevealWidth = 16;
constexpr int kRevealHeight = 12;

// Values are a few float operations from exact; the steepest smoothstep
// here (sensitivity 1) multiplies a rounding of 1e-7 by about 40.
constexpr float kTolerance = 1e-5f;

float Unit(std::mt19937& random)
{
    return static_cast<float>(random() >> 8) / 16777216.0f;
}

class MotionGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::CompileFixedPass(motionProgram, MotionHistoryProbe()));
        ASSERT_TRUE(vyx::CompileRevealProgram(revealProgram));
        ASSERT_TRUE(quad.Initialise());
    }

    void TearDown() override
    {
        caller.Release();
        for (ffglqs::RenderTarget* target : {&input, &previous, &history, &output})
            target->Release();
        quad.Release();
        motionProgram.Release();
        revealProgram.Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    struct MotionInputs {
        float sens = 0.5f;
        float decay = 0.9f;
        float sixtieths = 1.0f;
        float warm = 0.0f;
    };

    // The mask field (its alpha, the luma under each texel, is all that is
    // read of it) and the previous motion field.
    MotionInputs Prepare(const Picture& field, const Picture& before)
    {
        Fill(input, field);
        Fill(previous, before);
        output.Release();
        EXPECT_TRUE(output.Create(before.width, before.height, GL_RGBA32F));
        return {};
    }

    // fxMotionHistory, the production text, around a main of the test's:
    // what the mask field's finishing draw writes for each finished texel.
    static std::string MotionHistoryProbe()
    {
        const char* main = "#version 410 core\n"
                           "in vec2 uv;\n"
                           "out vec4 fragColor;\n"
                           "uniform sampler2D fieldTex;\n"
                           "uniform vec2 fieldTexel;\n"
                           "uniform float sens;\n"
                           "uniform float decay;\n"
                           "uniform float sixtieths;\n"
                           "uniform float warm;\n"
                           "void main() { fragColor = fxMotionHistory( texture( fieldTex, uv ).a, uv, fieldTexel, sens, decay, "
                           "sixtieths, warm ); }\n";
        return vyx::WithLibrary(main, vyx::text::fx_passes_motion);
    }

    Picture DrawMotion(const MotionInputs& inputs)
    {
        vyx::FixedPassDraw draw(motionProgram, output, {input.Texture(), previous.Texture()});
        motionProgram.SetSampler("fieldTex", 0);
        motionProgram.SetSampler("prevMotion", 1);
        motionProgram.SetVec2("fieldTexel", 1.0f / static_cast<float>(output.Width()),
                              1.0f / static_cast<float>(output.Height()));
        motionProgram.SetFloat("sens", inputs.sens);
        motionProgram.SetFloat("decay", inputs.decay);
        motionProgram.SetFloat("sixtieths", inputs.sixtieths);
        motionProgram.SetFloat("warm", inputs.warm);
        quad.Draw();
        return ReadBack(output);
    }

    vyx::RevealInputs PrepareReveal(const Picture& now, const Picture& before,
                                    const Picture& trail)
    {
        Fill(input, now);
        Fill(previous, before);
        Fill(history, trail);
        output.Release();
        EXPECT_TRUE(output.Create(now.width, now.height, GL_RGBA32F));

        // Each frame premultiplied in one texture, as its own colour texel
        // and alpha: the stabilised input reads back as that picture.
        vyx::RevealInputs inputs;
        inputs.currentColour = inputs.currentAlpha = input.Texture();
        inputs.previousColour = inputs.previousAlpha = previous.Texture();
        inputs.history = history.Texture();
        inputs.threshold = 0.074f; // Motion_Sens 0.6
        inputs.decay = 0.92f;
        inputs.warm = 1.0f;
        return inputs;
    }

    Picture DrawReveal(const vyx::RevealInputs& inputs)
    {
        vyx::DrawReveal(revealProgram, quad, output, inputs);
        return ReadBack(output);
    }

    ffglqs::ShaderProgram motionProgram;
    ffglqs::ShaderProgram revealProgram;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget input;
    ffglqs::RenderTarget previous;
    ffglqs::RenderTarget history;
    ffglqs::RenderTarget output;
    CallerState caller;
};

// A mask field over a uniform picture of `colour`: alpha is its luma as
// stored (the mask field's tests check that it is).
Picture LumaField(const Rgba& colour)
{
    return Picture(kFieldWidth, kFieldHeight, {0.5f, 0.5f, 0.5f, vyx::ref::StoredLuma(colour)});
}

Picture Field(const Rgba& value)
{
    return Picture(kFieldWidth, kFieldHeight, value);
}

// ---------------------------------------------------------------------------
// Motion history

// A uniform input under a uniform previous field: every texel the same.
struct HistoryCase {
    const char* name;
    Rgba input;
    Rgba previous; // (history, raw, luma, 1)
    float sens;
    float decay;
    float warm;
    Rgba expected;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class MotionHistoryUniformTest : public MotionGLTest,
                                 public testing::WithParamInterface<HistoryCase> {};

TEST_P(MotionHistoryUniformTest, CountsTheLumaChangeAndFadesTheTrail)
{
    const HistoryCase& c = GetParam();
    MotionInputs inputs = Prepare(LumaField(c.input), Field(c.previous));
    inputs.sens = c.sens;
    inputs.decay = c.decay;
    inputs.warm = c.warm;
    ExpectPicturesNear(DrawMotion(inputs), Field(c.expected), kTolerance);
}

// Sensitivity 1 counts from a change of 0.012 to 0.05, sensitivity 0 from
// 0.14 to 0.37; just past the start smoothstep gives 0.0020411 (1 / 38 of
// the band) and 0.0055067 (1 / 23).
const HistoryCase kHistoryCases[] = {
    {"still_uniform_trail_decays", Grey(0.4f), {0.5f, 0.3f, 0.4f, 1}, 0.5f, 0.92f, 1.0f,
     {0.46f, 0, 0.4f, 1}},
    {"still_without_trail", Grey(0.4f), {0, 0, 0.4f, 1}, 0.5f, 0.92f, 1.0f, {0, 0, 0.4f, 1}},
    {"decay_0_99_at_30_fps", Grey(0.4f), {1, 0, 0.4f, 1}, 0.5f, 0.9801f, 1.0f,
     {0.9801f, 0, 0.4f, 1}},
    {"sens_1_below_the_start", Grey(0.5f), {0, 0, 0.489f, 1}, 1.0f, 0.92f, 1.0f, {0, 0, 0.5f, 1}},
    {"sens_1_starts_at_0_012", Grey(0.5f), {0, 0, 0.487f, 1}, 1.0f, 0.92f, 1.0f,
     {0.0020411f, 0.0020411f, 0.5f, 1}},
    {"sens_1_half_way", Grey(0.5f), {0, 0, 0.469f, 1}, 1.0f, 0.92f, 1.0f, {0.5f, 0.5f, 0.5f, 1}},
    {"sens_1_counts_fully_at_0_05", Grey(0.5f), {0, 0, 0.45f, 1}, 1.0f, 0.92f, 1.0f,
     {1, 1, 0.5f, 1}},
    {"sens_0_below_the_start", Grey(0.5f), {0, 0, 0.37f, 1}, 0.0f, 0.92f, 1.0f, {0, 0, 0.5f, 1}},
    {"sens_0_starts_at_0_14", Grey(0.5f), {0, 0, 0.35f, 1}, 0.0f, 0.92f, 1.0f,
     {0.0055067f, 0.0055067f, 0.5f, 1}},
    {"sens_0_half_way", Grey(0.5f), {0, 0, 0.245f, 1}, 0.0f, 0.92f, 1.0f, {0.5f, 0.5f, 0.5f, 1}},
    {"sens_0_counts_fully_at_0_37", Grey(0.5f), {0, 0, 0.13f, 1}, 0.0f, 0.92f, 1.0f,
     {1, 1, 0.5f, 1}},
    {"falling_luma_counts", Grey(0.45f), {0, 0, 0.5f, 1}, 1.0f, 0.92f, 1.0f, {1, 1, 0.45f, 1}},
    {"new_motion_sets_the_trail", Grey(0.5f), {0.3f, 0, 0.1f, 1}, 1.0f, 0.92f, 1.0f,
     {1, 1, 0.5f, 1}},
    {"trail_above_weak_motion", Grey(0.5f), {0.8f, 0, 0.469f, 1}, 1.0f, 0.92f, 1.0f,
     {0.736f, 0.5f, 0.5f, 1}},
    {"warm_up_reports_no_motion", Grey(0.5f), {0.5f, 1, 0.1f, 1}, 0.5f, 0.92f, 0.0f,
     {0.46f, 0, 0.5f, 1}},
    // Luma of the colour as stored: half-transparent white is 0.5, not 1,
    // so fading to transparent is motion too.
    {"luma_of_the_premultiplied_colour", Grey(1.0f, 0.5f), {0, 0, 0.5f, 1}, 0.5f, 0.92f, 1.0f,
     {0, 0, 0.5f, 1}},
    {"fading_to_transparent_counts", {0, 0, 0, 0}, {0, 0, 0.5f, 1}, 0.5f, 0.92f, 1.0f,
     {1, 1, 0, 1}},
    {"luma_weights", {0.2f, 0.5f, 0.1f, 1}, {0, 0, 0.3647f, 1}, 0.5f, 0.92f, 1.0f,
     {0, 0, 0.3647f, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MotionHistoryUniformTest, testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One texel of trail in a still picture keeps half its value and takes half
// the mean of its four neighbours, so it spreads an eighth to each and fades
// twice as fast as a uniform trail. Reads beyond an edge repeat the edge.
struct SpotCase {
    const char* name;
    int x;
    int y;
    float centre;
};

void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.name; }

class MotionHistorySpotTest : public MotionGLTest, public testing::WithParamInterface<SpotCase> {};

TEST_P(MotionHistorySpotTest, AnIsolatedTrailSpreadsAndFades)
{
    const SpotCase& c = GetParam();
    Picture before = Field({0, 0, 0.3f, 1});
    before.At(c.x, c.y).r = 1.0f;
    MotionInputs inputs = Prepare(LumaField(Grey(0.3f)), before);
    inputs.decay = 0.92f;
    inputs.warm = 1.0f;
    const Picture got = DrawMotion(inputs);

    EXPECT_NEAR(got.At(c.x, c.y).r, c.centre, kTolerance);
    ExpectPicturesNear(got, vyx::ref::MotionHistory(LumaField(Grey(0.3f)), before, 0.5f, 0.92f, 1.0f),
                       kTolerance);
}

// Interior: 0.5 x 0.92 at the texel, 0.125 x 0.92 at its four neighbours.
// A corner sees itself for two neighbours (0.75 kept), an edge for one
// (0.625 kept).
const SpotCase kSpotCases[] = {
    {"interior", 10, 6, 0.46f},
    {"bottom_left_corner", 0, 0, 0.69f},
    {"top_right_corner", kFieldWidth - 1, kFieldHeight - 1, 0.69f},
    {"right_edge", kFieldWidth - 1, 6, 0.575f},
};

INSTANTIATE_TEST_SUITE_P(Positions, MotionHistorySpotTest, testing::ValuesIn(kSpotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionGLTest, AnInteriorTrailReachesOnlyItsFourNeighbours)
{
    Picture before = Field({0, 0, 0.3f, 1});
    before.At(10, 6).r = 1.0f;
    MotionInputs inputs = Prepare(LumaField(Grey(0.3f)), before);
    inputs.decay = 0.92f;
    inputs.warm = 1.0f;
    const Picture got = DrawMotion(inputs);
    for (int y = 0; y < kFieldHeight; ++y) {
        for (int x = 0; x < kFieldWidth; ++x) {
            const int distance = std::abs(x - 10) + std::abs(y - 6);
            const float want = distance == 0 ? 0.46f : distance == 1 ? 0.115f : 0.0f;
            EXPECT_NEAR(got.At(x, y).r, want, kTolerance) << "texel " << x << ", " << y;
            EXPECT_EQ(got.At(x, y).g, 0.0f) << "texel " << x << ", " << y;
        }
    }
}

// A random luma in the field and a random previous field, so raw and the
// trail take every value; at 60 frames a second and at frames of two 60ths
// and a quarter of one, whose changes count per 60th and whose trails
// spread by their share of a 60th's spread.
TEST_F(MotionGLTest, MatchesTheReference)
{
    std::mt19937 random(11u);
    Picture field = LumaField({});
    for (Rgba& t : field.texels)
        t.a = Unit(random);
    Picture before = Field({});
    for (Rgba& t : before.texels)
        t = {Unit(random), Unit(random), 0.6f * Unit(random), 1.0f};

    for (const float sixtieths : {1.0f, 2.0f, 0.25f}) {
        SCOPED_TRACE(sixtieths);
        MotionInputs inputs = Prepare(field, before);
        inputs.sens = 0.5f;
        inputs.decay = 0.9f;
        inputs.sixtieths = sixtieths;
        inputs.warm = 1.0f;
        // A short frame's change is scaled up to a 60th's, its rounding too.
        ExpectPicturesNear(DrawMotion(inputs), vyx::ref::MotionHistory(field, before, 0.5f, 0.9f, 1.0f, sixtieths),
                           kTolerance / std::min(sixtieths, 1.0f));
    }
}

// A change counts as a change per 60th of a second: the luma moving by 0.06
// in a 30th of a second is the same motion as by 0.03 in a 60th, and by
// 0.0075 in a 240th (sensitivity 1 counts from 0.012 to 0.05 a 60th).
TEST_F(MotionGLTest, AChangeCountsAsAChangePerSixtieth)
{
    const auto rawFor = [this](float change, float sixtieths) {
        MotionInputs inputs = Prepare(LumaField(Grey(0.3f + change)), Field({0.0f, 0.0f, 0.3f, 1.0f}));
        inputs.sens = 1.0f;
        inputs.decay = 0.9f;
        inputs.sixtieths = sixtieths;
        inputs.warm = 1.0f;
        return DrawMotion(inputs).At(1, 1).g;
    };
    const float sixtieth = rawFor(0.03f, 1.0f);
    ASSERT_GT(sixtieth, 0.05f);
    ASSERT_LT(sixtieth, 0.95f) << "half-way through the threshold's band, where a wrong scale shows";
    EXPECT_NEAR(rawFor(0.06f, 2.0f), sixtieth, 1e-4f);
    EXPECT_NEAR(rawFor(0.0075f, 0.25f), sixtieth, 1e-4f);
}

// ---------------------------------------------------------------------------
// Motion reveal

Picture RevealPicture(const Rgba& value)
{
    return Picture(kRevealWidth, kRevealHeight, value);
}

Rgba Mask(float trail, float raw)
{
    return {trail, raw, 0.0f, 1.0f};
}

// The whole picture changes alike, so every texel sees nine changed texels
// around it, or none. Sensitivity 0.6 gives a threshold of 0.074.
struct ChangeCase {
    const char* name;
    Rgba previous;
    Rgba current;
    bool counts;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RevealChangeTest : public MotionGLTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(RevealChangeTest, CountsLumaAndWeightedAlphaChangesFromTheThreshold)
{
    const ChangeCase& c = GetParam();
    const vyx::RevealInputs inputs =
        PrepareReveal(RevealPicture(c.current), RevealPicture(c.previous), RevealPicture({}));
    const float raw = c.counts ? 1.0f : 0.0f;
    ExpectPicturesNear(DrawReveal(inputs), RevealPicture(Mask(raw, raw)), kTolerance);
}

// A green change of -0.101874 makes up for a red one of 0.2: the luma
// stays, however much the colour moved.
const ChangeCase kChangeCases[] = {
    {"no_change", Grey(0.5f), Grey(0.5f), false},
    {"luma_rise_of_0_08", Grey(0.5f), Grey(0.58f), true},
    {"luma_rise_of_0_07", Grey(0.5f), Grey(0.57f), false},
    {"luma_fall_of_0_08", Grey(0.5f), Grey(0.42f), true},
    {"hue_change_at_the_same_luma", Grey(0.5f), {0.7f, 0.398126f, 0.5f, 1}, false},
    {"alpha_change_of_0_1_weighs_0_08", {0, 0, 0, 0.5f}, {0, 0, 0, 0.6f}, true},
    {"alpha_change_of_0_09_weighs_0_072", {0, 0, 0, 0.5f}, {0, 0, 0, 0.59f}, false},
    {"alpha_fall_counts", {0, 0, 0, 0.6f}, {0, 0, 0, 0.5f}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RevealChangeTest, testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A square of changed texels in a still picture; raw counts the changed
// texels over 3 x 3: 2.5 or fewer count for nothing, 5 or more fully, 4
// gives 0.648. Reads beyond an edge repeat the edge texel.
struct PatchCase {
    const char* name;
    int x0;
    int y0;
    int size;
    int probeX;
    int probeY;
    float probeRaw;
};

void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

class RevealPatchTest : public MotionGLTest, public testing::WithParamInterface<PatchCase> {};

TEST_P(RevealPatchTest, CountsChangedTexelsOverThreeByThree)
{
    const PatchCase& c = GetParam();
    const Picture before = RevealPicture(Grey(0.3f));
    Picture now = before;
    for (int y = c.y0; y < c.y0 + c.size; ++y)
        for (int x = c.x0; x < c.x0 + c.size; ++x)
            now.At(x, y) = Grey(0.5f);
    const Picture none = RevealPicture({});
    const Picture got = DrawReveal(PrepareReveal(now, before, none));

    EXPECT_NEAR(got.At(c.probeX, c.probeY).g, c.probeRaw, kTolerance);
    ExpectPicturesNear(got, vyx::ref::Reveal(now, before, none, 0.074f, 0.92f, 1.0f), kTolerance);
}

const PatchCase kPatchCases[] = {
    {"single_pixel", 7, 5, 1, 7, 5, 0.0f},
    {"block_3x3", 6, 4, 3, 7, 5, 1.0f},
    {"block_3x3_edge", 6, 4, 3, 8, 5, 1.0f},
    {"block_3x3_beside", 6, 4, 3, 9, 5, 0.104f},
    {"block_2x2", 6, 4, 2, 6, 4, 0.648f},
    {"block_2x2_in_a_corner", 0, 0, 2, 0, 0, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(Patches, RevealPatchTest, testing::ValuesIn(kPatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionGLTest, ASinglePixelIsNoiseEverywhere)
{
    const Picture before = RevealPicture(Grey(0.3f));
    Picture now = before;
    now.At(7, 5) = Grey(1.0f);
    const Picture got = DrawReveal(PrepareReveal(now, before, RevealPicture({})));
    ExpectPicturesNear(got, RevealPicture(Mask(0, 0)), kTolerance);
}

// The trail keeps half the previous mask at the texel and an eighth of it
// two texels away on each axis, faded by decay; one texel away takes
// nothing.
TEST_F(MotionGLTest, TheRevealTrailBlursFiveTapsAndFades)
{
    const Picture still = RevealPicture(Grey(0.3f));
    Picture trail = RevealPicture({});
    trail.At(8, 6) = Mask(1, 1);
    const Picture got = DrawReveal(PrepareReveal(still, still, trail));
    for (int y = 0; y < kRevealHeight; ++y) {
        for (int x = 0; x < kRevealWidth; ++x) {
            const int dx = std::abs(x - 8);
            const int dy = std::abs(y - 6);
            const float want = dx + dy == 0 ? 0.46f : (dx == 2 && dy == 0) || (dx == 0 && dy == 2)
                                                          ? 0.115f
                                                          : 0.0f;
            EXPECT_NEAR(got.At(x, y).r, want, kTolerance) << "texel " << x << ", " << y;
            EXPECT_EQ(got.At(x, y).g, 0.0f) << "texel " << x << ", " << y;
        }
    }

    const Picture uniform = RevealPicture(Mask(0.5f, 0));
    ExpectPicturesNear(DrawReveal(PrepareReveal(still, still, uniform)),
                       RevealPicture(Mask(0.46f, 0)), kTolerance);
}

// The trail left where something moved spreads as wide each second at any
// frame rate: blurred by the whole cross once a frame, it spread twice as
// wide at 240 frames a second as at 60. Here a line of trail across the
// picture spreads for half a second; its width (the root of its second
// moment across the line) is within a tenth of the 60 fps width at 30, 120
// and 240 frames a second.
TEST_F(MotionGLTest, TheTrailSpreadsAsWideEachSecondAtAnyFrameRate)
{
    constexpr int kW = 96;
    constexpr int kH = 8;
    constexpr int kLine = 48;
    const Picture still(kW, kH, Grey(0.3f));
    auto width = [&](double fps) {
        ffglqs::RenderTarget pair[2];
        for (ffglqs::RenderTarget& target : pair)
            EXPECT_TRUE(target.Create(kW, kH, GL_R32F));
        vyx::RevealInputs inputs = PrepareReveal(still, still, Picture(kW, kH));
        const float dt = static_cast<float>(1.0 / fps);
        inputs.decay = vyx::MotionDecay(0.99f, dt);
        inputs.spread = vyx::RevealSpread(dt);
        Picture line(kW, kH);
        for (int y = 0; y < kH; ++y)
            line.At(kLine, y) = Mask(1, 0);
        Fill(pair[0], line);
        int current = 0;
        for (int frame = 0; frame < static_cast<int>(fps / 2.0); ++frame) {
            inputs.history = pair[current].Texture();
            vyx::DrawReveal(revealProgram, quad, pair[current ^ 1], inputs);
            current ^= 1;
        }
        const Picture trail = ReadBack(pair[current]);
        for (ffglqs::RenderTarget& target : pair)
            target.Release();
        double mass = 0.0;
        double moment = 0.0;
        for (int x = 0; x < kW; ++x) {
            mass += trail.At(x, kH / 2).r;
            moment += trail.At(x, kH / 2).r * (x - kLine) * (x - kLine);
        }
        EXPECT_GT(mass, 0.0) << "the trail is gone at " << fps << " fps";
        return mass > 0.0 ? std::sqrt(moment / mass) : 0.0;
    };
    const double at60 = width(60.0);
    std::printf("trail width after 0.5 s: 60 fps %.2f texels", at60);
    for (const double fps : {30.0, 120.0, 240.0}) {
        const double w = width(fps);
        std::printf(", %.0f fps %.2f", fps, w);
        EXPECT_NEAR(w, at60, 0.1 * at60) << "at " << fps << " fps";
    }
    std::printf("\n");
}

// A trail left where something moved fades by Motion_Decay per 1/60 s at
// any frame rate, and ends: at exactly 0 once it is below the 0.02 the
// wrapper starts showing it at. Stored in eight bits, a fade of under half a
// step a frame rounded back and the trail stuck (at 49/255 at 60 frames a
// second with Motion_Decay 0.99, at 99/255 at 120). The pair is one full
// float channel, as the frame driver makes it.
TEST_F(MotionGLTest, EveryTrailFadesOnItsCurveToExactlyZeroAtAnyFrameRate)
{
    const Picture still = RevealPicture(Grey(0.3f));
    for (const double fps : {60.0, 120.0, 240.0}) {
        SCOPED_TRACE(fps);
        ffglqs::RenderTarget pair[2];
        for (ffglqs::RenderTarget& target : pair)
            ASSERT_TRUE(target.Create(kRevealWidth, kRevealHeight, GL_R32F));
        vyx::RevealInputs inputs = PrepareReveal(still, still, RevealPicture({}));
        inputs.decay = vyx::MotionDecay(0.99f, static_cast<float>(1.0 / fps));
        // Where a large movement just ended: the whole trail at 1.
        Clear(pair[0], {1.0f, 0.0f, 0.0f, 1.0f});
        int current = 0;
        for (int frame = 1; frame <= static_cast<int>(8.0 * fps); ++frame) {
            inputs.history = pair[current].Texture();
            vyx::DrawReveal(revealProgram, quad, pair[current ^ 1], inputs);
            current ^= 1;
            if (frame % static_cast<int>(fps / 4.0) != 0)
                continue;
            const Picture trail = ReadBack(pair[current]);
            const double seconds = frame / fps;
            const double curve = std::pow(0.99, 60.0 * seconds);
            for (const Rgba& t : trail.texels) {
                if (curve > 0.025) {
                    ASSERT_NEAR(t.r, curve, 0.001 * curve) << "after " << seconds << " s";
                } else if (curve < 0.0195) {
                    ASSERT_EQ(t.r, 0.0f) << "after " << seconds << " s";
                }
            }
        }
        for (ffglqs::RenderTarget& target : pair)
            target.Release();
    }
}

// Until both stabilised frames are real the reveal shows nothing, neither
// the changes it sees nor a trail left from before the restart.
TEST_F(MotionGLTest, WhileWarmingTheRevealShowsNothing)
{
    const Picture before = RevealPicture(Grey(0.3f));
    Picture now = before;
    for (int y = 3; y < 8; ++y)
        for (int x = 4; x < 9; ++x)
            now.At(x, y) = Grey(0.9f, 0.5f);
    vyx::RevealInputs inputs = PrepareReveal(now, before, RevealPicture(Mask(1, 1)));
    inputs.warm = 0.0f;
    ExpectPicturesNear(DrawReveal(inputs), RevealPicture(Mask(0, 0)), 0.0f);
}

// Random changed texels over a noisy still picture, with a random trail.
// Changes are either well below the threshold or well above it, so
// rounding cannot decide whether a texel counts.
TEST_F(MotionGLTest, RevealPicturesMatchTheReference)
{
    std::mt19937 random(21u);
    Picture before = RevealPicture({});
    Picture now = RevealPicture({});
    Picture trail = RevealPicture({});
    for (std::size_t i = 0; i < before.texels.size(); ++i) {
        const float a = 0.3f + 0.7f * Unit(random);
        before.texels[i] = Premultiplied(0.2f + 0.5f * Unit(random), Unit(random), Unit(random), a);
        Rgba& c = now.texels[i];
        c = before.texels[i];
        c.g += 0.03f * (Unit(random) - 0.5f);
        const float pick = Unit(random);
        if (pick < 0.2f)
            c.r += 0.35f;
        else if (pick < 0.35f)
            c.a -= 0.25f;
        trail.texels[i] = Mask(Unit(random), Unit(random));
    }
    for (const float warm : {0.0f, 1.0f}) {
        SCOPED_TRACE(warm);
        vyx::RevealInputs inputs = PrepareReveal(now, before, trail);
        inputs.warm = warm;
        ExpectPicturesNear(DrawReveal(inputs),
                           vyx::ref::Reveal(now, before, trail, 0.074f, 0.92f, warm), kTolerance);
    }
}

// ---------------------------------------------------------------------------
// GL state

TEST_F(MotionGLTest, TheRevealLeavesTheCallersBindingsAndPictureAlone)
{
    const vyx::RevealInputs reveal = PrepareReveal(RevealPicture(Grey(0.5f)),
                                                   RevealPicture(Grey(0.2f)), RevealPicture({}));
    caller.SetUp(motionProgram.Handle());
    vyx::DrawReveal(revealProgram, quad, output, reveal);
    caller.ExpectRestored(output);
}

// A missing target must not send the draw into whatever framebuffer is
// bound, which may be the host's own picture.
TEST_F(MotionGLTest, TheRevealDrawsNothingWhenTheTargetIsMissing)
{
    caller.SetUp(0);
    const vyx::RevealInputs reveal = PrepareReveal(RevealPicture(Grey(0.5f)),
                                                   RevealPicture(Grey(0.2f)), RevealPicture({}));
    output.Release();
    vyx::DrawReveal(revealProgram, quad, output, reveal);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(caller.draw.Framebuffer()));
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ExpectPicturesNear(ReadBack(caller.draw), Picture(8, 8, CallerState::kColour), 1e-6f);
}

} // namespace
