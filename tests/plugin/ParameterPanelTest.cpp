// The parameter panel a 2.2-era host builds from the built plugin: which
// parameters it shows under each choice of the options (code 45), the
// events that tell a stateful host of a change (code 46), and the proof
// that a hidden parameter can do nothing: under every option state, each
// one at its minimum and at its maximum gives the same picture.

#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/HostRender.h"
#include "tests/plugin/PluginTestContext.h"
#include "tests/plugin/RawCall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vyx::host;
using vyx::test::DifferentBytes;
using vyx::test::Mixed;
using vyx::test::MixedPointer;

namespace {

// Material labels the table names.
constexpr int kNone = 0;
constexpr int kGasFire = 7;
constexpr int kLight = 8;
constexpr int kMaterialCount = 12;

struct Options {
    int material = 0;
    int motionMode = 0;
    int scope = 1; // 1 "Person"
    int maskSource = 0; // 1 "Luma Key"
};

// The README's table: when each parameter is shown. Auto is the effect's
// Sparks, which collides and falls like most materials; Light passes
// through everything, and Gas Fire only rises.
bool ShownByTheTable(const std::string& name, const Options& o)
{
    const bool debris = o.material != kNone;
    const bool person = o.scope == 1;
    if (name == "Motion")
        return o.motionMode == 1;
    if (name == "Motion_Sens" || name == "Motion_Decay")
        return o.motionMode == 1 || debris;
    if (name == "Debris")
        return debris;
    if (name == "Collide")
        return debris && o.material != kLight;
    if (name == "Ground")
        return debris && o.material != kLight && o.material != kGasFire;
    if (name == "Mask_Source")
        return person;
    if (name == "Luma_Key")
        return person && o.maskSource == 1;
    return true;
}

class ParameterPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
        std::string error;
        ASSERT_TRUE(driver.Open(VYX_PLUGIN_PATH, error)) << error;
        const CallReport report = driver.Instantiate(64, 36);
        ASSERT_TRUE(report.Ok()) << report.Message();
    }
    void TearDown() override { driver.Close(); }

    FFUInt32 Index(const std::string& name) const
    {
        const ParameterDescription* p = driver.FindParameter(name);
        EXPECT_NE(p, nullptr) << name;
        return p ? p->index : 0;
    }
    void Set(const std::string& name, float value) { ASSERT_TRUE(driver.SetParameter(Index(name), value)) << name; }
    void SetOptions(const Options& o)
    {
        Set("Material", static_cast<float>(o.material));
        Set("Motion_Mode", static_cast<float>(o.motionMode));
        Set("Scope", static_cast<float>(o.scope));
        Set("Mask_Source", static_cast<float>(o.maskSource));
    }
    // Parameter index -> flags, failing on a parameter reported twice.
    std::map<FFUInt32, FFUInt64> Poll()
    {
        std::map<FFUInt32, FFUInt64> events;
        const std::optional<std::vector<ParamEventStruct>> polled = driver.GetParameterEvents();
        EXPECT_TRUE(polled.has_value());
        for (const ParamEventStruct& e : polled.value_or(std::vector<ParamEventStruct>{}))
            EXPECT_TRUE(events.emplace(e.ParameterNumber, e.eventFlags).second) << "parameter " << e.ParameterNumber << " reported twice";
        return events;
    }
    // Random single calls from the start `copy` holds, checked after each.
    void Walk(unsigned seed, std::vector<bool>& copy);

    HostDriver driver;
};

std::string Describe(const Options& o)
{
    return "Material " + std::to_string(o.material) + ", Motion_Mode " + std::to_string(o.motionMode) + ", Scope " +
           std::to_string(o.scope) + ", Mask_Source " + std::to_string(o.maskSource);
}

std::vector<Options> EveryOptionState()
{
    std::vector<Options> states;
    for (int material = 0; material < kMaterialCount; ++material)
        for (int motionMode = 0; motionMode < 2; ++motionMode)
            for (int scope = 0; scope < 2; ++scope)
                for (int maskSource = 0; maskSource < 2; ++maskSource)
                    states.push_back({material, motionMode, scope, maskSource});
    return states;
}

TEST_F(ParameterPanelTest, EveryOptionStateShowsByTheTable)
{
    // Without an instance the answer is the defaults' state.
    for (const ParameterDescription& p : driver.Parameters())
        EXPECT_EQ(p.visibleByDefault, ShownByTheTable(p.name, Options())) << p.name << " by default";
    for (const Options& o : EveryOptionState()) {
        SetOptions(o);
        for (const ParameterDescription& p : driver.Parameters())
            EXPECT_EQ(driver.GetParameterVisibility(p.index), std::optional<bool>(ShownByTheTable(p.name, o)))
                << p.name << " under " << Describe(o);
    }
    // The instance's options are its own: the global answer stays the defaults'.
    const FFUInt32 luma = Index("Luma_Key");
    EXPECT_EQ(driver.Call(FF_GET_PRAMETER_VISIBILITY, Mixed(luma), nullptr).UIntValue, FF_FALSE);
    EXPECT_EQ(driver.Call(FF_GET_PRAMETER_VISIBILITY, Mixed(luma), driver.Instance()).UIntValue, FF_TRUE);
}

// A stateful host learns of a change only from the events: it reads every
// parameter's visibility once, then re-reads only what an event names. A
// seeded walk of option changes, some with values between labels, and of
// range changes between them: after every set-parameter call the events
// name exactly the parameters whose visibility that call changed, once
// each with the visibility flag, and the host's copy is the truth.
TEST_F(ParameterPanelTest, AHostThatReadsOnlyEventsKeepsTheTrueVisibility)
{
    const std::vector<ParameterDescription>& params = driver.Parameters();
    std::vector<bool> copy;
    for (const ParameterDescription& p : params)
        copy.push_back(driver.GetParameterVisibility(p.index).value_or(true));
    EXPECT_TRUE(Poll().empty()) << "a fresh instance has nothing to announce";

    // VYX_TEST_SEED replays one walk; otherwise the same three every run.
    std::vector<unsigned> seeds = {1u, 2u, 3u};
    if (const char* given = std::getenv("VYX_TEST_SEED"))
        seeds = {static_cast<unsigned>(std::strtoul(given, nullptr, 10))};
    for (const unsigned seed : seeds)
        Walk(seed, copy);
}

void ParameterPanelTest::Walk(unsigned seed, std::vector<bool>& copy)
{
    const std::vector<std::string> options = {"Material", "Motion_Mode", "Scope", "Mask_Source", "Render_Scale"};
    const std::vector<std::string> ranges = {"Chrome", "Motion", "Debris", "Luma_Key", "Inertia"};
    const std::vector<ParameterDescription>& params = driver.Parameters();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VYX_TEST_SEED replays it)");
    std::mt19937 random(seed);
    for (int step = 0; step < 200; ++step) {
        std::vector<bool> truth;
        if (random() % 4 == 0) {
            const std::string& name = ranges[random() % ranges.size()];
            Set(name, std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
        } else {
            const ParameterDescription* p = driver.FindParameter(options[random() % options.size()]);
            ASSERT_NE(p, nullptr);
            const float label = static_cast<float>(random() % p->options.size());
            const float nudge = random() % 5 == 0 ? 0.3f : 0.0f;
            Set(p->name, label + nudge);
        }
        for (const ParameterDescription& p : params)
            truth.push_back(driver.GetParameterVisibility(p.index).value_or(true));
        const std::map<FFUInt32, FFUInt64> events = Poll();
        for (const ParameterDescription& p : params) {
            const bool changed = truth[p.index] != copy[p.index];
            const auto found = events.find(p.index);
            EXPECT_EQ(found != events.end(), changed) << p.name << " at step " << step;
            if (found != events.end()) {
                EXPECT_EQ(found->second, 0x01u) << p.name;
                copy[p.index] = truth[p.index];
            }
        }
        ASSERT_EQ(copy, truth) << "step " << step;
        ASSERT_TRUE(Poll().empty()) << "events are reported once, at step " << step;
    }
}

// The values a host restores right after instantiating raise their events
// before the first frame, once; another instance hears nothing of them.
TEST_F(ParameterPanelTest, RestoredValuesRaiseTheirEventsOnceAndForThisInstanceOnly)
{
    HostDriver other;
    std::string error;
    ASSERT_TRUE(other.Open(VYX_PLUGIN_PATH, error)) << error;
    ASSERT_TRUE(other.Instantiate(64, 36).Ok());

    Set("Material", 2.0f); // "Fragment": the debris settings and the motion history count
    Set("Motion_Mode", 1.0f);
    Set("Luma_Key", 0.3f); // a range value: nothing to announce
    Set("Material", 3.0f); // "Solid" shows what "Fragment" showed
    std::set<std::string> named;
    for (const auto& [index, flags] : Poll()) {
        named.insert(driver.Parameters()[index].name);
        EXPECT_EQ(flags, 0x01u);
    }
    EXPECT_EQ(named, (std::set<std::string>{"Motion", "Motion_Sens", "Motion_Decay", "Debris", "Collide", "Ground"}));
    EXPECT_TRUE(Poll().empty());

    const Image input = RenderTestSubject(0, 64, 36, 30.0);
    FrameRequest request;
    request.input = &input;
    EXPECT_TRUE(driver.ProcessFrame(request, nullptr).Ok());
    EXPECT_TRUE(Poll().empty()) << "a frame raises nothing";

    const std::optional<std::vector<ParamEventStruct>> elsewhere = other.GetParameterEvents();
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_TRUE(elsewhere->empty());
    EXPECT_EQ(other.GetParameterVisibility(Index("Debris")), std::optional<bool>(false));
    other.Close();
}

// The two phases as the interface has them: the count, then a buffer that
// may hold fewer than are pending; what it could not hold waits for the
// next poll. No instance, or no request, is a failure.
TEST_F(ParameterPanelTest, TheFetchPhaseHandsOutWhatTheBufferHoldsAndKeepsTheRest)
{
    Set("Material", 1.0f); // shows Motion_Sens, Motion_Decay, Debris, Collide, Ground
    GetParamEventsStruct query{};
    ASSERT_EQ(driver.Call(FF_GET_PARAMETER_EVENTS, MixedPointer(&query), driver.Instance()).UIntValue, FF_SUCCESS);
    EXPECT_EQ(query.numEvents, 5u);

    ParamEventStruct buffer[8] = {};
    query.numEvents = 2;
    query.events = buffer;
    ASSERT_EQ(driver.Call(FF_GET_PARAMETER_EVENTS, MixedPointer(&query), driver.Instance()).UIntValue, FF_SUCCESS);
    ASSERT_EQ(query.numEvents, 2u);
    EXPECT_EQ(buffer[0].ParameterNumber, Index("Motion_Sens"));
    EXPECT_EQ(buffer[1].ParameterNumber, Index("Motion_Decay"));
    EXPECT_EQ(buffer[2].ParameterNumber, 0u) << "nothing written past the capacity";

    query.numEvents = 8;
    ASSERT_EQ(driver.Call(FF_GET_PARAMETER_EVENTS, MixedPointer(&query), driver.Instance()).UIntValue, FF_SUCCESS);
    ASSERT_EQ(query.numEvents, 3u);
    EXPECT_EQ(buffer[0].ParameterNumber, Index("Debris"));
    EXPECT_EQ(buffer[2].ParameterNumber, Index("Ground"));
    EXPECT_EQ(buffer[2].eventFlags, 0x01u);

    query.events = nullptr;
    ASSERT_EQ(driver.Call(FF_GET_PARAMETER_EVENTS, MixedPointer(&query), driver.Instance()).UIntValue, FF_SUCCESS);
    EXPECT_EQ(query.numEvents, 0u);
    EXPECT_EQ(driver.Call(FF_GET_PARAMETER_EVENTS, MixedPointer(&query), nullptr).UIntValue, FF_FAIL);
    EXPECT_EQ(driver.Call(FF_GET_PARAMETER_EVENTS, MixedPointer(nullptr), driver.Instance()).UIntValue, FF_FAIL);
}

// ---- Hidden parameters change nothing ---------------------------------

// Small, and wide enough that the walking subject moves a few pixels a
// frame: the debris is born from the third frame on, and lands, collides
// and trails within the frames drawn.
constexpr int kWidth = 96;
constexpr int kHeight = 40;
constexpr int kFrames = 8;

// The values every instance shares: debris at full amount and a lively
// motion reveal, so a parameter that reached either would show.
const std::map<std::string, float> kLively = {{"Debris", 1.0f}, {"Motion", 1.0f}, {"Motion_Sens", 1.0f}};

struct Instance {
    HostDriver host;

    void Start(const Options& o)
    {
        std::string error;
        ASSERT_TRUE(host.Open(VYX_PLUGIN_PATH, error)) << error;
        ASSERT_TRUE(host.Instantiate(kWidth, kHeight).Ok());
        for (const auto& [name, value] : kLively)
            SetByName(name, value);
        SetByName("Material", static_cast<float>(o.material));
        SetByName("Motion_Mode", static_cast<float>(o.motionMode));
        SetByName("Scope", static_cast<float>(o.scope));
        SetByName("Mask_Source", static_cast<float>(o.maskSource));
    }
    void SetByName(const std::string& name, float value)
    {
        const ParameterDescription* p = host.FindParameter(name);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_TRUE(host.SetParameter(p->index, value)) << name;
    }
    std::vector<const ParameterDescription*> Hidden()
    {
        std::vector<const ParameterDescription*> hidden;
        for (const ParameterDescription& p : host.Parameters())
            if (host.GetParameterVisibility(p.index) == std::optional<bool>(false))
                hidden.push_back(&p);
        return hidden;
    }
};

float Highest(const ParameterDescription& p)
{
    return p.type == FF_TYPE_OPTION ? static_cast<float>(p.options.size() - 1) : p.maximum;
}

float Lowest(const ParameterDescription& p)
{
    return p.type == FF_TYPE_OPTION ? 0.0f : p.minimum;
}

class HiddenChangesNothingTest : public testing::TestWithParam<int> {};

// Per Material, every state of the other three options. The full frame
// ignores Mask_Source, which is then hidden and so takes both values here.
TEST_P(HiddenChangesNothingTest, EachHiddenParameterAtItsMinimumAndMaximumGivesTheSamePicture)
{
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    // The effect's clock steps per call, so two instances fed alike draw alike.
    const vyx::test::ClockStep clock{"0.0333333333"};
    std::vector<Image> input;
    for (int frame = 0; frame < kFrames; ++frame)
        input.push_back(RenderTestSubject(frame, kWidth, kHeight, 30.0));
    const Options states[] = {{GetParam(), 0, 0, 0}, {GetParam(), 0, 1, 0}, {GetParam(), 0, 1, 1},
                              {GetParam(), 1, 0, 0}, {GetParam(), 1, 1, 0}, {GetParam(), 1, 1, 1}};
    for (const Options& o : states) {
        SCOPED_TRACE(Describe(o));
        Instance low;
        Instance high;
        low.Start(o);
        high.Start(o);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::vector<const ParameterDescription*> hidden = low.Hidden();
        if (hidden.empty())
            continue; // nothing hidden, nothing to prove
        std::string names;
        for (const ParameterDescription* p : hidden) {
            low.SetByName(p->name, Lowest(*p));
            high.SetByName(p->name, Highest(*p));
            names += " " + p->name;
        }
        SCOPED_TRACE("hidden:" + names);
        ASSERT_EQ(high.Hidden().size(), hidden.size()) << "a hidden value changed what is hidden";
        for (int frame = 0; frame < kFrames; ++frame) {
            FrameRequest request;
            request.input = &input[static_cast<size_t>(frame)];
            request.time = frame / 30.0;
            Image a;
            Image b;
            ASSERT_TRUE(low.host.ProcessFrame(request, &a).Ok());
            ASSERT_TRUE(high.host.ProcessFrame(request, &b).Ok());
            ASSERT_EQ(DifferentBytes(a, b), 0) << "frame " << frame;
        }
        low.host.Close();
        high.host.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMaterial, HiddenChangesNothingTest, testing::Range(0, kMaterialCount));

} // namespace
