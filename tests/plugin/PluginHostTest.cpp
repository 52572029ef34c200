// The built plugin library driven exactly as a host drives it: what the host
// learns from its queries, the instance life cycle under the strict GL-state
// check, and calls a careless or hostile host might make.

#include "host/GLContext.h"
#include "host/HostDriver.h"
#include "host/PluginLibrary.h"
#include "host/TestSubject.h"
#include "tests/plugin/PluginTestContext.h"
#include "tests/plugin/RawCall.h"

#include "VyxVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace vyx::host;
using vyx::test::Mixed;
using vyx::test::MixedPointer;

namespace {

// Both sides are even, so the life-cycle test can halve them exactly, to 48 x 27.
constexpr int kWidth = 96;
constexpr int kHeight = 54;

class PluginHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The context must be current before the library is opened and any GL call follows. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
        std::string error;
        ASSERT_TRUE(driver.Open(VYX_PLUGIN_PATH, error)) << error;
    }
    // Runs after a failed ASSERT too, and several tests get here with their instance still live.
    void TearDown() override { driver.Close(); }

    void InstantiateOrFail()
    {
        // Instance and test images share kWidth x kHeight, which lets the tests compare them texel
        // by texel.
        const CallReport report = driver.Instantiate(kWidth, kHeight);
        ASSERT_TRUE(report.Ok()) << report.Message();
    }

    HostDriver driver;
};

TEST_F(PluginHostTest, TheHostSeesVyxOrvane)
{
    // Read straight after Open: none of the queries in this test needs an instance.
    const PluginDescription& d = driver.Description();
    EXPECT_EQ(d.apiMajor, 2u);
    EXPECT_EQ(d.apiMinor, 1u);
    EXPECT_EQ(d.uniqueId, "Z9R2");
    EXPECT_EQ(d.name, "Vyx Orvane");
    EXPECT_EQ(d.type, FF_EFFECT);
    // The project's version, as the release archives are named.
    EXPECT_EQ(d.versionMajor, vyx::kVersionMajor);
    EXPECT_EQ(d.versionMinor, vyx::kVersionMinor);
    EXPECT_EQ(d.description, "");
    EXPECT_EQ(d.about, "");
    EXPECT_TRUE(d.wantsTime);
    EXPECT_EQ(d.minimumInputs, 1u);
    EXPECT_EQ(d.maximumInputs, 1u);

    // The record's fixed-width fields: no terminator after the identifier,
    // the name zero-padded to 16 bytes.
    const PluginInfoStruct* info = driver.GetInfo();
    // Fatal, because the next lines read through the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "Z9R2", 4), 0);
    // Ten characters and six zeros make up the 16 bytes. memcmp goes on past the first zero, where
    // strcmp would stop and miss bad padding.
    EXPECT_EQ(std::memcmp(info->PluginName, "Vyx Orvane\0\0\0\0\0\0", 16), 0);
    const PluginExtendedInfoStruct* extended = driver.GetExtendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(PluginHostTest, CapabilitiesAnswerTimeAndOneInputAndNothingElse)
{
    // The first element names std::pair and so fixes the type of the list; the bare braces after
    // it follow suit. 0, 15 and 77 are sent as plain numbers and must answer 0, not an error code.
    for (auto [cap, answer] : {std::pair{FF_CAP_SET_TIME, 1u}, {FF_CAP_MINIMUM_INPUT_FRAMES, 1u},
                               {FF_CAP_MAXIMUM_INPUT_FRAMES, 1u},
                               {FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0u}, {0u, 0u}, {15u, 0u},
                               {77u, 0u}})
        EXPECT_EQ(driver.GetPluginCaps(cap), answer) << "capability " << cap;
}

struct ParamRow {
    const char* name;
    const char* display;
    FFUInt32 type;
    float minimum;
    float maximum;
    float defaultValue;
    std::vector<std::string> labels;
    const char* group;
    bool startsHidden;
};

const std::vector<ParamRow> kParams = {
    {"Chrome", "Chrome", FF_TYPE_STANDARD, 0, 1, 0.9f, {}, "Look", false},
    {"Arcs", "Arcs", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Look", false},
    {"Arc_Speed", "Arc Speed", FF_TYPE_STANDARD, 0, 5, 1.5f, {}, "Look", false},
    {"Glow", "Glow", FF_TYPE_STANDARD, 0, 1, 0.7f, {}, "Look", false},
    {"Hue", "Hue", FF_TYPE_STANDARD, 0, 1, 0.6f, {}, "Look", false},
    {"Volume_3D", "Volume 3D", FF_TYPE_STANDARD, 0, 1, 0.0f, {}, "Look", false},
    {"Mix", "Mix", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Look", false},
    {"Motion_Mode", "Motion Mode", FF_TYPE_OPTION, 0, 1, 0.0f, {"No Motion", "Motion"}, "Motion", false},
    {"Motion", "Motion", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Motion", true},
    {"Motion_Sens", "Motion Sens", FF_TYPE_STANDARD, 0, 1, 0.6f, {}, "Motion", true},
    {"Motion_Decay", "Motion Decay", FF_TYPE_STANDARD, 0, 0.99f, 0.92f, {}, "Motion", true},
    {"Debris", "Debris", FF_TYPE_STANDARD, 0, 1, 0.35f, {}, "Debris", true},
    {"Collide", "Collide", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Debris", true},
    {"Ground", "Ground", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Debris", true},
    {"Material", "Material", FF_TYPE_OPTION, 0, 11, 0.0f,
     {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
      "Sparks", "Sand Dust", "Digital"}, "Debris", false},
    {"Edge_Smooth", "Edge Smooth", FF_TYPE_STANDARD, 0, 1, 0.8f, {}, "Subject", false},
    {"Inertia", "Inertia", FF_TYPE_STANDARD, 0, 2, 1.0f, {}, "Subject", false},
    {"Scope", "Scope", FF_TYPE_OPTION, 0, 1, 1.0f, {"Full Frame", "Person"}, "Subject", false},
    {"Mask_Source", "Mask Source", FF_TYPE_OPTION, 0, 1, 0.0f, {"Alpha (Dovrin)", "Luma Key"}, "Subject", false},
    {"Luma_Key", "Luma Key", FF_TYPE_STANDARD, 0, 1, 0.12f, {}, "Subject", true},
    {"Render_Scale", "Render Scale", FF_TYPE_OPTION, 0, 3, 0.0f, {"Auto", "Full", "75%", "50%"}, "Render", false},
};

TEST_F(PluginHostTest, TheTwentyOneParametersInOrder)
{
    InstantiateOrFail(); // display names are instance queries
    const std::vector<ParameterDescription>& params = driver.Parameters();
    ASSERT_EQ(params.size(), kParams.size());
    for (size_t i = 0; i < kParams.size(); ++i) {
        const ParamRow& want = kParams[i];
        const ParameterDescription& got = params[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.displayName, want.display);
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.defaultValue, want.defaultValue);
        if (want.type == FF_TYPE_STANDARD) {
            EXPECT_EQ(got.minimum, want.minimum);
            EXPECT_EQ(got.maximum, want.maximum);
        }
        ASSERT_EQ(got.options.size(), want.labels.size());
        for (size_t k = 0; k < want.labels.size(); ++k) {
            EXPECT_EQ(got.options[k].label, want.labels[k]);
            EXPECT_EQ(got.options[k].value, static_cast<float>(k));
        }
        // A new instance starts at the defaults.
        EXPECT_EQ(driver.GetParameter(static_cast<FFUInt32>(i)), want.defaultValue);
        // The panel: a group for every parameter, asked globally when the
        // host lists the plugin and of the instance alike, and the state it
        // starts in, which is the instance's too.
        EXPECT_EQ(got.group, want.group);
        EXPECT_EQ(driver.GetParameterGroup(static_cast<FFUInt32>(i)), std::optional<std::string>(want.group));
        EXPECT_EQ(got.visibleByDefault, !want.startsHidden);
        EXPECT_EQ(driver.GetParameterVisibility(static_cast<FFUInt32>(i)), std::optional<bool>(!want.startsHidden));
        const std::vector<FFUInt32> separators =
            want.name == std::string("Material") ? std::vector<FFUInt32>{1, 2} : std::vector<FFUInt32>{};
        EXPECT_EQ(got.separatorsBefore, separators);
    }
    EXPECT_EQ(driver.GetParameterName(21), std::nullopt);
    EXPECT_EQ(driver.GetParameterType(21), std::nullopt);
}

// Each group is one run of parameters: a host that draws a heading per run
// shows every group once.
TEST_F(PluginHostTest, EveryGroupIsOneRunOfTheList)
{
    std::vector<std::string> runs;
    for (const ParameterDescription& p : driver.Parameters()) {
        EXPECT_FALSE(p.group.empty()) << p.name;
        if (runs.empty() || runs.back() != p.group) {
            EXPECT_EQ(std::find(runs.begin(), runs.end(), p.group), runs.end()) << p.group << " again at " << p.name;
            runs.push_back(p.group);
        }
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"Look", "Motion", "Debris", "Subject", "Render"}));
}

// Past the list, or past an option's separators, every panel query fails,
// with an instance and without; a bad request is no crash.
TEST_F(PluginHostTest, PanelQueriesRefuseWhatDoesNotExist)
{
    for (const bool instantiated : {false, true}) {
        SCOPED_TRACE(instantiated ? "with an instance" : "without one");
        if (instantiated)
            InstantiateOrFail();
        for (FFUInt32 index : {21u, 99u, 0xFFFFFFFFu}) {
            EXPECT_EQ(driver.GetParameterVisibility(index), std::nullopt) << index;
            EXPECT_EQ(driver.GetParameterGroup(index), std::nullopt) << index;
            EXPECT_EQ(driver.GetSeparatorCount(index), std::nullopt) << index;
        }
        EXPECT_EQ(driver.GetSeparatorCount(20), std::optional<FFUInt32>(0u)) << "Render_Scale has none";
        EXPECT_EQ(driver.GetSeparatorCount(0), std::optional<FFUInt32>(0u)) << "nor has a range parameter";
        EXPECT_EQ(driver.GetSeparatorElement(14, 2), std::nullopt);
        EXPECT_EQ(driver.GetSeparatorElement(20, 0), std::nullopt);
        EXPECT_EQ(driver.Call(FF_GET_SEPARATOR_ELEMENT_INDEX, MixedPointer(nullptr), driver.Instance()).UIntValue, FF_FAIL);
        EXPECT_EQ(driver.Call(FF_GET_PARAM_GROUP, MixedPointer(nullptr), driver.Instance()).UIntValue, FF_FAIL);
        char buffer[4] = {'x', 'x', 'x', 'x'};
        GetStringStruct cut{};
        cut.parameterNumber = 0;
        cut.stringBuffer.address = buffer;
        cut.stringBuffer.maxToWrite = 0;
        EXPECT_EQ(driver.Call(FF_GET_PARAM_GROUP, MixedPointer(&cut), driver.Instance()).UIntValue, FF_FAIL);
        cut.stringBuffer.maxToWrite = 2; // "Look" cut to what the buffer takes, no terminator
        EXPECT_EQ(driver.Call(FF_GET_PARAM_GROUP, MixedPointer(&cut), driver.Instance()).UIntValue, FF_SUCCESS);
        EXPECT_EQ(std::string(buffer, 4), "Loxx");
    }
}

TEST_F(PluginHostTest, StoresHostValuesByTheRulesOfTheirKind)
{
    InstantiateOrFail();
    // 4.5 lies above 1, so a plugin that squeezed every value into 0..1 would be caught here.
    ASSERT_TRUE(driver.SetParameter(2, 4.5f)); // Arc_Speed keeps its own units
    EXPECT_EQ(driver.GetParameter(2), 4.5f);
    ASSERT_TRUE(driver.SetParameter(20, 3.0f)); // Render_Scale "50%"
    EXPECT_EQ(driver.GetParameter(20), 3.0f);
    // Four labels allow 0 to 3. The call with 4 still succeeds, but the value reads back as 0,
    // "Auto", and is not clamped to 3.
    ASSERT_TRUE(driver.SetParameter(20, 4.0f)); // past the last label
    EXPECT_EQ(driver.GetParameter(20), 0.0f);
    // An unknown index is refused outright, unlike an out-of-range value for a known one.
    EXPECT_FALSE(driver.SetParameter(21, 0.5f));
}

// A second library handle on the already loaded module: the process-wide
// state is whatever the module had, and this test runs in its own process.
TEST(PluginQueriesTest, AnswersParameterQueriesBeforeAnyInstanceOrInitialise)
{
    // A plain TEST without the fixture: no driver, no instance, and no context made current here.
    // The calls below go directly to the plugin's entry point, with a null instance id.
    PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(VYX_PLUGIN_PATH, error)) << error;
    FFGLPlugMainFunc plugMain = library.PlugMain();
    ASSERT_NE(plugMain, nullptr);

    EXPECT_EQ(plugMain(FF_GET_NUM_PARAMETERS, Mixed(0), nullptr).UIntValue, 21u);
    EXPECT_STREQ(static_cast<const char*>(plugMain(FF_GET_PARAMETER_NAME, Mixed(2), nullptr).PointerValue),
                 "Arc_Speed");
    // The range starts at 0, 0, so a maximum of 5 can only have been written by the plugin through
    // the pointer. It matches Arc_Speed's row in kParams.
    GetRangeStruct range{2, {0, 0}};
    EXPECT_EQ(plugMain(FF_GET_RANGE, MixedPointer(&range), nullptr).UIntValue, FF_SUCCESS);
    EXPECT_EQ(range.range.max, 5.0f);
    // Parameter 14 is Material, and element 9, counted from 0, is its tenth label.
    GetParameterElementNameStruct element{14, 9};
    EXPECT_STREQ(static_cast<const char*>(
                     plugMain(FF_GET_PARAMETER_ELEMENT_NAME, MixedPointer(&element), nullptr).PointerValue),
                 "Sparks");

    // Initialise, de-initialise, and the queries still work afterwards.
    EXPECT_EQ(plugMain(FF_INITIALISE_V2, Mixed(0), nullptr).UIntValue, FF_SUCCESS);
    EXPECT_EQ(plugMain(FF_DEINITIALISE, Mixed(0), nullptr).UIntValue, FF_SUCCESS);
    // A repeated de-initialise must succeed as well.
    EXPECT_EQ(plugMain(FF_DEINITIALISE, Mixed(0), nullptr).UIntValue, FF_SUCCESS);
    EXPECT_EQ(plugMain(FF_GET_NUM_PARAMETERS, Mixed(0), nullptr).UIntValue, 21u);
}

TEST(PluginQueriesTest, LegacyAndUnknownCodesFail)
{
    PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(VYX_PLUGIN_PATH, error)) << error;
    // The returned FF_FAIL is the only sign of refusal, so each code is checked on its own and
    // named in the message.
    for (FFUInt32 code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 999u, 0xFFFFFFFFu})
        EXPECT_EQ(library.PlugMain()(code, Mixed(0), nullptr).UIntValue, FF_FAIL) << "code " << code;
    // Queries with a missing structure fail instead of dereferencing null.
    for (FFUInt32 code : {FF_GET_RANGE, FF_GET_PARAMETER_ELEMENT_VALUE, FF_INSTANTIATE_GL})
        EXPECT_EQ(library.PlugMain()(code, MixedPointer(nullptr), nullptr).UIntValue, FF_FAIL)
            << "code " << code;
}

TEST_F(PluginHostTest, LivesThroughInstantiateFramesAndDeinstantiateUnderTheStrictCheck)
{
    // Guards the premise of the test: with the strict check off, a plugin that left GL state
    // changed could pass.
    ASSERT_TRUE(driver.Strict());
    InstantiateOrFail();
    // Several frames, so that whatever the instance carries from one frame to the next gets used.
    // Frame 2, for example, runs at time 2/30 s and bar phase 0.5.
    for (int frame = 0; frame < 3; ++frame) {
        const Image input = RenderTestSubject(frame, kWidth, kHeight, 30.0);
        FrameRequest request;
        request.input = &input;
        request.time = frame / 30.0;
        request.barPhase = 0.25f * static_cast<float>(frame);
        Image output;
        const CallReport report = driver.ProcessFrame(request, &output);
        // Fatal, so the first bad frame is the one reported and not the frames that follow from
        // it.
        ASSERT_TRUE(report.Ok()) << "frame " << frame << ": " << report.Message();
        ASSERT_EQ(output.width, kWidth);
        ASSERT_EQ(output.height, kHeight);
    }
    // Resizing comes after drawing, when the instance has already worked at the old size.
    const CallReport resized = driver.ResizeOutput(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(resized.Ok()) << resized.Message();
    // Called here and not left to TearDown, because Close gives the test no report to check.
    const CallReport teardown = driver.Deinstantiate();
    EXPECT_TRUE(teardown.Ok()) << teardown.Message();
}

// With Mix at 0 and no inertia the effect passes its input through; it
// must read the visible part of a padded host texture and nothing else.
TEST_F(PluginHostTest, TheMainPassReadsOnlyTheVisiblePartOfThePaddedInput)
{
    InstantiateOrFail();
    ASSERT_TRUE(driver.SetParameter(6, 0.0f));  // Mix
    ASSERT_TRUE(driver.SetParameter(16, 0.0f)); // Inertia
    // No input stabilisation: its 8-bit copy re-rounds faint pixels, and
    // this test is about what the main pass reads.
    ASSERT_TRUE(driver.SetParameter(15, 0.0f)); // Edge_Smooth
    const Image input = RenderTestSubject(5, kWidth, kHeight, 30.0);
    FrameRequest request;
    request.input = &input;
    // The texture is larger than the picture in it. A pass that spread its coordinates over the
    // whole texture would draw the picture shrunk, with padding in view.
    request.inputPadding = 24;
    Image output;
    const CallReport report = driver.ProcessFrame(request, &output);
    ASSERT_TRUE(report.Ok()) << report.Message();
    // The largest difference in any one byte, not an average, so a single wrong edge texel is
    // enough to fail. One step of 255 is allowed for rounding.
    int worst = 0;
    for (size_t i = 0; i < input.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(input.rgba[i]) - int(output.rgba[i])));
    EXPECT_LE(worst, 1);
}

// A global, because the log callback is a plain function pointer that carries no user data. It is
// not reset, so one test alone may count with it.
int gLogCalls = 0;

void CountingLog(const char*)
{
    ++gLogCalls;
}

// The host's logger is kept but never called: failures go to the standard
// error stream instead, so a host that logs on its UI thread is never
// called back from the render thread.
TEST_F(PluginHostTest, KeepsTheHostLoggerWithoutCallingIt)
{
    FFGLSetLogCallbackFunc setLog = driver.Library().SetLogCallback();
    ASSERT_NE(setLog, nullptr);
    // Null goes in first: the plugin must accept it and then take the real logger in its place.
    // Both calls precede instantiation, so that step is covered by the count as well.
    setLog(nullptr);
    setLog(&CountingLog);
    InstantiateOrFail();
    FrameRequest request;
    // Two failures are provoked on purpose, a frame without textures and a read of parameter 99.
    // Without them a count of zero would prove little.
    request.inputMode = InputMode::NoTextures;
    EXPECT_FALSE(driver.ProcessFrame(request, nullptr).pluginOk);
    EXPECT_EQ(driver.Call(FF_GET_PARAMETER, Mixed(99), driver.Instance()).UIntValue, FF_FAIL);
    EXPECT_TRUE(driver.Deinstantiate().Ok());
    // Checked after the instance is gone, so its whole life is covered.
    EXPECT_EQ(gLogCalls, 0);
}

struct MissingInputCase {
    InputMode mode;
    const char* what;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const MissingInputCase& c, std::ostream* os)
{
    *os << c.what;
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class MissingInputTest : public PluginHostTest, public testing::WithParamInterface<MissingInputCase> {};

TEST_P(MissingInputTest, FailsAndLeavesTheFramebufferUntouched)
{
    InstantiateOrFail();
    FrameRequest request;
    request.inputMode = GetParam().mode;
    // Three different colour values, 51, 102 and 153 in bytes, so that black, white or swapped
    // channels cannot pass for the untouched clear colour.
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    std::memcpy(request.clearColour, clear, sizeof clear);
    Image output;
    const CallReport report = driver.ProcessFrame(request, &output);
    EXPECT_FALSE(report.pluginOk);
    // A refused frame must still hand the GL state back as it was, so state errors are checked
    // apart from the plugin's answer.
    EXPECT_TRUE(report.stateErrors.empty()) << report.Message();
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(output.Pixel(x, y)[c], clear[c] * 255.0f, 1.0f) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Modes, MissingInputTest,
                         testing::Values(MissingInputCase{InputMode::NoTextures, "no textures"},
                                         MissingInputCase{InputMode::NullTexturePointer,
                                                          "null record"}));

// Every instance call with an id that is null or not one of ours fails
// without touching it (a bogus id is a pointer to host memory that is not
// an instance: dereferencing it would corrupt the host or crash).
TEST_F(PluginHostTest, InstanceCallsRefuseNullAndUnknownIds)
{
    // The live instance makes the bogus id an unknown one beside a known one, and lets the last
    // line show that the refusals did it no harm.
    InstantiateOrFail();
    unsigned char bogus[256];
    // The pattern makes a write visible in the loop below.
    std::memset(bogus, 0xAB, sizeof bogus);
    double time = 1.0;
    SetBeatinfoStruct beat{120.0f, 0.5f};
    FFGLViewportStruct viewport{0, 0, 8, 8};
    SetParameterStruct set{};
    set.ParameterNumber = 0;
    struct Call {
        FFUInt32 code;
        FFMixed input;
    };
    // Apart from FF_PROCESS_OPENGL, the calls that take a structure get a proper one, so their
    // failure points to the id. FF_PROCESS_OPENGL gets the bogus memory as its input too, so the
    // id must be refused before the input is read.
    const Call calls[] = {
        {FF_SET_PARAMETER, MixedPointer(&set)}, {FF_GET_PARAMETER, Mixed(0)},
        {FF_GET_PARAMETER_DISPLAY, Mixed(0)},  {FF_PROCESS_OPENGL, MixedPointer(bogus)},
        {FF_SET_TIME, MixedPointer(&time)},    {FF_SET_BEATINFO, MixedPointer(&beat)},
        {FF_RESIZE, MixedPointer(&viewport)},  {FF_CONNECT, Mixed(0)},
        {FF_DISCONNECT, Mixed(0)},             {FF_GET_INPUT_STATUS, Mixed(0)},
        {FF_DEINSTANTIATE_GL, Mixed(0)},
    };
    // The casts give both entries one type, which the braced list needs.
    for (FFInstanceID id : {static_cast<FFInstanceID>(nullptr), static_cast<FFInstanceID>(bogus)})
        for (const Call& call : calls)
            EXPECT_EQ(driver.Call(call.code, call.input, id).UIntValue, FF_FAIL)
                << "code " << call.code << (id ? " with a bogus id" : " with a null id");
    for (unsigned char byte : bogus)
        ASSERT_EQ(byte, 0xAB);
    // The real instance still works.
    EXPECT_EQ(driver.Call(FF_GET_PARAMETER, Mixed(0), driver.Instance()).UIntValue != FF_FAIL, true);
}

} // namespace
