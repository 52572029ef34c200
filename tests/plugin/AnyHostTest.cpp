// Hosts differ from the careful one: some hand over GL state other than the
// default, some draw an instance twice at one host time, some never advance
// their time or jump back. Whatever the host brings, the built library must
// draw the picture it draws for the careful host and hand every piece of
// state back as it found it.

#include "host/GLState.h"
#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/HostRender.h"
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace vyx::host;
using vyx::test::Call;
using vyx::test::ClockStep;
using vyx::test::ExpectSamePictures;
using vyx::test::HostSetup;
using vyx::test::kLooks;
using vyx::test::Look;
using vyx::test::Steady;

namespace {

constexpr int kWidth = vyx::test::kHostWidth;
constexpr int kHeight = vyx::test::kHostHeight;
constexpr int kFrames = 6;
constexpr double kFps = vyx::test::kHostFps;

const vyx::test::HostObjects& Objects()
{
    return vyx::test::SlipObjects();
}

// ---- The slip-ups, by family --------------------------------------------

void CullEverything()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
}

// As OBS holds it where its FFGL host calls a plugin.
void ClockwiseFrontCullingBack()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
}

void LinesOnly()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
}

void SmallScissorBox()
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(5, 7, 20, 11);
}

void DiscardEverything()
{
    glEnable(GL_RASTERIZER_DISCARD);
}

void SourceAlphaOver()
{
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void OddBlending()
{
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
    glBlendFuncSeparate(GL_CONSTANT_COLOR, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
    glBlendColor(0.3f, 0.5f, 0.7f, 0.2f);
}

void MaskedColours()
{
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
}

void ExclusiveOr()
{
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
}

// The host's depth buffer holds 0 everywhere: nothing passes "less".
void DepthTestAgainstNearPlane()
{
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void StencilThatNeverPasses()
{
    glClearStencil(3);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, 1, 0xff);
    glStencilOp(GL_REPLACE, GL_INCR, GL_INVERT);
}

// Each works only on a multisampled framebuffer: the host's output here,
// the plugin's own targets being single-sampled.
void AlphaToCoverage()
{
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void QuarterSampleCoverage()
{
    glEnable(GL_SAMPLE_COVERAGE);
    glSampleCoverage(0.25f, GL_TRUE);
}

void EmptySampleMask()
{
    glEnable(GL_SAMPLE_MASK);
    glSampleMaski(0, 0u);
}


void SrgbWritesWithoutDither()
{
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DITHER);
}

void SamplerOnEveryUnit()
{
    for (GLuint unit = 0; unit < 16; ++unit)
        glBindSampler(unit, Objects().sampler);
}

// The host's own textures left on every unit, and unit 5 active.
void TexturesOnEveryUnit()
{
    for (GLenum unit = 0; unit < 16; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, Objects().textures[0]);
        glBindTexture(GL_TEXTURE_3D, Objects().textures[1]);
    }
    glActiveTexture(GL_TEXTURE5);
}

void UnpackBufferTooSmall()
{
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, Objects().smallBuffer);
}

void PackBufferAndOddPixelStore()
{
    glBindBuffer(GL_PIXEL_PACK_BUFFER, Objects().smallBuffer);
    for (GLenum store : {GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT})
        glPixelStorei(store, 1);
    for (GLenum store : {GL_UNPACK_ROW_LENGTH, GL_PACK_ROW_LENGTH})
        glPixelStorei(store, 7);
    for (GLenum store : {GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS})
        glPixelStorei(store, 3);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_TRUE);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 5);
}

void HostProgramAndArrays()
{
    glUseProgram(Objects().program);
    glBindVertexArray(Objects().vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, Objects().smallBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, Objects().smallBuffer);
}

// Blending through draw buffer 1 alone, as a host that draws several
// targets at once leaves it: the passes that write several targets lose
// them, and plain calls on the way back would write buffer 0's blending
// into every buffer.
void BlendingOnDrawBuffer1()
{
    glEnablei(GL_BLEND, 1);
    glBlendFuncSeparatei(1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

void MaskOnDrawBuffer1()
{
    glColorMaski(1, GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
}

void MinEquationOnDrawBuffer2()
{
    glEnablei(GL_BLEND, 2);
    glBlendEquationi(2, GL_MIN);
}

// A host with a second viewport and scissor box for a view of its own.
void SecondViewportAndScissorBox()
{
    glViewportIndexedf(1, 3.0f, 4.0f, 50.0f, 30.0f);
    glScissorIndexed(1, 2, 3, 40, 20);
    glEnablei(GL_SCISSOR_TEST, 1);
}

void ScissorOnViewport0Only()
{
    glEnablei(GL_SCISSOR_TEST, 0);
    glScissorIndexed(0, 5, 7, 20, 11);
}

// As 3D engines set it for reversed depth, where the context can.
void UpperLeftClipZeroToOneDepth()
{
    if (ClipControlOffered())
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
}

// A flat value comes from the first vertex, as in Direct3D.
void FirstVertexConvention()
{
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

// Shaded at each sample's own place instead of once per pixel.
void ShadingPerSample()
{
    glEnable(GL_SAMPLE_SHADING);
    glMinSampleShading(1.0f);
}

void NothingElse() {}

struct Slip {
    const char* name;
    void (*apply)();
    bool depthStencil; // the host's framebuffer has depth and stencil
    int samples = 0;   // the host's framebuffer is multisampled
    GLenum outputFormat = GL_RGBA8;
};

const Slip kSlips[] = {
    {"CullEverything", CullEverything, false},
    {"ClockwiseFrontCullingBack", ClockwiseFrontCullingBack, false},
    {"LinesOnly", LinesOnly, false},
    {"SmallScissorBox", SmallScissorBox, false},
    {"DiscardEverything", DiscardEverything, false},
    {"SourceAlphaOver", SourceAlphaOver, false},
    {"OddBlending", OddBlending, false},
    {"MaskedColours", MaskedColours, false},
    {"ExclusiveOr", ExclusiveOr, false},
    {"DepthTestAgainstNearPlane", DepthTestAgainstNearPlane, true},
    {"StencilThatNeverPasses", StencilThatNeverPasses, true},
    {"MultisampledOutput", NothingElse, true, 4},
    {"AlphaToCoverageOnMultisampledOutput", AlphaToCoverage, false, 4},
    {"SampleCoverageOnMultisampledOutput", QuarterSampleCoverage, false, 4},
    {"SampleMaskOnMultisampledOutput", EmptySampleMask, false, 4},
    {"SampleShadingOnMultisampledOutput", ShadingPerSample, false, 4},
    {"SrgbWritesWithoutDither", SrgbWritesWithoutDither, false, 0, GL_SRGB8_ALPHA8},
    {"SamplerOnEveryUnit", SamplerOnEveryUnit, false},
    {"TexturesOnEveryUnit", TexturesOnEveryUnit, false},
    {"UnpackBufferTooSmall", UnpackBufferTooSmall, false},
    {"PackBufferAndOddPixelStore", PackBufferAndOddPixelStore, false},
    {"HostProgramAndArrays", HostProgramAndArrays, false},
    {"BlendingOnDrawBuffer1", BlendingOnDrawBuffer1, false},
    {"MaskOnDrawBuffer1", MaskOnDrawBuffer1, false},
    {"MinEquationOnDrawBuffer2", MinEquationOnDrawBuffer2, false},
    {"SecondViewportAndScissorBox", SecondViewportAndScissorBox, false},
    {"ScissorOnViewport0Only", ScissorOnViewport0Only, false},
    {"UpperLeftClipZeroToOneDepth", UpperLeftClipZeroToOneDepth, false},
    {"FirstVertexConvention", FirstVertexConvention, false},
};

void EverySlipAtOnce()
{
    for (const Slip& slip : kSlips)
        slip.apply();
}

std::vector<Image> Render(const Look& look, const std::vector<Call>& calls, const HostSetup& setup = {})
{
    return vyx::test::Render(look.settings, calls, setup);
}

class AnyHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
        Objects();
    }
};

struct SlipCase {
    const Look* look;
    const Slip* slip;
};

void PrintTo(const SlipCase& c, std::ostream* os)
{
    *os << c.look->name << " under " << c.slip->name;
}

class HostStateTest : public AnyHostTest, public testing::WithParamInterface<SlipCase> {};

// The picture of a careful host's default state, under any one slip-up.
TEST_P(HostStateTest, DrawsTheCleanPictureAndHandsTheStateBack)
{
    const ClockStep clock("0.0333333333");
    const Look& look = *GetParam().look;
    const Slip& slip = *GetParam().slip;
    HostSetup setup;
    setup.outputFormat = slip.outputFormat;
    const std::vector<Image> clean = Render(look, Steady(kFrames), setup);
    setup.state = slip.apply;
    setup.depthStencil = slip.depthStencil;
    setup.samples = slip.samples;
    // A multisampled output averages, along the diagonal of each quad, the
    // samples its two triangles wrote, each triangle's values rounded its
    // own way: a level now and then.
    ExpectSamePictures(Render(look, Steady(kFrames), setup), clean, slip.samples > 0 ? 1 : 0);
}

std::vector<SlipCase> AllSlipCases()
{
    std::vector<SlipCase> cases;
    for (const Look& look : kLooks)
        for (const Slip& slip : kSlips)
            cases.push_back({&look, &slip});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySlip, HostStateTest, testing::ValuesIn(AllSlipCases()),
                         [](const testing::TestParamInfo<SlipCase>& info) {
                             return std::string(info.param.look->name) + "_" + info.param.slip->name;
                         });

// The debris and the motion reveal really show in the pictures compared.
TEST_F(AnyHostTest, TheDebrisLookDiffersFromTheEffectAlone)
{
    const ClockStep clock("0.0333333333");
    Look plain = kLooks[0];
    plain.settings["Material"] = 0.0f;
    const std::vector<Image> withDebris = Render(kLooks[0], Steady(kFrames));
    const std::vector<Image> without = Render(plain, Steady(kFrames));
    int differing = 0;
    for (std::size_t i = 0; i < withDebris.back().rgba.size(); ++i)
        differing += withDebris.back().rgba[i] != without.back().rgba[i] ? 1 : 0;
    EXPECT_GT(differing, 200);
}

// Every slip-up at once, and an error left pending, on every path a call
// can take: instantiation, frames that fail (no input, a viewport beyond
// any texture), a resize and the release; the strict check sees the host's
// state and its error back each time.
TEST_F(AnyHostTest, EveryReturnPathHandsTheStateBack)
{
    HostDriver host;
    std::string error;
    ASSERT_TRUE(host.Open(VYX_PLUGIN_PATH, error)) << error;
    host.SetOutputDepthStencil(true);
    host.SetHostState(EverySlipAtOnce);
    host.SetPendingError(true);
    const CallReport instantiated = host.Instantiate(kWidth, kHeight);
    ASSERT_TRUE(instantiated.Ok()) << instantiated.Message();
    const ParameterDescription* material = host.FindParameter("Material");
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(host.SetParameter(material->index, 7.0f));

    const Image input = RenderTestSubject(0, kWidth, kHeight, kFps);
    FrameRequest request;
    request.input = &input;
    CallReport report = host.ProcessFrame(request, nullptr);
    EXPECT_TRUE(report.Ok()) << report.Message();

    FrameRequest noInput = request;
    noInput.inputMode = InputMode::NoTextures;
    report = host.ProcessFrame(noInput, nullptr);
    EXPECT_FALSE(report.pluginOk);
    EXPECT_TRUE(report.stateErrors.empty()) << report.Message();

    ASSERT_TRUE(host.Resize({0, 0, 1, 100000u}));
    report = host.ProcessFrame(request, nullptr);
    EXPECT_FALSE(report.pluginOk);
    EXPECT_TRUE(report.stateErrors.empty()) << report.Message();

    report = host.ResizeOutput(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(report.Ok()) << report.Message();
    report = host.ProcessFrame(request, nullptr);
    EXPECT_TRUE(report.Ok()) << report.Message();
    report = host.Deinstantiate();
    EXPECT_TRUE(report.Ok()) << report.Message();
    host.Close();
}

// A host that checks GL's errors itself, after the plugin's call: the error
// it left pending before each call of the instance's life, the first
// frame's target allocations included, is there after the call, alone, and
// the picture is the careful host's.
TEST_F(AnyHostTest, AnErrorTheHostLeftPendingIsStillPendingAfterEveryCall)
{
    const ClockStep clock("0.0333333333");
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        HostSetup pending;
        pending.pendingError = true;
        ExpectSamePictures(Render(look, Steady(3), pending), Render(look, Steady(3)));
    }
}

// The input as the host stored it: in an sRGB format (OBS's FFGL host
// plugin does so) or in half float. The picture's bytes are what the host
// holds either way, and Mix 0 gives them back, as for an RGBA8 input. An
// sRGB input is decoded by any sampling where the driver cannot skip it.
TEST_F(AnyHostTest, MixZeroGivesTheInputBackWhateverFormatTheHostStoresItIn)
{
    const ClockStep clock("0.0333333333");
    const Look passThrough = {"PassThrough", {{"Mix", 0.0f}, {"Inertia", 0.0f}, {"Edge_Smooth", 0.0f}}};
    const std::vector<Image> eightBit = Render(passThrough, Steady(2));
    ASSERT_EQ(eightBit.size(), 2u);
    const Image input = RenderTestSubject(1, kWidth, kHeight, kFps);
    int largest = 0;
    for (std::size_t i = 0; i < input.rgba.size(); ++i)
        largest = std::max(largest, std::abs(eightBit[1].rgba[i] - input.rgba[i]));
    EXPECT_LE(largest, 1) << "an RGBA8 input comes back";
    for (GLenum format : {GL_SRGB8_ALPHA8, GL_RGBA16F}) {
        if (format == GL_SRGB8_ALPHA8 && !SrgbDecodeSkipOffered())
            continue;
        SCOPED_TRACE(format == GL_SRGB8_ALPHA8 ? "GL_SRGB8_ALPHA8" : "GL_RGBA16F");
        HostSetup stored;
        stored.inputFormat = format;
        ExpectSamePictures(Render(passThrough, Steady(2), stored), eightBit);
    }
}

// ---- The calling pattern -------------------------------------------------

// Debris, the motion reveal and inertia: every temporal pass at work.
const Look& EveryTemporalPass()
{
    return kLooks[0];
}

// The effect's own clock held still, so that only the host's calls and
// times can make two renders differ.
constexpr const char* kHeldClock = "1e-30";

// A preview beside the output, or a repeated frame: the second call at one
// host time redraws what the first drew and steps nothing. Until the
// host's time has first advanced, a repeated time cannot be told from a
// host that never advances its time (which steps at every call), so the
// host here draws its first frame once.
TEST_F(AnyHostTest, TwoCallsPerHostTimeGiveThePicturesOfOne)
{
    const ClockStep clock(kHeldClock);
    const std::vector<Call> once = Steady(8);
    std::vector<Call> twice = {once[0]};
    for (std::size_t k = 1; k < once.size(); ++k) {
        twice.push_back(once[k]);
        twice.push_back(once[k]);
    }
    const std::vector<Image> single = Render(EveryTemporalPass(), once);
    const std::vector<Image> doubled = Render(EveryTemporalPass(), twice);
    std::vector<Image> firsts = {doubled[0]}, seconds = {doubled[0]};
    for (std::size_t k = 1; k < doubled.size(); ++k)
        (k % 2 == 1 ? firsts : seconds).push_back(doubled[k]);
    ExpectSamePictures(firsts, single);
    ExpectSamePictures(seconds, single);
}

// A host that never sets its time forward steps the show by 1/60 s at every
// call: the pictures of a host at 60 fps.
TEST_F(AnyHostTest, AHostTimeThatNeverAdvancesStepsASixtiethPerCall)
{
    const ClockStep clock(kHeldClock);
    std::vector<Call> standing, sixty;
    for (int k = 0; k < 6; ++k) {
        standing.push_back({2.0, k});
        sixty.push_back({2.0 + k / 60.0, k});
    }
    ExpectSamePictures(Render(EveryTemporalPass(), standing), Render(EveryTemporalPass(), sixty));
}

// A seek or a loop back steps by 1/60 s, as if the time had gone on by that.
TEST_F(AnyHostTest, AHostTimeThatGoesBackStepsASixtieth)
{
    const ClockStep clock(kHeldClock);
    std::vector<Call> looped = Steady(5);
    std::vector<Call> onwards = looped;
    looped.push_back({0.0, 5});
    onwards.push_back({4 / kFps + 1 / 60.0, 5});
    ExpectSamePictures(Render(EveryTemporalPass(), looped), Render(EveryTemporalPass(), onwards));
}

// ---- The calling pattern, generated ---------------------------------------

// A random show of host calls: the time advancing by any step a host runs
// at, standing still for a few repeated calls of one frame or for many calls
// with the input moving on (a stopped clock over a live camera), going back,
// jumping by minutes. The repeats of one frame are marked, so the same show
// can be drawn without them.
// The calls at one host time that redraw before its clock counts as
// stopped: a host draws an instance a few times per frame at most.
constexpr int kHandful = 3;

struct PatternCall {
    Call call;
    bool repeat = false;  // a repeated call of the frame before, within the handful
    bool stopped = false; // a call at a stopped host time past the handful
};

std::vector<PatternCall> GeneratePattern(std::uint32_t seed, int length)
{
    std::mt19937 random(seed);
    const auto uniform = [&random](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    const auto pick = [&random](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    // Repeats follow a call whose time moved, or they would count against a
    // stopped clock's handful; and until the host's time has first gone
    // forward, a repeat cannot be told from a host that never advances its
    // time (which steps at every call).
    std::vector<PatternCall> calls = {{{2.0, 0}}};
    double time = 2.0;
    int frame = 0;
    bool advanced = false;
    while (static_cast<int>(calls.size()) < length) {
        const int move = pick(0, 9);
        if (move == 0) {
            time = std::max(0.0, time - uniform(0.05, 3.0)); // a seek or a loop back
        } else {
            time += move == 1 ? uniform(60.0, 600.0) : uniform(1.0 / 240.0, 1.0 / 15.0); // minutes, or a frame
            advanced = true;
        }
        calls.push_back({{time, ++frame}});
        const int after = advanced ? pick(0, 5) : 5;
        if (after <= 1) {
            for (int k = pick(1, kHandful); k > 0; --k)
                calls.push_back({{time, frame}, true});
        } else if (after == 2) {
            // The clock stops while the input goes on: the handful redraws,
            // every later call steps.
            const int held = pick(kHandful + 1, kHandful + 8);
            for (int k = 1; k <= held; ++k)
                calls.push_back({{time, ++frame}, false, k > kHandful});
        }
    }
    return calls;
}

bool SameBytes(const Image& a, const Image& b)
{
    return a.rgba == b.rgba;
}

// Over many generated shows with every temporal pass at work: every call
// succeeds and hands the state back (the strict check in Render); a repeat
// within the handful draws its frame's picture again; past the handful a
// stopped clock keeps stepping, so each call shows its own input; and the
// same show without the repeats draws the same pictures.
TEST_F(AnyHostTest, AnyCallingPatternKeepsTheShowOnTheLiveInput)
{
    const ClockStep clock(kHeldClock);
    const std::uint32_t firstSeed = 20270104u;
    const int shows = 6;
    for (std::uint32_t seed = firstSeed; seed < firstSeed + shows; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<PatternCall> pattern = GeneratePattern(seed, 26);
        std::vector<Call> all, withoutRepeats;
        for (const PatternCall& c : pattern) {
            all.push_back(c.call);
            if (!c.repeat)
                withoutRepeats.push_back(c.call);
        }
        const std::vector<Image> pictures = Render(EveryTemporalPass(), all);
        const std::vector<Image> once = Render(EveryTemporalPass(), withoutRepeats);
        ASSERT_EQ(pictures.size(), all.size());
        std::vector<Image> firsts;
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            if (!pattern[k].repeat) {
                firsts.push_back(pictures[k]);
                continue;
            }
            EXPECT_TRUE(SameBytes(pictures[k], firsts.back())) << "call " << k << " repeats its frame";
        }
        ExpectSamePictures(firsts, once);
        for (std::size_t k = 1; k < pattern.size(); ++k) {
            if (pattern[k].stopped) {
                EXPECT_FALSE(SameBytes(pictures[k], pictures[k - 1])) << "call " << k << " at a stopped clock";
            }
        }
    }
}

// The horizontal middle of what the effect draws solidly, in pixels.
double SolidMiddle(const Image& image)
{
    double sum = 0.0, count = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Pixel(x, y)[3] >= 200) {
                sum += x + 0.5;
                count += 1.0;
            }
    return count > 0.0 ? sum / count : -1.0;
}

// A disc that moves while the host's clock stands: after the handful the
// effect rides the live input again, wherever the disc has gone, at any
// speed and however long the clock stands.
TEST_F(AnyHostTest, AStoppedClockFollowsTheMovingInput)
{
    const ClockStep clock(kHeldClock);
    const Look riding = {"Riding", {{"Inertia", 2.0f}}};
    std::mt19937 random(20270105u);
    for (int show = 0; show < 4; ++show) {
        const double speed = std::uniform_real_distribution<double>(1.5, 3.5)(random); // pixels a call
        const int held = std::uniform_int_distribution<int>(20, 30)(random);
        SCOPED_TRACE("speed " + std::to_string(speed) + " px a call, held for " + std::to_string(held));
        std::vector<Image> inputs;
        std::vector<Call> calls;
        const auto discAt = [&](double x) {
            Image image(kWidth, kHeight);
            for (int py = 0; py < kHeight; ++py)
                for (int px = 0; px < kWidth; ++px) {
                    const double d = std::hypot(px + 0.5 - x, py + 0.5 - kHeight / 2.0) - 12.0;
                    std::uint8_t* p = image.Pixel(px, py);
                    p[3] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(0.5 - d / 2.0, 0.0, 1.0)));
                    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(0.8 * p[3]));
                }
            return image;
        };
        inputs.reserve(held + 4);
        for (int k = 0; k < 4; ++k)
            inputs.push_back(discAt(20.0));
        for (int k = 0; k < held; ++k)
            inputs.push_back(discAt(20.0 + speed * (k + 1)));
        for (int k = 0; k < 4; ++k)
            calls.push_back({k / kFps, 0, &inputs[k]});
        for (int k = 0; k < held; ++k)
            calls.push_back({3 / kFps, 0, &inputs[4 + k]});
        const std::vector<Image> pictures = Render(riding, calls);
        const double drawn = SolidMiddle(pictures.back());
        const double input = 20.0 + speed * held;
        // Inertia lets the look swing up to 0.08 of the picture (10 px here)
        // behind a fast move; a held show stays where the clock stopped,
        // tens of pixels back.
        EXPECT_NEAR(drawn, input, 12.0) << "the disc is at " << input;
    }
}

} // namespace
