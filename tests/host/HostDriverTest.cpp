// The host driver against the fake effect in a headless context: the call
// sequence and what the plugin receives, pixels in and out, failures that
// must not crash, and the strict check catching every kind of state leak.

#include "host/GLContext.h"
#include "host/HostDriver.h"

#include "FakePluginRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vyx::host;

namespace {

// Each fixture test opens the fake module afresh, creates an instance when it needs one, makes
// calls through the driver and then checks three things: the CallReport, the pixels read back and
// the FakePluginRecord the module filled in. The GL context is shared by the whole run, while the
// driver, record pointer, input picture and request belong to one test. A report keeps plugin
// failure, host errors and leaked state apart, and the tests check which of them was set. The
// order is context current, Open, Instantiate, frames, then Close with the context current again.
// The refusal test at the end builds its own drivers.
constexpr int kWidth = 64;
// Width and height differ so that a swap of the two shows in the viewport and size checks.
constexpr int kHeight = 48;

// One context for the whole executable, as a host has.
GLContext* gContext = nullptr;

// Ties the shared context to the test run: SetUp comes before the first test and TearDown after
// the last.
class ContextEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Stored before Create is tried, so TearDown still deletes the object when Create fails
        // and the assertion returns early.
        gContext = new GLContext;
        std::string error;
        ASSERT_TRUE(gContext->Create(error)) << error;
    }
    void TearDown() override
    {
        delete gContext;
        gContext = nullptr;
    }
};

// Initialising this constant is what registers the environment, before the tests are run.
// GoogleTest takes ownership of the object, so nothing here may delete it.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ContextEnvironment);

// A picture whose every pixel differs from its neighbours and from its
// mirror images, so any flip, shift or scale shows.
Image Gradient(int width, int height)
{
    // Both sides must be at least 2, since the ramps divide by width - 1 and height - 1. At 64 x
    // 48 red rises by 4 or 5 per column and green by 5 or 6 per row, so even a shift of one pixel
    // exceeds the tolerance of 1 used in the comparisons.
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
            p[3] = 255;
        }
    }
    return image;
}

// Compares the picture with one flat colour, given as 0 to 255 per channel in RGBA order. The
// first channel out of tolerance ends this helper, which keeps the log to one line, but the
// calling test carries on after it.
void ExpectEveryPixel(const Image& image, std::vector<int> rgba, int tolerance, const std::string& what)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(image.Pixel(x, y)[c], rgba[static_cast<std::size_t>(c)], tolerance)
                    << what << ": pixel " << x << "," << y << " channel " << c;
}

// Opens the fake before each test but creates no instance, so that tests can check the driver's
// behaviour without one. Tests that need an instance call Instantiate() themselves.
class HostDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A test may have released the context, so it is made current again here and not assumed
        // to be.
        ASSERT_TRUE(gContext->MakeCurrent());
        std::string error;
        ASSERT_TRUE(driver.Open(FAKE_PLUGIN_PATH, error)) << error;
        // The symbol lookup gives an untyped address, so the cast must match the signature the
        // fake exports. The address is checked before it is called.
        auto recordOf = reinterpret_cast<FakePluginRecordFunc>(driver.Library().Symbol("FakePluginLastRecord"));
        ASSERT_NE(recordOf, nullptr);
        record = recordOf();
        input = Gradient(kWidth, kHeight);
        // The request holds a pointer, not a copy, so the picture must outlive every frame drawn
        // with it. The fixture's member does.
        request.input = &input;
    }
    void TearDown() override
    {
        // A failed assertion can leave a test while the context is released, so it is made current
        // before Close cleans up.
        gContext->MakeCurrent();
        driver.Close();
    }
    void Instantiate()
    {
        // The assertion returns from this helper only. A test that calls it goes on to its next
        // line even if instantiation failed.
        const CallReport report = driver.Instantiate(kWidth, kHeight);
        ASSERT_TRUE(report.Ok()) << report.Message();
    }

    HostDriver driver;
    // Points at memory owned by the loaded module, so it must not be read after driver.Close().
    // The tests also rely on the record starting afresh with each Open: they expect processCalls
    // to be 0 or 1 whatever ran before.
    const FakePluginRecord* record = nullptr;
    Image input;
    FrameRequest request;
};

} // namespace

// Everything checked here must be known from Open alone, before any instance exists. That is why
// the display name is still empty; the next test sees it filled in by Instantiate.
TEST_F(HostDriverTest, OpenReadsThePluginRecordAndEveryParameter)
{
    const PluginDescription& d = driver.Description();
    EXPECT_EQ(d.name, "Fake Fill");
    EXPECT_EQ(d.uniqueId, "FAKE");
    EXPECT_EQ(d.apiMajor, 2u);
    EXPECT_EQ(d.apiMinor, 1u);
    EXPECT_EQ(d.versionMajor, 1u);
    EXPECT_EQ(d.versionMinor, 2u);
    EXPECT_EQ(d.description, "A solid fill for host tests");
    EXPECT_TRUE(d.wantsTime);
    EXPECT_EQ(d.minimumInputs, 1u);
    EXPECT_TRUE(record->logCallbackSet);

    const auto& p = driver.Parameters();
    // Asserted, not just expected, because the lines below index the vector and an index past its
    // end is undefined behaviour. The option count further down is asserted for the same reason.
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kFakeParameterCount));
    EXPECT_EQ(p[kFillRed].name, "Fill_Red");
    EXPECT_FLOAT_EQ(p[kFillRed].defaultValue, 0.25f);
    EXPECT_EQ(p[kGain].type, static_cast<FFUInt32>(FF_TYPE_STANDARD));
    EXPECT_FLOAT_EQ(p[kGain].maximum, 4.0f);
    EXPECT_EQ(p[kMode].type, static_cast<FFUInt32>(FF_TYPE_OPTION));
    ASSERT_EQ(p[kMode].options.size(), 3u);
    EXPECT_EQ(p[kMode].options[1].label, "Pass Through");
    EXPECT_FLOAT_EQ(p[kMode].options[1].value, 10.0f);
    EXPECT_EQ(p[kLeak].options.size(), static_cast<std::size_t>(kLeakCount));
    EXPECT_EQ(p[kNote].type, static_cast<FFUInt32>(FF_TYPE_TEXT));
    EXPECT_EQ(p[kNote].defaultText, "hello");
    EXPECT_TRUE(p[kLeak].displayName.empty()) << "display names are per instance";
}

TEST_F(HostDriverTest, InstantiateHandsTheViewportReadsDisplayNamesAndConnects)
{
    Instantiate();
    EXPECT_NE(driver.Instance(), nullptr);
    EXPECT_EQ(record->instantiateViewport.width, static_cast<FFUInt32>(kWidth));
    EXPECT_EQ(record->instantiateViewport.height, static_cast<FFUInt32>(kHeight));
    EXPECT_TRUE(record->connected);
    EXPECT_EQ(driver.Parameters()[kLeak].displayName, "State Leak");
    // The lookup takes a display name in another letter case as well as a plain parameter name.
    // Comparing addresses shows that the result points into the driver's own list.
    EXPECT_EQ(driver.FindParameter("state leak"), &driver.Parameters()[kLeak]);
    EXPECT_EQ(driver.FindParameter("Fill_Green"), &driver.Parameters()[kFillGreen]);

    const CallReport released = driver.Deinstantiate();
    EXPECT_TRUE(released.Ok()) << released.Message();
    EXPECT_EQ(driver.Instance(), nullptr);
    EXPECT_FALSE(record->connected);
}

TEST_F(HostDriverTest, FrameGivesTimeBeatFramebufferViewportAndPaddedInput)
{
    Instantiate();
    request.time = 1.25;
    request.bpm = 128;
    request.barPhase = 0.375f;
    // The padding makes the texture larger than the picture: 64 x 48 visible in 80 x 64. The
    // plugin must be told both sizes, since the picture then ends at 64/80 = 0.8 and 48/64 = 0.75
    // in texture coordinates.
    request.inputPadding = 16;
    Image output;
    const CallReport report = driver.ProcessFrame(request, &output);
    ASSERT_TRUE(report.Ok()) << report.Message();

    EXPECT_EQ(record->processCalls, 1);
    EXPECT_DOUBLE_EQ(record->time, 1.25);
    EXPECT_FLOAT_EQ(record->bpm, 128.0f);
    EXPECT_FLOAT_EQ(record->barPhase, 0.375f);
    EXPECT_NE(record->hostFbo, 0u) << "the host renders into its own framebuffer";
    EXPECT_EQ(record->boundDrawFramebuffer, static_cast<int>(record->hostFbo));
    EXPECT_EQ(std::vector<int>(record->viewport, record->viewport + 4), (std::vector<int>{0, 0, kWidth, kHeight}));
    EXPECT_EQ(record->numInputTextures, 1u);
    EXPECT_EQ(record->input.Width, static_cast<FFUInt32>(kWidth));
    EXPECT_EQ(record->input.Height, static_cast<FFUInt32>(kHeight));
    EXPECT_EQ(record->input.HardwareWidth, static_cast<FFUInt32>(kWidth + 16));
    EXPECT_EQ(record->input.HardwareHeight, static_cast<FFUInt32>(kHeight + 16));
    EXPECT_NE(record->input.Handle, 0u);

    ASSERT_EQ(output.width, kWidth);
    ASSERT_EQ(output.height, kHeight);
    // The colour is the fake's default fill: red's default of 0.25 gives 0.25 * 255 = 63.75, read
    // back as 64. The tolerance of 1 allows for rounding either way.
    ExpectEveryPixel(output, {64, 128, 191, 255}, 1, "default fill");
}

TEST_F(HostDriverTest, PassThroughReturnsTheInputUnflippedWhateverThePadding)
{
    Instantiate();
    ASSERT_TRUE(driver.SetParameter(kMode, 10.0f));
    // Zero padding is the plain case where picture and texture coincide. With 37 the texture is
    // 101 x 85, so the visible part ends at fractions that are not round, and a wrong scale or
    // offset would move the gradient.
    for (int padding : {0, 16, 37}) {
        request.inputPadding = padding;
        Image output;
        const CallReport report = driver.ProcessFrame(request, &output);
        ASSERT_TRUE(report.Ok()) << report.Message();
        ASSERT_EQ(output.rgba.size(), input.rgba.size());
        for (std::size_t i = 0; i < input.rgba.size(); ++i)
            ASSERT_NEAR(output.rgba[i], input.rgba[i], 1) << "padding " << padding << " byte " << i;
    }
}

TEST_F(HostDriverTest, CopyBaselineCopiesTheVisiblePictureAndIsTimed)
{
    Instantiate();
    request.timed = true;
    Image output;
    const CallReport report = driver.CopyFrame(request, &output);
    ASSERT_TRUE(report.Ok()) << report.Message();
    EXPECT_GT(report.seconds, 0.0);
    EXPECT_EQ(record->processCalls, 0) << "the baseline never calls the plugin";
    // -1 is the record's initial value, so finding it here means that no time ever arrived.
    EXPECT_EQ(record->time, -1.0) << "nor sends it the time";
    for (std::size_t i = 0; i < input.rgba.size(); ++i)
        ASSERT_NEAR(output.rgba[i], input.rgba[i], 1) << "byte " << i;
}

TEST_F(HostDriverTest, ParametersTravelAsFloatBitsAndCopiedText)
{
    Instantiate();
    ASSERT_TRUE(driver.SetParameter(kGain, 2.0f));
    ASSERT_TRUE(driver.SetParameter(kFillBlue, 0.1f));
    // Compared exactly, without a tolerance: 0.1 has no exact binary form, so only a float carried
    // bit for bit comes back equal.
    EXPECT_EQ(driver.GetParameter(kGain), 2.0f);
    EXPECT_EQ(driver.GetParameter(kFillBlue), 0.1f);
    ASSERT_TRUE(driver.SetParameterText(kNote, "a note"));
    EXPECT_EQ(driver.GetParameterText(kNote), "a note");

    Image output;
    ASSERT_TRUE(driver.ProcessFrame(request, &output).Ok());
    // Gain multiplies the fill: 0.25 * 2 gives 128, green reaches the full 255, and the new blue
    // of 0.1 * 2 gives 0.2 * 255 = 51.
    ExpectEveryPixel(output, {128, 255, 51, 255}, 1, "gain 2");
    ASSERT_TRUE(driver.SetParameter(kVisible, 0.0f));
    ASSERT_TRUE(driver.ProcessFrame(request, &output).Ok());
    ExpectEveryPixel(output, {0, 0, 0, 0}, 0, "invisible");
}

TEST_F(HostDriverTest, MissingInputFailsAndLeavesTheFramebufferUntouched)
{
    Instantiate();
    struct Case {
        InputMode mode;
        FFUInt32 numInputTextures;
        bool pointerNull;
    };
    // The two ways to lack an input differ in what the plugin sees: a count of 0 with a valid
    // pointer, or a count of 1 with a null one. A plugin that checks only one of them would fail
    // the other case.
    for (const Case c : {Case{InputMode::NoTextures, 0, false}, Case{InputMode::NullTexturePointer, 1, true}}) {
        FrameRequest noInput;
        noInput.inputMode = c.mode;
        // The clear colour acts as a marker: 0.2, 0.4, 0.6 and 0.8 read back as 51, 102, 153 and
        // 204. Anything the plugin drew or cleared before failing would replace it.
        const float sentinel[4] = {0.2f, 0.4f, 0.6f, 0.8f};
        std::copy(sentinel, sentinel + 4, noInput.clearColour);
        Image output;
        const CallReport report = driver.ProcessFrame(noInput, &output);
        EXPECT_FALSE(report.pluginOk);
        EXPECT_TRUE(report.hostError.empty()) << report.hostError;
        EXPECT_TRUE(report.stateErrors.empty()) << report.Message();
        EXPECT_EQ(report.Message(), "the plugin reported failure");
        EXPECT_EQ(record->numInputTextures, c.numInputTextures);
        EXPECT_EQ(record->inputPointerNull, c.pointerNull);
        ExpectEveryPixel(output, {51, 102, 153, 204}, 1, "untouched");
    }
}

TEST_F(HostDriverTest, ProcessFailureIsReportedAndTheNextFrameWorks)
{
    Instantiate();
    ASSERT_TRUE(driver.SetParameter(kMode, 20.0f));
    // A null output is accepted when only the report matters.
    const CallReport failed = driver.ProcessFrame(request, nullptr);
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(failed.pluginOk);
    ASSERT_TRUE(driver.SetParameter(kMode, 0.0f));
    EXPECT_TRUE(driver.ProcessFrame(request, nullptr).Ok());
}

TEST_F(HostDriverTest, StrictCheckNamesEveryKindOfLeakAndTheHostRecovers)
{
    struct Case {
        FakeLeak leak;
        const char* expected;
    };
    // Rows follow the order of FakeLeak, and a new leak needs its own row. Texts that end in a
    // space stop before an object name, which can differ from run to run; the others spell out
    // both the found and the expected value.
    const Case cases[] = {
        {kLeakTextureUnit5, "texture unit 5: GL_TEXTURE_2D binding "},
        {kLeakProgram, "current program "},
        {kLeakFramebuffer0, "draw framebuffer binding 0, expected "},
        {kLeakReadFramebuffer0, "read framebuffer binding 0, expected "},
        {kLeakViewport, "viewport 0 0 1 1, expected 0 0 64 48"},
        {kLeakActiveTexture, "active texture unit GL_TEXTURE3, expected GL_TEXTURE0"},
        {kLeakVertexArray, "vertex array binding "},
        {kLeakArrayBuffer, "GL_ARRAY_BUFFER binding "},
        {kLeakBlend, "GL_BLEND enabled, expected disabled"},
        {kLeakDepthTest, "GL_DEPTH_TEST enabled, expected disabled"},
        {kLeakCullFace, "GL_CULL_FACE enabled, expected disabled"},
        {kLeakScissor, "GL_SCISSOR_TEST enabled, expected disabled"},
        {kLeakUnpackBuffer, "GL_PIXEL_UNPACK_BUFFER binding "},
        {kLeakBlendFunc, "blend source RGB factor GL_SRC_ALPHA, expected GL_ONE"},
        {kLeakGLError, "pending GL errors: GL_INVALID_ENUM, expected none"},
        {kLeakClearColour, "clear colour 1 0 1 1, expected 0 0 0 0"},
        {kLeakColourMask, "colour write mask 1 1 1 0, expected 1 1 1 1"},
        {kLeakScissorBox, "scissor box 1 2 3 4, expected 0 0 64 48"},
        {kLeakStencilFunc, "stencil function GL_EQUAL, expected GL_ALWAYS"},
        {kLeakPackAlignment, "pack alignment 1, expected 4"},
        {kLeakUnpackRowLength, "unpack row length 7, expected 0"},
        {kLeakSampler, "texture unit 2: sampler binding "},
        {kLeakBlendColour, "blend colour 0.25 0.5 0.75 1, expected 0 0 0 0"},
        {kLeakDither, "GL_DITHER disabled, expected enabled"},
        {kLeakRunningQuery, "active GL_TIME_ELAPSED query "},
    };
    Instantiate();
    // One instance serves all the rows, so a leak the host did not undo would carry over into the
    // next row. The clean frame at the end of each round pins such a failure on the leak that
    // caused it.
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.SetParameter(kLeak, static_cast<float>(c.leak)));
        const CallReport leaked = driver.ProcessFrame(request, nullptr);
        EXPECT_TRUE(leaked.pluginOk);
        EXPECT_FALSE(leaked.Ok()) << c.expected;
        ASSERT_FALSE(leaked.stateErrors.empty()) << c.expected;
        // Only the first error is searched, so the leak itself must be reported ahead of any side
        // effects.
        EXPECT_NE(leaked.stateErrors[0].find(c.expected), std::string::npos) << "got: " << leaked.stateErrors[0];

        // The host put its state back: a clean frame afterwards is clean and
        // its output right, even after an unpack-buffer or framebuffer leak.
        ASSERT_TRUE(driver.SetParameter(kLeak, 0.0f));
        Image output;
        const CallReport clean = driver.ProcessFrame(request, &output);
        EXPECT_TRUE(clean.Ok()) << "after " << c.expected << ": " << clean.Message();
        ExpectEveryPixel(output, {64, 128, 191, 255}, 1, c.expected);
    }
}

TEST_F(HostDriverTest, LenientModeIgnoresLeaks)
{
    // Strict checking is on unless switched off, as the tests above rely on. The leak used here is
    // one that the strict test shows being caught.
    driver.SetStrict(false);
    Instantiate();
    ASSERT_TRUE(driver.SetParameter(kLeak, static_cast<float>(kLeakProgram)));
    const CallReport report = driver.ProcessFrame(request, nullptr);
    EXPECT_TRUE(report.Ok()) << report.Message();
}

TEST_F(HostDriverTest, LeaksInInstantiateAndDeinstantiateAreCaught)
{
    setenv("FAKE_PLUGIN_LEAK_ON_INSTANTIATE", "1", 1);
    const CallReport instantiated = driver.Instantiate(kWidth, kHeight);
    // Unset before the first assertion, because a fatal one returns from the test at once and
    // would leave the variable set for the tests that follow.
    unsetenv("FAKE_PLUGIN_LEAK_ON_INSTANTIATE");
    EXPECT_TRUE(instantiated.pluginOk);
    ASSERT_EQ(instantiated.stateErrors.size(), 1u) << instantiated.Message();
    EXPECT_NE(instantiated.stateErrors[0].find("current program"), std::string::npos) << instantiated.Message();
    EXPECT_NE(driver.Instance(), nullptr) << "a leaking instance still exists and must be released";

    setenv("FAKE_PLUGIN_LEAK_ON_DEINSTANTIATE", "1", 1);
    const CallReport released = driver.Deinstantiate();
    unsetenv("FAKE_PLUGIN_LEAK_ON_DEINSTANTIATE");
    EXPECT_TRUE(released.pluginOk);
    // glEnable(GL_BLEND) switches blending on for every draw buffer.
    ASSERT_FALSE(released.stateErrors.empty());
    // One leak can yield several lines here, so every line is checked and no fixed count is
    // expected.
    for (const std::string& line : released.stateErrors)
        EXPECT_NE(line.find("GL_BLEND enabled"), std::string::npos) << released.Message();
}

TEST_F(HostDriverTest, FailedInstantiationLeavesNoInstanceAndCanBeRetried)
{
    setenv("FAKE_PLUGIN_FAIL_INSTANTIATE", "1", 1);
    const CallReport failed = driver.Instantiate(kWidth, kHeight);
    unsetenv("FAKE_PLUGIN_FAIL_INSTANTIATE");
    EXPECT_FALSE(failed.pluginOk);
    EXPECT_EQ(driver.Instance(), nullptr);
    // With no instance to call, the driver must report a host error itself. The retry below uses
    // the same open driver, so the failed attempt must leave nothing in its way.
    EXPECT_FALSE(driver.ProcessFrame(request, nullptr).hostError.empty());
    Instantiate();
    EXPECT_TRUE(driver.ProcessFrame(request, nullptr).Ok());
}

TEST_F(HostDriverTest, NoCurrentContextIsAHostErrorNotACrash)
{
    gContext->ReleaseCurrent();
    EXPECT_FALSE(GLContext::AnyCurrent());
    const CallReport report = driver.Instantiate(kWidth, kHeight);
    EXPECT_EQ(report.hostError, "no OpenGL context is current");
    EXPECT_EQ(driver.Instance(), nullptr);
    ASSERT_TRUE(gContext->MakeCurrent());
    Instantiate();
    // Here an instance already exists. Losing the context must only refuse the frame, since the
    // same instance has to draw again once the context is back.
    gContext->ReleaseCurrent();
    EXPECT_EQ(driver.ProcessFrame(request, nullptr).hostError, "no OpenGL context is current");
    ASSERT_TRUE(gContext->MakeCurrent());
    EXPECT_TRUE(driver.ProcessFrame(request, nullptr).Ok());
}

TEST_F(HostDriverTest, ResizeChangesViewportAndOutputSize)
{
    Instantiate();
    const CallReport resized = driver.ResizeOutput(32, 24);
    ASSERT_TRUE(resized.Ok()) << resized.Message();
    EXPECT_EQ(record->resizeViewport.width, 32u);
    EXPECT_EQ(record->resizeViewport.height, 24u);
    const Image small = Gradient(32, 24);
    // The input is swapped for one of the new size. It is a local, which is enough because no
    // frame is drawn after the test body ends.
    request.input = &small;
    Image output;
    ASSERT_TRUE(driver.ProcessFrame(request, &output).Ok());
    EXPECT_EQ(output.width, 32);
    EXPECT_EQ(output.height, 24);
    EXPECT_EQ(std::vector<int>(record->viewport, record->viewport + 4), (std::vector<int>{0, 0, 32, 24}));
}

TEST_F(HostDriverTest, FailedQueriesGiveNothingAndNeverDereference)
{
    // Beyond the fake's 8 parameters, just as element 7 is beyond Mode's 3. kGain is a valid
    // index, so those queries can fail only for want of an instance.
    const FFUInt32 bad = 99;
    EXPECT_FALSE(driver.GetParameterName(bad).has_value()) << "FF_FAIL in the pointer";
    EXPECT_FALSE(driver.GetParameterElementName(kMode, 7).has_value()) << "a null pointer";
    EXPECT_FALSE(driver.GetParameterDefault(bad).has_value());
    EXPECT_FALSE(driver.GetParameterDefaultText(bad).has_value());
    EXPECT_FALSE(driver.GetParameterType(bad).has_value());
    EXPECT_FALSE(driver.GetParameterRange(bad).has_value());
    EXPECT_FALSE(driver.GetParameterElementValue(kMode, 7).has_value());
    EXPECT_FALSE(driver.GetParameter(kGain).has_value()) << "no instance yet";
    EXPECT_FALSE(driver.GetParameterDisplayName(kGain).has_value()) << "no instance yet";
    EXPECT_FALSE(driver.SetParameter(kGain, 1.0f)) << "no instance yet";
    FFMixed none;
    // Gives the argument a defined value, since a local FFMixed is not initialised by itself.
    none.PointerValue = nullptr;
    EXPECT_EQ(driver.Call(FF_LEGACY_INITIALISE, none, nullptr).UIntValue, FF_FAIL);
    EXPECT_EQ(driver.Call(999, none, nullptr).UIntValue, FF_FAIL);
}

TEST_F(HostDriverTest, CloseIsSafeToRepeatAndOpenWorksAgain)
{
    Instantiate();
    // Called with the instance still alive, so Close has to cope without a Deinstantiate first.
    // The fixture's record pointer is stale from here on, and this test does not use it again.
    driver.Close();
    driver.Close();
    EXPECT_FALSE(driver.Library().IsLoaded());
    EXPECT_TRUE(driver.Parameters().empty());
    std::string error;
    ASSERT_TRUE(driver.Open(FAKE_PLUGIN_PATH, error)) << error;
    Instantiate();
    EXPECT_TRUE(driver.ProcessFrame(request, nullptr).Ok());
}

// Works without the fixture, whose SetUp demands a successful Open. A row without a variable is
// refused for the file itself; the others make the fake describe itself differently.
TEST(HostDriverOpen, RefusesWhatIsNotAnFFGL2Effect)
{
    struct Case {
        std::string path;
        const char* variable;
        const char* expected;
    };
    const Case cases[] = {
        {NOT_A_PLUGIN_PATH, nullptr, "does not export plugMain"},
        {FAKE_PLUGIN_PATH, "FAKE_PLUGIN_API_MAJOR", "plugin 'Fake Fill' is an FFGL 1.x plugin; this host drives FFGL 2.x"},
        {FAKE_PLUGIN_PATH, "FAKE_PLUGIN_TYPE", "plugin 'Fake Fill' is a source, not an effect"},
    };
    for (const Case& c : cases) {
        // Set before Open, which is when the fake is asked what it is. The value 1 serves both
        // rows: as the API major version it means FFGL 1.x, as the plugin type it means a source.
        if (c.variable != nullptr)
            setenv(c.variable, "1", 1);
        HostDriver driver;
        std::string error;
        EXPECT_FALSE(driver.Open(c.path, error)) << c.expected;
        if (c.variable != nullptr)
            unsetenv(c.variable);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_FALSE(driver.Library().IsLoaded());
    }
}
