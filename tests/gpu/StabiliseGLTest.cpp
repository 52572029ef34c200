// The two temporal stabilisers drawn on crafted inputs in float targets and
// read back: uniform pictures against values worked out by hand, random
// pictures against the CPU reference, and the GL state left behind. The
// input's stabiliser draws a colour texel and an alpha; what the passes
// read of them is compared.

#include "fx/passes/StabilisePass.h"
#include "fx/TargetHelpers.h"
#include "fx/passes/FixedPass.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"
#include "tests/reference/TemporalReference.h"

#include "EmbeddedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>

using namespace vyxgl;
using namespace vyx::test;

namespace {

// Uniform pictures read the same value wherever a tap lands, and the
// formulas are a handful of float operations: a few float steps apart.
constexpr float kExact = 1e-6f;

// Random pictures differ from texel to texel, so a texel-centre read may
// take in a trace of its neighbours; every formula here is continuous
// where the random values fall, so that trace stays tiny.
constexpr float kPictureTolerance = 1e-5f;

// What the input's stabiliser draws into: the colour texel and the alpha,
// at once. Float targets show exactly what was drawn; the effect's own
// formats show what its store keeps.
struct StableStore {
    ffglqs::RenderTarget colour;
    ffglqs::RenderTarget alpha;
    ffglqs::MultiTargetFramebuffer both;

    bool Create(int width, int height, GLenum colourFormat = GL_RGBA32F, GLenum alphaFormat = GL_RGBA32F)
    {
        Release();
        if (!colour.Create(width, height, colourFormat) || !alpha.Create(width, height, alphaFormat) ||
            !both.Create({&colour, &alpha}))
            return false;
        if (alphaFormat == vyx::kInputStableAlphaFormat)
            vyx::ReadRedAsAlpha(alpha);
        return true;
    }
    bool CreateAsTheEffect(int width, int height)
    {
        return Create(width, height, vyx::kInputStableColourFormat, vyx::kInputStableAlphaFormat);
    }
    void Release()
    {
        both.Release();
        colour.Release();
        alpha.Release();
    }
    void Clear(const Rgba& value) const
    {
        vyx::test::Clear(colour, value);
        vyx::test::Clear(alpha, value);
    }
    // The settled alpha, which is red in either store.
    Picture Alpha() const { return ReadBack(alpha); }
    // What the passes read: each colour texel's straight colour over its
    // settled alpha.
    Picture Read() const
    {
        const Picture texels = ReadBack(colour);
        const Picture alphas = Alpha();
        Picture out(texels.width, texels.height);
        for (std::size_t i = 0; i < out.texels.size(); ++i)
            out.texels[i] = vyx::ref::WorkingTexel(texels.texels[i], alphas.texels[i].r);
        return out;
    }
};

class StabiliseGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::CompileInputStableProgram(inputProgram));
        ASSERT_TRUE(vyx::CompileInputStableTilesProgram(tilesProgram));
        ASSERT_TRUE(vyx::CompileFixedPass(fieldProgram, FieldStableProbe()));
        ASSERT_TRUE(quad.Initialise());
    }

    void TearDown() override
    {
        caller.Release();
        for (ffglqs::RenderTarget* target : {&current, &previous, &live})
            target->Release();
        for (StableStore* store : {&output, &pair[0], &pair[1]})
            store->Release();
        quad.Release();
        inputProgram.Release();
        tilesProgram.Release();
        fieldProgram.Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void Prepare(const Picture& now, const Picture& before)
    {
        Fill(current, now);
        Fill(previous, before);
        ASSERT_TRUE(output.Create(now.width, now.height));
    }

    vyx::InputStableInputs InputInputs(float amin, float warm, float sixtieths = 1.0f) const
    {
        vyx::InputStableInputs inputs;
        inputs.inputTexture = current.Texture();
        // The previous frame premultiplied in one texture is its own colour
        // texel and alpha.
        inputs.previousColour = previous.Texture();
        inputs.previousAlpha = previous.Texture();
        inputs.amin = amin;
        inputs.sixtieths = sixtieths;
        inputs.warm = warm;
        return inputs;
    }

    Picture DrawInput(const Picture& input, const Picture& before, float amin, float warm, float sixtieths = 1.0f)
    {
        Prepare(input, before);
        vyx::DrawInputStable(inputProgram, quad, output.both, InputInputs(amin, warm, sixtieths));
        return output.Read();
    }

    // The field's stabiliser as the mask field's finishing draw runs it on
    // each finished texel, here on every texel of a crafted field.
    Picture DrawField(const Picture& field, const Picture& before, float amin, float warm, float sixtieths = 1.0f)
    {
        Prepare(field, before);
        vyx::FixedPassDraw draw(fieldProgram, output.colour, {current.Texture(), previous.Texture()});
        fieldProgram.SetSampler("curTex", 0);
        fieldProgram.SetSampler("prevTex", 1);
        fieldProgram.SetFloat("amin", amin);
        fieldProgram.SetFloat("sixtieths", sixtieths);
        fieldProgram.SetFloat("warm", warm);
        quad.Draw();
        return ReadBack(output.colour);
    }

    // fxStableField, the production text, around a main of the test's.
    static std::string FieldStableProbe()
    {
        const char* main = "#version 410 core\n"
                           "in vec2 uv;\n"
                           "out vec4 fragColor;\n"
                           "uniform sampler2D curTex;\n"
                           "uniform sampler2D prevTex;\n"
                           "uniform float amin;\n"
                           "uniform float sixtieths;\n"
                           "uniform float warm;\n"
                           "void main() { fragColor = fxStableField( texture( curTex, uv ), texture( prevTex, uv ), amin, "
                           "sixtieths, warm ); }\n";
        return vyx::WithLibrary(main, vyx::text::fx_passes_field_stable);
    }

    // The tiled draw over whatever `output` held; `live` then tells which
    // tiles were drawn.
    Picture DrawInputTiled(float amin, float warm)
    {
        const vyx::TileGrid grid = vyx::TileGridFor({output.both.Width(), output.both.Height()});
        live.Release();
        EXPECT_TRUE(live.Create(grid.columns, grid.rows, GL_RGBA8));
        vyx::DrawInputStableTiled(inputProgram, tilesProgram, quad, output.both, live, InputInputs(amin, warm));
        return output.Read();
    }

    // The frame driver's pair of stabilised inputs, in its store, for a run
    // of frames: each stabilises `current` over the previous one.
    void StartPair(int side, float amin)
    {
        for (StableStore& store : pair)
            ASSERT_TRUE(store.CreateAsTheEffect(side, side));
        pairAmin = amin;
        pairIndex = 0;
    }

    void StepPair(float warm)
    {
        vyx::InputStableInputs inputs;
        inputs.inputTexture = current.Texture();
        inputs.previousColour = pair[pairIndex].colour.Texture();
        inputs.previousAlpha = pair[pairIndex].alpha.Texture();
        inputs.amin = pairAmin;
        inputs.warm = warm;
        vyx::DrawInputStable(inputProgram, quad, pair[pairIndex ^ 1].both, inputs);
        pairIndex ^= 1;
    }

    const StableStore& PairNewest() const { return pair[pairIndex]; }

    ffglqs::ShaderProgram inputProgram;
    ffglqs::ShaderProgram tilesProgram;
    ffglqs::ShaderProgram fieldProgram;
    ffglqs::FullScreenQuad quad;
    StableStore pair[2];
    float pairAmin = 1.0f;
    int pairIndex = 0;
    ffglqs::RenderTarget live;
    ffglqs::RenderTarget current;
    ffglqs::RenderTarget previous;
    StableStore output;
    CallerState caller;
};

// Every texel's colour lies within 0..alpha and alpha within 0..1.
void ExpectValidPremultiplied(const Picture& picture)
{
    int invalid = 0;
    for (const Rgba& t : picture.texels) {
        const bool valid = t.a >= 0.0f && t.a <= 1.0f && t.r >= 0.0f && t.g >= 0.0f &&
                           t.b >= 0.0f && t.r <= t.a + kExact && t.g <= t.a + kExact &&
                           t.b <= t.a + kExact;
        if (!valid && ++invalid <= 6)
            ADD_FAILURE() << "not premultiplied: (" << t.r << ", " << t.g << ", " << t.b << ", "
                          << t.a << ")";
    }
    EXPECT_EQ(invalid, 0);
}

Picture Map(const Picture& now, const Picture& before,
            const std::function<Rgba(const Rgba&, const Rgba&)>& texel)
{
    Picture out(now.width, now.height);
    for (std::size_t i = 0; i < now.texels.size(); ++i)
        out.texels[i] = texel(now.texels[i], before.texels[i]);
    return out;
}

float Level8(int level) { return static_cast<float>(level) / 255.0f; }
float Level16(int level) { return static_cast<float>(level) / 65535.0f; }

float Unit(std::mt19937& random)
{
    return static_cast<float>(random() >> 8) / 16777216.0f;
}

// Premultiplied input texels with alphas well away from the colour guards
// (0.02 and 1e-3), so a trace of a neighbour cannot flip a branch, and
// straight colours up to 1.6, as an 8-bit host picture may hold them.
Picture RandomInput(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Picture picture(width, height);
    for (Rgba& texel : picture.texels) {
        const float pick = Unit(random);
        const float a = pick < 0.15f ? 0.0f : pick < 0.3f ? 0.01f : 0.04f + 0.96f * Unit(random);
        texel = Premultiplied(1.6f * Unit(random), 1.6f * Unit(random), 1.6f * Unit(random), a);
    }
    return picture;
}

Picture RandomField(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Picture picture(width, height);
    for (Rgba& texel : picture.texels)
        texel = {Unit(random), Unit(random), Unit(random), Unit(random)};
    return picture;
}

// ---------------------------------------------------------------------------
// Input stabilisation

struct InputCase {
    const char* name;
    Rgba input;
    Rgba previous;
    float amin;
    float warm;
    Rgba expected;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputStableUniformTest : public StabiliseGLTest,
                               public testing::WithParamInterface<InputCase> {};

TEST_P(InputStableUniformTest, SmoothsAlphaAndKeepsTheStraightColour)
{
    const InputCase& c = GetParam();
    const Picture got =
        DrawInput(Picture(6, 5, c.input), Picture(6, 5, c.previous), c.amin, c.warm);
    ExpectPicturesNear(got, Picture(6, 5, c.expected), kExact);
    ExpectPicturesNear(got, Picture(6, 5, vyx::ref::StabiliseInputTexel(c.input, c.previous,
                                                                          c.amin, c.warm)),
                       kExact);
}

// amin 0.28 is Edge_Smooth 0.8 at 60 frames per second.
const InputCase kInputCases[] = {
    {"warm_up_passes_the_input", Premultiplied(0.5f, 0.25f, 1.0f, 0.6f), Grey(0.5f, 0.62f), 0.28f,
     0.0f, {0.3f, 0.15f, 0.6f, 0.6f}},
    {"step_up_is_taken_at_once", Grey(0.5f), {0, 0, 0, 0}, 0.28f, 1.0f, Grey(0.5f)},
    {"step_down_is_taken_at_once", {0, 0, 0, 0}, Grey(0.5f), 0.28f, 1.0f, {0, 0, 0, 0}},
    // With amin 0 the band's edges show: 0.1 moves only the least step of
    // 1/65535 (one level of the 16-bit store), 0.45 takes the new alpha,
    // half-way moves half.
    {"band_bottom_moves_one_step", Grey(0.5f, 0.4f), Grey(0.5f, 0.3f), 0.0f, 1.0f,
     Grey(0.5f, 0.3f + 1.0f / 65535.0f)},
    {"band_middle_moves_half", Grey(0.5f, 0.475f), Grey(0.5f, 0.2f), 0.0f, 1.0f,
     Grey(0.5f, 0.3375f)},
    {"band_top_takes_the_new_alpha", Grey(0.5f, 0.45f), Grey(0.5f, 0.9f), 0.0f, 1.0f,
     Grey(0.5f, 0.45f)},
    {"flicker_up_moves_by_amin", Grey(0.5f, 0.65f), Grey(0.5f, 0.6f), 0.28f, 1.0f,
     Grey(0.5f, 0.614f)},
    {"flicker_down_moves_by_amin", Grey(0.5f, 0.6f), Grey(0.5f, 0.65f), 0.28f, 1.0f,
     Grey(0.5f, 0.636f)},
    // |0.475 - 0.2| is half-way through the band: k = 0.28 + 0.5.
    {"half_way_through_the_band", Grey(0.5f, 0.475f), Grey(0.5f, 0.2f), 0.28f, 1.0f,
     Grey(0.5f, 0.4145f)},
    {"amin_1_passes_alpha_straight", Grey(0.5f, 0.35f), Grey(0.5f, 0.3f), 1.0f, 1.0f,
     Grey(0.5f, 0.35f)},
    {"colour_follows_the_input_at_once", Premultiplied(1, 0, 0, 0.6f),
     Premultiplied(0, 0, 1, 0.6f), 0.28f, 1.0f, Premultiplied(1, 0, 0, 0.6f)},
    // Fading from 0.1 to 0.01 (a change below the band) keeps the
    // previous straight colour, not the input's green.
    {"fading_pixel_keeps_the_previous_colour", Premultiplied(0, 1, 0, 0.01f),
     Premultiplied(0.8f, 0.4f, 0.2f, 0.1f), 0.28f, 1.0f,
     Premultiplied(0.8f, 0.4f, 0.2f, 0.0748f)},
    {"alpha_0_02_counts_as_faded", Premultiplied(1, 0, 0, 0.02f), Premultiplied(0, 1, 0, 0.5f),
     0.28f, 1.0f, Premultiplied(0, 1, 0, 0.02f)},
    {"alpha_above_0_02_keeps_its_own_colour", Premultiplied(1, 0, 0, 0.021f),
     Premultiplied(0, 1, 0, 0.5f), 0.28f, 1.0f, Premultiplied(1, 0, 0, 0.021f)},
    // Faint alphas move by amin of their gap; below 0.02 the input's colour
    // is not taken, and a previous alpha of 0.001 has none either.
    {"nothing_visible_gives_black", Premultiplied(1, 1, 1, 0.01f), Premultiplied(1, 1, 1, 0.001f),
     0.28f, 1.0f, {0, 0, 0, 0.001f + 0.28f * 0.009f}},
    {"barely_visible_previous_gives_its_colour", Premultiplied(0, 1, 0, 0.01f),
     Premultiplied(1, 0, 0, 0.002f), 0.28f, 1.0f, Premultiplied(1, 0, 0, 0.002f + 0.28f * 0.008f)},
    // Below a step of 1/65535 the least step is taken, so an alpha never
    // stalls short of the input; a gap under it closes at once.
    {"a_small_gap_moves_the_least_step", Grey(0.5f, 0.5f), Grey(0.5f, 0.5f - 3.0f / 65535.0f), 0.28f, 1.0f,
     Grey(0.5f, 0.5f - 2.0f / 65535.0f)},
    {"a_gap_under_one_step_closes_at_once", Grey(0.5f, 0.5f), Grey(0.5f, 0.5f + 0.5f / 65535.0f), 0.28f, 1.0f,
     Grey(0.5f, 0.5f)},
    {"fully_transparent_gives_black", {0, 0, 0, 0}, {0, 0, 0, 0}, 0.28f, 1.0f, {0, 0, 0, 0}},
    // An input colour above alpha (straight 1.8, 0.6, 0.2) is clamped to
    // valid premultiplied colour, as is one carried over from before.
    {"input_colour_above_alpha_is_clamped", {0.9f, 0.3f, 0.1f, 0.5f}, Grey(0.5f, 0.5f), 0.28f,
     1.0f, Premultiplied(1.0f, 0.6f, 0.2f, 0.5f)},
    {"input_colour_above_alpha_is_clamped_while_warming", {0.9f, 0.3f, 0.1f, 0.5f},
     {0, 0, 0, 0}, 0.28f, 0.0f, Premultiplied(1.0f, 0.6f, 0.2f, 0.5f)},
    {"previous_colour_above_alpha_is_clamped", {0, 0, 0, 0.01f}, {0.09f, 0.015f, 0, 0.06f}, 0.28f,
     1.0f, Premultiplied(1.0f, 0.25f, 0.0f, 0.046f)},
};

INSTANTIATE_TEST_SUITE_P(Cases, InputStableUniformTest, testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A soft-edged subject that vanishes leaves nothing behind: with the
// strongest smoothing (Edge_Smooth 1) the stabilised copy, kept as the frame
// driver keeps it, is exactly transparent within two seconds at any frame
// rate. A step toward the input smaller than half a level of the store used
// to round back, which left the soft edge's ghost at 1.6 % (60 frames a
// second) to 3.5 % (120) alpha for ever.
TEST_F(StabiliseGLTest, AVanishedSubjectLeavesNoGhostAtAnyFrameRate)
{
    constexpr int kSide = 32;
    Picture disc(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float d = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f);
            disc.At(x, y) = Grey(0.7f, std::clamp((12.0f - d) / 8.0f, 0.0f, 1.0f));
        }
    const Picture gone(kSide, kSide);
    for (const double fps : {60.0, 120.0, 240.0}) {
        SCOPED_TRACE(fps);
        StartPair(kSide, vyx::StabiliseAmin(1.0f, static_cast<float>(1.0 / fps)));
        Fill(current, disc);
        StepPair(0.0f);
        for (int k = 0; k < static_cast<int>(fps); ++k)
            StepPair(1.0f);
        Fill(current, gone);
        for (int k = 0; k < static_cast<int>(2.0 * fps); ++k)
            StepPair(1.0f);
        // Neither the colour texel nor the alpha (red) keeps anything.
        float largest = 0.0f;
        for (const Rgba& t : ReadBack(PairNewest().colour).texels)
            largest = std::max({largest, t.r, t.g, t.b, t.a});
        for (const Rgba& t : PairNewest().Alpha().texels)
            largest = std::max(largest, t.r);
        EXPECT_EQ(largest, 0.0f) << "two seconds after the subject vanished";
    }
}

// A soft edge whose alpha steps by a small amount (0.5 to 0.6, below where
// a change is taken at once) settles along the same curve at 60, 120 and
// 240 frames a second, with the strongest smoothing: at every tenth of a
// second for a second and a half, what is left of the step is within a
// tenth of the step of the curve (1 - amin) per frame, which is the same
// per second at any rate. Moved by at least an eight-bit level a frame, the
// gap closed up to four times faster at 240 than the curve.
TEST_F(StabiliseGLTest, ASmallStepOfASoftEdgeSettlesAlongOneCurveAtAnyFrameRate)
{
    constexpr int kSide = 4;
    const Picture before(kSide, kSide, Grey(0.7f, 0.5f));
    const Picture after(kSide, kSide, Grey(0.7f, 0.6f));
    std::printf("left of the step (0.5 to 0.6) at 0.1 s steps:\n");
    for (const double fps : {60.0, 120.0, 240.0}) {
        SCOPED_TRACE(fps);
        const float amin = vyx::StabiliseAmin(1.0f, static_cast<float>(1.0 / fps));
        StartPair(kSide, amin);
        Fill(current, before);
        StepPair(0.0f); // the warm-up takes the input's alpha as it is
        Fill(current, after);
        const int perTenth = static_cast<int>(fps / 10.0);
        std::printf("  %3.0f fps:", fps);
        for (int tenth = 1; tenth <= 15; ++tenth) {
            for (int k = 0; k < perTenth; ++k)
                StepPair(1.0f);
            const float left = (0.6f - PairNewest().Alpha().At(1, 1).r) / 0.1f;
            const double curve = std::pow(1.0 - static_cast<double>(amin), tenth * perTenth);
            std::printf(" %.3f", left);
            EXPECT_NEAR(left, curve, 0.1) << "after " << tenth / 10.0 << " s";
        }
        std::printf("  (curve at 1.5 s: %.3f)\n", std::pow(1.0 - static_cast<double>(amin), 15 * perTenth));
    }
}

// In the effect's own store, a faint texel keeps the host's straight colour
// while its alpha settles, and keeps it as it fades out: the colour texel
// is the host's, rounded with its own alpha. A premultiplied colour rounded
// to eight bits against the settled alpha (0.5/255 over an alpha of 0.03 is
// 0.07 of straight colour) came out as another colour.
TEST_F(StabiliseGLTest, AFaintTexelKeepsTheHostsStraightColourInTheStore)
{
    const struct {
        const char* what;
        int r, g, b, a; // the host's texel, in eight-bit levels
    } texels[] = {
        // Six levels are the least alpha above 0.02, where colour counts.
        {"the faintest texel with a colour", 4, 1, 0, 6},
        {"a twentieth of the way up", 2, 7, 11, 13},
        {"nearly opaque", 200, 17, 99, 250},
    };
    constexpr int kSide = 4;
    for (const auto& t : texels) {
        SCOPED_TRACE(t.what);
        const Rgba host{Level8(t.r), Level8(t.g), Level8(t.b), Level8(t.a)};
        StartPair(kSide, vyx::StabiliseAmin(1.0f, 1.0f / 120.0f));
        Fill(current, Picture(kSide, kSide, Grey(0.0f, 0.0f)));
        StepPair(0.0f);
        StepPair(0.0f);
        // It comes in slowly, then fades out to nothing again.
        for (const float alpha : {host.a, 0.0f}) {
            Fill(current, Picture(kSide, kSide, alpha > 0.0f ? host : Rgba{}));
            for (int k = 0; k < 40; ++k) {
                StepPair(1.0f);
                const Rgba got = PairNewest().Read().At(1, 1);
                if (got.a <= 1e-3f)
                    continue; // no colour is kept below that
                EXPECT_NEAR(got.r / got.a, host.r / host.a, 1e-6f) << "frame " << k;
                EXPECT_NEAR(got.g / got.a, host.g / host.a, 1e-6f) << "frame " << k;
                EXPECT_NEAR(got.b / got.a, host.b / host.a, 1e-6f) << "frame " << k;
            }
        }
    }
}

// Both stabilisers over a change large enough to catch up (the input's from
// 0.1, the field's from 0.06): a frame of two 60ths (30 frames a second)
// gives what two 60ths of the same input give, and after a step, the four
// frames of a 60th at 240 frames a second leave the gap one 60th leaves
// (exactly where the first frame's catch-up takes the gap under where
// catching up starts; a step that leaves it above catches up a little
// again in the next frame, by a few hundredths of the step at most). Per
// 60th the rule is what it always was.
TEST_F(StabiliseGLTest, ALargeChangeSettlesThePerSixtiethWayAtAnyFrameRate)
{
    const float sixtieth = vyx::StabiliseAmin(0.8f, 1.0f / 60.0f);
    const float thirtieth = vyx::StabiliseAmin(0.8f, 1.0f / 30.0f);
    const float twoForty = vyx::StabiliseAmin(0.8f, 1.0f / 240.0f);
    struct Stabiliser {
        const char* name;
        std::function<float(float now, float before, float amin, float sixtieths)> draw;
    };
    const Stabiliser stabilisers[] = {
        {"input",
         [this](float now, float before, float amin, float sixtieths) {
             return DrawInput(Picture(4, 3, Grey(0.5f, now)), Picture(4, 3, Grey(0.5f, before)), amin, 1.0f,
                              sixtieths)
                 .At(2, 1)
                 .a;
         }},
        {"field",
         [this](float now, float before, float amin, float sixtieths) {
             return DrawField(Picture(4, 3, Rgba{now, now, now, now}), Picture(4, 3, Rgba{before, before, before, before}),
                              amin, 1.0f, sixtieths)
                 .At(2, 1)
                 .r;
         }},
    };
    for (const Stabiliser& s : stabilisers) {
        for (const float gap : {0.02f, 0.12f, 0.2f, 0.3f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << s.name << ", a step of " << gap);
            const float before = 0.3f;
            const float now = before + gap;
            // At 60 frames a second: the rule as it was.
            const float lo = s.name[0] == 'i' ? 0.1f : 0.06f;
            const float hi = s.name[0] == 'i' ? 0.45f : 0.35f;
            const float weight = std::min(sixtieth + vyx::ref::Smoothstep(lo, hi, gap), 1.0f);
            const float one = s.draw(now, before, sixtieth, 1.0f);
            EXPECT_NEAR(one, before + weight * gap, 1e-6f);
            // 30 frames a second: two 60ths of the same input.
            EXPECT_NEAR(s.draw(now, before, thirtieth, 2.0f), s.draw(now, one, sixtieth, 1.0f), 2e-6f);
            // 240 frames a second: a 60th in four frames.
            float held = before;
            for (int k = 0; k < 4; ++k)
                held = s.draw(now, held, twoForty, 0.25f);
            EXPECT_NEAR(held, one, 0.05f * gap);
        }
    }
}

// The first frames after a restart must be the input's alpha exactly, not
// nearly: they fill the pair that later frames blend with. Uniform
// pictures, so no read takes in a trace of a neighbour.
TEST_F(StabiliseGLTest, WarmUpPassesTheInputAlphaExactly)
{
    const float alphas[] = {0.0f, 0.01f, 0.02f, 0.1f, 0.37f, 0.6f, 0.9999f, 1.0f};
    for (const float now : alphas) {
        for (const float before : {0.0f, now + 0.05f, 1.0f - now}) {
            const Picture got = DrawInput(Picture(4, 3, Grey(0.5f, now)),
                                          Picture(4, 3, Grey(0.8f, before)), 0.28f, 0.0f);
            EXPECT_EQ(got.At(2, 1).a, now) << "input " << now << " after " << before;
        }
    }
}

// A stabiliser's inputs for a frame: its smallest weight, whether the pair
// is warm, and the frame's step in 60ths of a second.
struct StableSetting {
    float amin;
    float warm;
    float sixtieths;
};

// Every texel on its own, over a picture whose size is odd both ways, so a
// read half a texel off or a coordinate scaled by anything would show.
// With the program for any frame time, and with the one the frame takes
// for the step (a 60th's own program at exactly one 60th).
TEST_F(StabiliseGLTest, InputPicturesMatchTheReferenceAndStayValid)
{
    ffglqs::ShaderProgram programs[vyx::kRatePrograms];
    for (int k = 0; k < vyx::kRatePrograms; ++k)
        ASSERT_TRUE(vyx::CompileInputStableProgram(programs[k], vyx::kRateProgramRules[k]));
    // 60, 30, 24 and 240 frames a second, no smoothing, and the warm-up.
    for (const StableSetting s : {StableSetting{0.28f, 1.0f, 1.0f}, StableSetting{0.4816f, 1.0f, 2.0f},
                                  StableSetting{0.5601f, 1.0f, 2.5f}, StableSetting{0.0789f, 1.0f, 0.25f},
                                  StableSetting{1.0f, 1.0f, 1.0f}, StableSetting{0.28f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "amin " << s.amin << ", warm " << s.warm << ", sixtieths " << s.sixtieths);
        const Picture input = RandomInput(37, 23, 5u);
        const Picture before = RandomInput(37, 23, 6u);
        const Picture want = Map(input, before, [s](const Rgba& c, const Rgba& p) {
            return vyx::ref::StabiliseInputTexel(c, p, s.amin, s.warm, s.sixtieths);
        });
        const Picture got = DrawInput(input, before, s.amin, s.warm, s.sixtieths);
        ExpectPicturesNear(got, want, kPictureTolerance);
        ExpectValidPremultiplied(got);
        Prepare(input, before);
        vyx::DrawInputStable(vyx::InputStableProgramFor(programs, s.sixtieths), quad, output.both,
                             InputInputs(s.amin, s.warm, s.sixtieths));
        ExpectPicturesNear(output.Read(), want, kPictureTolerance);
    }
    for (ffglqs::ShaderProgram& program : programs)
        program.Release();
}

// The tiled draw works only where the input or the previous result holds
// something, however faint or invalid, and leaves transparent black where
// the whole draw would have drawn it. 3 x 2 tiles of 32 pixels; a texel's
// position shows whether the reach of filtering is counted.
TEST_F(StabiliseGLTest, TheTiledDrawSkipsOnlyTilesWhereNothingIs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int x, y;     // one texel of the input, or of the previous result
        bool inPrevious;
        float alpha;
        bool live[2][3]; // [row][column]
    };
    const Case cases[] = {
        {"nothing anywhere", 0, 0, false, 0.0f, {{0, 0, 0}, {0, 0, 0}}},
        {"a faint input texel", 40, 10, false, 1e-6f, {{0, 1, 0}, {0, 0, 0}}},
        {"an input texel that is no number", 70, 40, false, nan, {{0, 0, 0}, {0, 0, 1}}},
        {"a fading texel in the previous result only", 10, 40, true, 0.5f, {{0, 0, 0}, {1, 0, 0}}},
        {"a texel at a tile's edge, which filtering reaches from the next", 31, 10, false, 1.0f, {{1, 1, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture input(90, 50);
        Picture before(90, 50);
        (c.inPrevious ? before : input).At(c.x, c.y) = Premultiplied(0.9f, 0.5f, 0.1f, c.alpha);
        if (std::isnan(c.alpha))
            input.At(c.x, c.y) = {0.2f, 0.2f, 0.2f, nan};
        Prepare(input, before);
        const Picture whole = [&] {
            vyx::DrawInputStable(inputProgram, quad, output.both, InputInputs(0.28f, 1.0f));
            return output.Read();
        }();
        // Old content everywhere, which the skipped tiles must not keep.
        output.Clear(Grey(0.7f, 0.9f));
        // A texel-centre read takes in a trace of its neighbours, which the
        // tile's own quad may round differently: within kPictureTolerance.
        const Picture tiled = DrawInputTiled(0.28f, 1.0f);
        ExpectPicturesNear(tiled, whole, kPictureTolerance);
        const Picture drawn = ReadBack(live);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(drawn.At(column, row).r > 0.5f, c.live[row][column]) << "tile " << column << ", " << row;
    }
}

// A real picture, with a subject, a fading edge, an output smaller than the
// input (the render-scale limit) and both warm-up states: the tiled draw
// gives the whole draw's picture. Each tile's quad interpolates the
// coordinate on its own, to within a float step of the whole quad's; where
// the read falls between texels that moves the filter weights as much, and
// the steep alpha blend and the division by alpha can amplify it. Half an
// 8-bit step is far below what the stabilised input, stored in 8 bits,
// can show, and far above those traces.
TEST_F(StabiliseGLTest, TheTiledDrawGivesTheWholeDrawsPicture)
{
    struct Size {
        int width, height;
    };
    for (const Size out : {Size{101, 67}, Size{51, 34}}) {
        for (const float warm : {1.0f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << out.width << "x" << out.height << ", warm " << warm);
            Picture input(101, 67);
            Picture before(out.width, out.height);
            const Picture random = RandomInput(101, 67, 9u);
            for (int y = 20; y < 45; ++y)
                for (int x = 60; x < 90; ++x)
                    input.At(x, y) = random.At(x, y);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12 && x < out.width; ++x)
                    before.At(x, y) = Premultiplied(0.3f, 0.6f, 0.9f, 0.4f);
            Fill(current, input);
            Fill(previous, before);
            ASSERT_TRUE(output.Create(out.width, out.height));
            vyx::DrawInputStable(inputProgram, quad, output.both, InputInputs(0.28f, warm));
            const Picture whole = output.Read();
            output.Clear(Grey(0.7f, 0.9f));
            ExpectPicturesNear(DrawInputTiled(0.28f, warm), whole, 0.5f / 255.0f);
        }
    }
}

// Two chains of frames, as the effect runs them in its own store: one
// hands each draw the marks its previous result was drawn with, the other
// searches the whole previous result. A soft square stands, jumps across
// tile borders and vanishes, so for many frames its fading ghosts are only
// in the previous result. Both chains must mark the same tiles and draw the
// same bytes every frame; marks that were stale, or that grew by the tiles
// the search only looked at, would part them.
TEST_F(StabiliseGLTest, ThePreviousMarksFindWhatTheWholeSearchFinds)
{
    constexpr int kW = 150;
    constexpr int kH = 100;
    const vyx::TileGrid grid = vyx::TileGridFor({kW, kH});
    struct Chain {
        StableStore pictures[2];
        ffglqs::RenderTarget marks[2];
        bool known[2] = {false, false};
        int index = 0;
    };
    Chain chains[2];
    for (Chain& chain : chains)
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(chain.pictures[k].CreateAsTheEffect(kW, kH));
            ASSERT_TRUE(chain.marks[k].Create(grid.columns, grid.rows, GL_RGBA8));
            chain.pictures[k].Clear({0.0f, 0.0f, 0.0f, 0.0f});
        }
    const auto step = [&](Chain& chain, bool useMarks) {
        const int next = chain.index ^ 1;
        vyx::InputStableInputs inputs = InputInputs(0.05f, 1.0f);
        inputs.previousColour = chain.pictures[chain.index].colour.Texture();
        inputs.previousAlpha = chain.pictures[chain.index].alpha.Texture();
        if (useMarks && chain.known[chain.index])
            inputs.previousTiles = chain.marks[chain.index].Texture();
        chain.known[next] = vyx::DrawInputStableTiled(inputProgram, tilesProgram, quad, chain.pictures[next].both,
                                                      chain.marks[next], inputs);
        chain.index = next;
    };
    constexpr int kFrames = 170;
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // A square of alpha 0.12 with a core of 0.6: its edge builds up
        // while it stands for twenty frames and fades by a twentieth a frame
        // once it has gone, the last of it by a level of the store a frame.
        // Then it jumps most of a tile a frame four times.
        const int jumps = std::max(0, frame - 20);
        Picture input(kW, kH);
        for (int y = 0; frame < 25 && y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool core = x > 5 && x < 14 && y > 5 && y < 14;
                input.At(10 + 30 * jumps + x, 5 + 18 * jumps + y) =
                    Premultiplied(0.9f, 0.4f, 0.2f, core ? 0.6f : 0.12f);
            }
        Fill(current, input);
        step(chains[0], true);
        step(chains[1], false);
        ASSERT_TRUE(chains[0].known[chains[0].index]);
        const Chain& a = chains[0];
        const Chain& b = chains[1];
        ExpectPicturesNear(ReadBack(a.marks[a.index]), ReadBack(b.marks[b.index]), 0.0f);
        ExpectPicturesNear(ReadBack(a.pictures[a.index].colour), ReadBack(b.pictures[b.index].colour), 0.0f);
        ExpectPicturesNear(a.pictures[a.index].Alpha(), b.pictures[b.index].Alpha(), 0.0f);
        if (frame == 30 || frame == kFrames - 1) {
            // Shortly after the square went, its ghosts are still marked; at
            // the end they have faded and nothing is.
            const Picture marks = ReadBack(a.marks[a.index]);
            const bool any = std::any_of(marks.texels.begin(), marks.texels.end(),
                                         [](const Rgba& t) { return t.r > 0.5f; });
            EXPECT_EQ(any, frame == 30);
        }
    }
    for (Chain& chain : chains)
        for (int k = 0; k < 2; ++k) {
            chain.pictures[k].Release();
            chain.marks[k].Release();
        }
}

// ---------------------------------------------------------------------------
// What the passes read of the stabilised input

// Uploads `picture` into `target` as its format keeps it.
void Upload(const ffglqs::RenderTarget& target, const Picture& picture)
{
    vyxgl::glBindTexture(GL_TEXTURE_2D, target.Texture());
    vyxgl::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    vyxgl::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT,
                           picture.texels.data());
    vyxgl::glBindTexture(GL_TEXTURE_2D, 0);
}

// fxWorkingPM, the production text, read at the coordinate each output
// texel finds in `where` (red and green).
std::string WorkingReadProbe()
{
    const char* main = "#version 410 core\n"
                       "in vec2 uv;\n"
                       "out vec4 fragColor;\n"
                       "uniform sampler2D colourTex;\n"
                       "uniform sampler2D alphaTex;\n"
                       "uniform sampler2D where;\n"
                       "void main() { fragColor = fxWorkingPM( colourTex, alphaTex, "
                       "texelFetch( where, ivec2( gl_FragCoord.xy ), 0 ).xy ); }\n";
    return vyx::WithPictureGuard(main);
}

// The effect's own stores, 4 x 2 texels, each a colour texel the host sent
// and a settled alpha that may be far from the texel's own: a bright texel
// half settled, one that faded long ago (its own alpha 0.8, settled 0.05),
// one with no colour kept that still fades, a faint one whose colour is
// two levels over an alpha of three. Read at texel centres, between them,
// at the corners four texels share and past the picture's edges, the
// passes get each texel's straight colour over its settled alpha, blended
// as linear filtering blends. Filtering the two stores apart would weigh
// the faded texel's colour by its old alpha: at the midpoint of the first
// two texels it gives (0.15, 0.13, 0.05) instead of (0.25, 0.07, 0.01).
TEST_F(StabiliseGLTest, PassesReadEachTexelsStraightColourOverItsSettledAlpha)
{
    constexpr int kW = 4;
    constexpr int kH = 2;
    Picture colour(kW, kH);
    Picture alpha(kW, kH);
    const struct {
        int x, y;
        int r, g, b, a; // the colour texel, in eight-bit levels
        int settled;    // in 16-bit levels
    } texels[] = {
        {0, 0, 255, 51, 0, 255, 32768},  {1, 0, 0, 163, 82, 204, 3277},  {2, 0, 0, 0, 0, 0, 655},
        {3, 0, 2, 1, 0, 3, 19661},       {0, 1, 90, 90, 90, 180, 65535}, {1, 1, 40, 120, 10, 200, 13107},
        {2, 1, 255, 255, 255, 255, 0},   {3, 1, 12, 6, 3, 12, 1},
    };
    for (const auto& t : texels) {
        colour.At(t.x, t.y) = {Level8(t.r), Level8(t.g), Level8(t.b), Level8(t.a)};
        const float a = Level16(t.settled);
        alpha.At(t.x, t.y) = {a, a, a, a};
    }
    const struct {
        const char* what;
        float u, v;
    } reads[] = {
        {"a texel's centre", 0.125f, 0.25f},
        {"the faint texel's centre", 0.875f, 0.25f},
        {"between the bright and the faded texel", 0.25f, 0.25f},
        {"a quarter of the way on", 0.1875f, 0.25f},
        {"the corner four texels share", 0.5f, 0.5f},
        {"between rows, off the corner", 0.6875f, 0.375f},
        {"past the left edge", -0.3f, 0.25f},
        {"past the top right corner", 1.2f, 1.4f},
        {"a texel whose alpha has gone, next to one with no colour", 0.625f, 0.75f},
    };
    const int count = static_cast<int>(std::size(reads));
    Picture where(count, 1);
    for (int i = 0; i < count; ++i)
        where.At(i, 0) = {reads[i].u, reads[i].v, 0.0f, 0.0f};

    StableStore store;
    ASSERT_TRUE(store.CreateAsTheEffect(kW, kH));
    Upload(store.colour, colour);
    Upload(store.alpha, alpha);
    // What the stores keep, as the reference reads them.
    Picture keptAlpha = store.Alpha();
    for (Rgba& t : keptAlpha.texels)
        t.a = t.r;
    const Picture keptColour = ReadBack(store.colour);
    ffglqs::ShaderProgram program;
    ASSERT_TRUE(vyx::CompileFixedPass(program, WorkingReadProbe()));
    ffglqs::RenderTarget whereTarget;
    Fill(whereTarget, where);
    ffglqs::RenderTarget got;
    ASSERT_TRUE(got.Create(count, 1, GL_RGBA32F));
    {
        vyx::FixedPassDraw draw(program, got, {store.colour.Texture(), store.alpha.Texture(), whereTarget.Texture()});
        program.SetSampler("colourTex", 0);
        program.SetSampler("alphaTex", 1);
        program.SetSampler("where", 2);
        quad.Draw();
    }
    const Picture result = ReadBack(got);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(reads[i].what);
        const Rgba want = vyx::ref::WorkingSample(keptColour, keptAlpha, reads[i].u, reads[i].v);
        const Rgba& g = result.At(i, 0);
        // The blend's weights are kept in 1/65536 steps of a texel.
        EXPECT_NEAR(g.r, want.r, 2e-5f);
        EXPECT_NEAR(g.g, want.g, 2e-5f);
        EXPECT_NEAR(g.b, want.b, 2e-5f);
        EXPECT_NEAR(g.a, want.a, 2e-5f);
    }
    // Where the alpha is the colour texture itself (no stabiliser), the
    // read is the host's texel.
    {
        vyx::FixedPassDraw draw(program, got, {store.colour.Texture(), store.colour.Texture(), whereTarget.Texture()});
        program.SetSampler("colourTex", 0);
        program.SetSampler("alphaTex", 1);
        program.SetSampler("where", 2);
        quad.Draw();
    }
    const Rgba host = ReadBack(got).At(1, 0);
    const Rgba& faint = keptColour.At(3, 0);
    EXPECT_NEAR(host.r, faint.r, 1e-7f);
    EXPECT_NEAR(host.a, faint.a, 1e-7f);
    program.Release();
    whereTarget.Release();
    got.Release();
    store.Release();
}

// ---------------------------------------------------------------------------
// Field stabilisation: the function the mask field's finishing draw applies
// to each finished texel

struct FieldCase {
    const char* name;
    Rgba current;
    Rgba previous;
    float amin;
    float warm;
    Rgba expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldStableUniformTest : public StabiliseGLTest,
                               public testing::WithParamInterface<FieldCase> {};

TEST_P(FieldStableUniformTest, SmoothsEveryChannelOnItsOwn)
{
    const FieldCase& c = GetParam();
    const Picture got = DrawField(Picture(6, 5, c.current), Picture(6, 5, c.previous), c.amin,
                                  c.warm);
    ExpectPicturesNear(got, Picture(6, 5, c.expected), kExact);
    ExpectPicturesNear(got, Picture(6, 5, vyx::ref::StabiliseFieldTexel(c.current, c.previous,
                                                                          c.amin, c.warm)),
                       kExact);
}

// Below a change of 0.06 a channel moves by amin, from 0.35 on it takes the
// new value, in between amin + smoothstep(0.06, 0.35, change): 0.78 at the
// band's middle (0.205), 0.331829 at 0.1.
const FieldCase kFieldCases[] = {
    {"small_changes_move_by_amin", {0.25f, 0.35f, 0.65f, 0.75f}, {0.2f, 0.4f, 0.6f, 0.8f}, 0.28f,
     1.0f, {0.214f, 0.386f, 0.614f, 0.786f}},
    {"changes_of_0_35_pass_at_once", {0.35f, 0.6f, 0.9f, 0.1f}, {0.0f, 1.0f, 0.2f, 0.9f}, 0.28f,
     1.0f, {0.35f, 0.6f, 0.9f, 0.1f}},
    {"half_way_through_the_band", {0.705f, 0.295f, 0.205f, 1.0f}, {0.5f, 0.5f, 0.0f, 0.795f},
     0.28f, 1.0f, {0.6599f, 0.3401f, 0.1599f, 0.9549f}},
    {"each_channel_on_its_own", {0.55f, 0.9f, 0.295f, 0.6f}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.28f,
     1.0f, {0.514f, 0.9f, 0.3401f, 0.5331827f}},
    // With amin 0 the band alone: changes of 0.06, 0.35, 0.205 and 0.1.
    {"band_edges_with_amin_0", {0.26f, 0.55f, 0.405f, 0.3f}, {0.2f, 0.2f, 0.2f, 0.2f}, 0.0f, 1.0f,
     {0.2f, 0.55f, 0.3025f, 0.2051829f}},
    {"no_change_stays", {0.3f, 0.6f, 0.1f, 0.8f}, {0.3f, 0.6f, 0.1f, 0.8f}, 0.28f, 1.0f,
     {0.3f, 0.6f, 0.1f, 0.8f}},
    {"warm_up_passes_the_current_field", {0.55f, 0.9f, 0.295f, 0.6f}, {0.5f, 0.5f, 0.5f, 0.5f},
     0.28f, 0.0f, {0.55f, 0.9f, 0.295f, 0.6f}},
    {"amin_1_passes_the_current_field", {0.55f, 0.45f, 0.52f, 0.6f}, {0.5f, 0.5f, 0.5f, 0.5f},
     1.0f, 1.0f, {0.55f, 0.45f, 0.52f, 0.6f}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FieldStableUniformTest, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StabiliseGLTest, FieldPicturesMatchTheReference)
{
    // 60, 30, 20 and 240 frames a second, and the warm-up.
    for (const StableSetting s : {StableSetting{0.28f, 1.0f, 1.0f}, StableSetting{0.4816f, 1.0f, 2.0f},
                                  StableSetting{0.6268f, 1.0f, 3.0f}, StableSetting{0.0789f, 1.0f, 0.25f},
                                  StableSetting{0.28f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "amin " << s.amin << ", warm " << s.warm << ", sixtieths " << s.sixtieths);
        const Picture field = RandomField(41, 19, 8u);
        const Picture before = RandomField(41, 19, 9u);
        ExpectPicturesNear(DrawField(field, before, s.amin, s.warm, s.sixtieths),
                           Map(field, before, [s](const Rgba& c, const Rgba& p) {
                               return vyx::ref::StabiliseFieldTexel(c, p, s.amin, s.warm, s.sixtieths);
                           }),
                           kPictureTolerance);
    }
}

// ---------------------------------------------------------------------------
// GL state

TEST_F(StabiliseGLTest, DrawsLeaveTheCallersBindingsAndPictureAlone)
{
    Prepare(Picture(6, 5, Grey(0.5f)), Picture(6, 5, Grey(0.5f, 0.5f)));
    caller.SetUp(fieldProgram.Handle());
    vyx::DrawInputStable(inputProgram, quad, output.both, InputInputs(0.28f, 1.0f));
    caller.ExpectRestored(output.colour);
    caller.Release();

    caller.SetUp(fieldProgram.Handle());
    ASSERT_TRUE(live.Create(1, 1, GL_RGBA8));
    vyx::DrawInputStableTiled(inputProgram, tilesProgram, quad, output.both, live, InputInputs(0.28f, 1.0f));
    caller.ExpectRestored(output.colour);
}

// A missing target must not send the draw into whatever framebuffer is
// bound, which may be the host's own picture.
TEST_F(StabiliseGLTest, DrawsNothingWhenTheTargetIsMissing)
{
    Prepare(Picture(6, 5, Grey(0.5f)), Picture(6, 5, Grey(0.5f, 0.5f)));
    output.Release();
    caller.SetUp(0);
    vyx::DrawInputStable(inputProgram, quad, output.both, InputInputs(0.28f, 1.0f));
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(caller.draw.Framebuffer()));
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ExpectPicturesNear(ReadBack(caller.draw), Picture(8, 8, CallerState::kColour), 1e-6f);
}

} // namespace
