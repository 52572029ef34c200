// Effect memory in the frame driver: the echo ring behind echoTex0..3, the
// state passes and their time step, the pre-pass target, the restarts of
// each, what the main pass binds for them (nothing for an effect that keeps
// no memory), the host's GL state around it all, and a look at the trail
// and the echo behind the moving test subject.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/FXBase.h"
#include "fx/TextureUnits.h"
#include "host/ContactSheet.h"
#include "host/Image.h"
#include "host/TestSubject.h"
#include "sdk/GLLoader.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/support/TestEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace vyxgl;
using vyx::test::EffectHarness;
using vyx::test::MemoryEffect;

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 16;

// The plugin never reads uniforms back, so its GL table lacks these.
using GetUniformivFn = void(VYX_GLAPI*)(GLuint, GLint, GLint*);
using GetUniformfvFn = void(VYX_GLAPI*)(GLuint, GLint, GLfloat*);

// The unit a sampler names, or -1 when the program does not use it.
GLint UniformInt(GLuint program, const char* name)
{
    static const auto get = reinterpret_cast<GetUniformivFn>(vyx::GetGLProcAddress("glGetUniformiv"));
    const GLint location = glGetUniformLocation(program, name);
    GLint value = -1;
    if (location >= 0)
        get(program, location, &value);
    return value;
}

// A float uniform of up to four components; empty when the program does not use it.
std::vector<float> UniformFloats(GLuint program, const char* name)
{
    static const auto get = reinterpret_cast<GetUniformfvFn>(vyx::GetGLProcAddress("glGetUniformfv"));
    const GLint location = glGetUniformLocation(program, name);
    if (location < 0)
        return {};
    std::vector<float> values(4, 0.0f);
    get(program, location, values.data());
    return values;
}

void Set(FXBase& fx, const char* name, float value)
{
    ASSERT_TRUE(fx.Parameters().SetValue(fx.Parameters().IndexOf(name), value)) << name;
}

// The memory units of the main pass, and the samplers that name them.
constexpr int kMemoryUnits[6] = {vyx::kUnitPre,      vyx::kUnitState,    vyx::kUnitEcho,
                                  vyx::kUnitEcho + 1, vyx::kUnitEcho + 2, vyx::kUnitEcho + 3};
const char* const kMemorySamplers[6] = {"preTex", "stateTex", "echoTex0", "echoTex1", "echoTex2", "echoTex3"};
// The wide blur's slope, above them.
constexpr int kSlopeUnit = 13;

// Just before the main draw, what is bound on each memory unit and which
// unit each memory sampler of the bound program names.
template <class Base>
class Watched : public Base {
public:
    using Base::Base;

    GLuint program = 0;
    GLint bound[6] = {};
    GLint samplerUnit[6] = {};
    GLint slopeBound = 0;
    GLint slopeSamplerUnit = 0;
    int mainDraws = 0;

protected:
    void OnBeforeMainDraw() override
    {
        ++mainDraws;
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = static_cast<GLuint>(current);
        for (int k = 0; k < 6; ++k) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kMemoryUnits[k]));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[k]);
            samplerUnit[k] = UniformInt(program, kMemorySamplers[k]);
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kSlopeUnit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &slopeBound);
        slopeSamplerUnit = UniformInt(program, "wideSlope");
        glActiveTexture(GL_TEXTURE0);
    }
};

// Shows the red channel of the four echo samplers as its four channels.
// echoAge and echoCount are named in a branch that never runs, so they stay
// active uniforms the test can read back.
class EchoProbe : public FXBase {
public:
    explicit EchoProbe(int count)
    {
        EnableHistory(count, 0.5f, 0.1f);
        SetupEffect(R"(
void main()
{
	vec2 uv = i_uv / maxUV;
	fragColor = vec4( echoAt( 0, uv ).r, echoAt( 1, uv ).r, echoAt( 2, uv ).r, echoAt( 3, uv ).r );
	if ( echoCount < 0 ) fragColor = echoAge;
}
)",
                    false, 0, 0);
    }
};

// Three state passes a frame. The state texel counts the passes since the
// last clear (r) and writes the order of this frame's passes as base-4
// digits stateIter + 1 (g: 27 for 0, 1, 2), with stateDt in b. The picture
// shows r and g as bytes, and the newest and oldest echo in b and a; echoAge
// stays an active uniform as in EchoProbe.
class CountingState : public FXBase {
public:
    CountingState()
    {
        EnableHistory(4, 0.5f, 0.1f);
        EnableState(1.0f, 3);
        SetupEffect(R"(
vec4 fxState( vec2 uv )
{
	vec4 last = stateCell( uv );
	float order = stateIter == 0 ? 0.0 : last.g;
	return vec4( last.r + 1.0, order * 4.0 + float( stateIter + 1 ), stateDt, 1.0 );
}
void main()
{
	vec2 uv = i_uv / maxUV;
	vec4 s = stateCell( uv );
	fragColor = vec4( s.r / 255.0, s.g / 255.0, echoAt( 0, uv ).r, echoAt( 3, uv ).r );
	if ( echoCount < 0 ) fragColor = echoAge;
}
)",
                    false, 0, 0);
    }
};

std::vector<std::uint8_t> Grey(int width, int height, std::uint8_t grey)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width * height * 4), grey);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

class MemoryTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (effect)
            effect->DeInitGL();
        effect.reset();
        harness.Release();
    }

    template <class Effect, class... Args>
    Effect& Start(int width, int height, Args&&... args)
    {
        auto made = std::make_unique<Effect>(std::forward<Args>(args)...);
        Effect& fx = *made;
        effect = std::move(made);
        EXPECT_TRUE(harness.Create(width, height));
        EXPECT_EQ(vyx::SetUpInstance(fx, {0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)}),
                  FF_SUCCESS);
        return fx;
    }

    // A uniform opaque grey, padded so maxUV is below 1 in every pass.
    void Frame(double now, std::uint8_t grey)
    {
        harness.SetInput(Grey(harness.Width(), harness.Height(), grey), harness.Width(), harness.Height(), 4);
        ASSERT_EQ(harness.Process(*effect, now), FF_SUCCESS) << "at " << now;
    }

    std::array<int, 4> Centre() const
    {
        const std::vector<std::uint8_t> out = harness.ReadOutput();
        const size_t at = static_cast<size_t>(((harness.Height() / 2) * harness.Width() + harness.Width() / 2) * 4);
        return {out[at], out[at + 1], out[at + 2], out[at + 3]};
    }

    // The first texel of a target, as floats.
    static std::array<float, 4> FirstTexel(const ffglqs::RenderTarget& target)
    {
        const std::vector<float> texels = EffectHarness::ReadTexture(target.Framebuffer(), target.Width(), target.Height());
        return {texels[0], texels[1], texels[2], texels[3]};
    }

    EffectHarness harness;
    std::unique_ptr<FXBase> effect;
};

// ---------------------------------------------------------------- echo ring

class EchoRingTest : public MemoryTest, public testing::WithParamInterface<int> {};

// Every frame captures (0.2 s apart, the interval is 0.1 s); the first
// fills the ring. echoTex i shows the frame i captures back, and the oldest
// kept frame for every i at or beyond the count, with its age.
TEST_P(EchoRingTest, SamplersShowNewestFirstAndRepeatTheOldest)
{
    const int count = GetParam();
    Watched<EchoProbe>& fx = Start<Watched<EchoProbe>>(kWidth, kHeight, count);
    for (int k = 0; k < 6; ++k) {
        const double now = 10.0 + 0.2 * k;
        Frame(now, static_cast<std::uint8_t>(40 + 30 * k));
        const std::array<int, 4> out = Centre();
        const std::vector<float> age = UniformFloats(fx.program, "echoAge");
        ASSERT_EQ(age.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const int shown = std::max(0, k - std::min(i, count - 1));
            EXPECT_NEAR(out[static_cast<size_t>(i)], 40 + 30 * shown, 1) << "frame " << k << ", echoTex" << i;
            EXPECT_NEAR(age[static_cast<size_t>(i)], now - (10.0 + 0.2 * shown), 1e-5)
                << "frame " << k << ", echoAge[" << i << "]";
        }
        EXPECT_EQ(UniformInt(fx.program, "echoCount"), count);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, EchoRingTest, testing::Values(1, 2, 3, 4));

struct DelayCase {
    const char* name;
    bool withDelay;
    float delay;
    std::vector<bool> captures; // one per frame of kDelayTimes
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

const std::vector<double> kDelayTimes = {10.0, 10.015, 10.025, 10.04, 10.06, 10.12};

class DelayTest : public MemoryTest, public testing::WithParamInterface<DelayCase> {};

// A Delay of 0.02 s or less (0 and negative included) still leaves 0.02 s
// between captures; without a Delay parameter the effect's 0.1 s holds.
TEST_P(DelayTest, CapturesAtMostOncePerInterval)
{
    const DelayCase& c = GetParam();
    MemoryEffect::Settings settings;
    settings.withDelay = c.withDelay;
    MemoryEffect& fx = Start<MemoryEffect>(kWidth, kHeight, settings);
    if (c.withDelay)
        Set(fx, "Delay", c.delay);
    for (size_t k = 0; k < kDelayTimes.size(); ++k) {
        Frame(kDelayTimes[k], 100);
        EXPECT_EQ(FXBaseInspector::Memory(fx).lastCaptureTime == kDelayTimes[k], c.captures[k])
            << "frame " << k << " at " << kDelayTimes[k];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayTest,
    testing::Values(DelayCase{"delay_0", true, 0.0f, {true, false, true, false, true, true}},
                    DelayCase{"delay_negative", true, -0.5f, {true, false, true, false, true, true}},
                    DelayCase{"delay_10ms", true, 0.01f, {true, false, true, false, true, true}},
                    DelayCase{"delay_50ms", true, 0.05f, {true, false, false, false, true, true}},
                    DelayCase{"no_delay_parameter", false, 0.0f, {true, false, false, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ state passes

// One frame of three passes: they see stateIter 0, 1, 2 in that order, each
// reading the one before, and the main pass reads the last.
TEST_F(MemoryTest, ThreeStatePassesRunInOrderAndTheMainPassReadsTheLast)
{
    Start<CountingState>(kWidth, kHeight);
    Frame(10.0, 40);
    const std::array<int, 4> out = Centre();
    EXPECT_EQ(out[0], 3) << "passes since the clear";
    EXPECT_EQ(out[1], 27) << "stateIter 0, 1, 2 in order";
    const vyx::test::FXBaseMemoryView memory = FXBaseInspector::Memory(*effect);
    EXPECT_EQ(FirstTexel(FXBaseInspector::StateTarget(*effect, memory.stateIndex))[1], 27.0f);
    EXPECT_EQ(FirstTexel(FXBaseInspector::StateTarget(*effect, memory.stateIndex ^ 1))[1], 6.0f)
        << "the other texture holds the second pass";
}

// Host time that stands still captures no echo (the gap is below any
// interval) and gives the state passes the smallest step, 1/240 s.
TEST_F(MemoryTest, HostTimeStandingStillCapturesNothingAndStepsByOne240th)
{
    MemoryEffect& fx = Start<MemoryEffect>(kWidth, kHeight);
    const std::uint8_t greys[] = {40, 70, 100, 130};
    for (int k = 0; k < 4; ++k) {
        Frame(5.0, greys[k]);
        const vyx::test::FXBaseMemoryView memory = FXBaseInspector::Memory(fx);
        const float dt = k == 0 ? 1.0f / 60.0f : 1.0f / 240.0f; // the first frame starts the state
        EXPECT_FLOAT_EQ(memory.stateTimeStep, dt) << "frame " << k;
        EXPECT_NEAR(FirstTexel(FXBaseInspector::CurrentStateTarget(fx))[2], dt, 1e-5f)
            << "stateDt as the state pass saw it, frame " << k;
        EXPECT_EQ(memory.historyHead, 0);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_NEAR(FirstTexel(FXBaseInspector::HistoryTarget(fx, slot))[0] * 255.0f, 40.0f, 0.5f)
                << "slot " << slot << " keeps the first frame, frame " << k;
    }
}

struct RestartCase {
    const char* name;
    double gap; // host time from the last frame to this one
    bool resize;
    bool stateRestarts;
    bool echoRestarts;
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartTest : public MemoryTest, public testing::WithParamInterface<RestartCase> {};

// Four frames 0.2 s apart fill the ring with greys 40, 70, 100, 130 and run
// twelve state passes; then one frame of grey 200. A restarted state is
// cleared (three passes counted again) with a step of 1/60, where the long
// gap would clamp to 1/15; a restarted ring holds the new frame in every
// slot, all of the same age.
TEST_P(RestartTest, PausesBackStepsAndResizesRestartTheMemory)
{
    const RestartCase& c = GetParam();
    Watched<CountingState>& fx = Start<Watched<CountingState>>(kWidth, kHeight);
    double now = 10.0;
    for (int k = 0; k < 4; ++k, now += 0.2)
        Frame(now, static_cast<std::uint8_t>(40 + 30 * k));
    now -= 0.2;
    EXPECT_EQ(Centre(), (std::array<int, 4>{12, 27, 130, 40}));

    if (c.resize) {
        ASSERT_TRUE(harness.Create(kWidth * 3 / 2, kHeight * 3 / 2));
        fx.Resize({0, 0, kWidth * 3 / 2, kHeight * 3 / 2});
    }
    now += c.gap;
    Frame(now, 200);
    const std::array<int, 4> out = Centre();
    EXPECT_EQ(out[0], c.stateRestarts ? 3 : 15) << "passes since the last clear";
    EXPECT_EQ(out[1], 27);
    EXPECT_EQ(out[2], 200) << "the newest echo is this frame";
    EXPECT_EQ(out[3], c.echoRestarts ? 200 : 70) << "the oldest echo";
    EXPECT_NEAR(FirstTexel(FXBaseInspector::CurrentStateTarget(fx))[2], c.stateRestarts ? 1.0f / 60.0f : 1.0f / 15.0f,
                1e-4f);
    if (c.resize) {
        EXPECT_EQ(FXBaseInspector::Memory(fx).historyWidth, 24);
        EXPECT_EQ(FXBaseInspector::Memory(fx).stateWidth, 48);
    }

    // 50 ms later, inside the interval: no capture, every age grows alike.
    Frame(now + 0.05, 230);
    const std::vector<float> age = UniformFloats(fx.program, "echoAge");
    ASSERT_EQ(age.size(), 4u);
    EXPECT_EQ(Centre()[2], 200);
    EXPECT_NEAR(age[0], 0.05f, 1e-5f);
    if (c.echoRestarts) {
        EXPECT_EQ(age, std::vector<float>(4, age[0])) << "every slot holds the same frame";
    } else {
        EXPECT_GT(age[3], 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, RestartTest,
                         testing::Values(RestartCase{"pause_of_0_9_s", 0.9, false, false, false},
                                         RestartCase{"pause_of_1_2_s", 1.2, false, true, false},
                                         RestartCase{"pause_of_1_6_s", 1.6, false, true, true},
                                         RestartCase{"back_in_time", -0.3, false, true, true},
                                         RestartCase{"resize", 0.2, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- pre-pass

struct PreCase {
    const char* name;
    float renderScale; // Render_Scale option index
    int fixedWidth, fixedHeight;
    int width, height;
    GLenum format;
};

void PrintTo(const PreCase& c, std::ostream* os) { *os << c.name; }

class PreTargetTest : public MemoryTest, public testing::WithParamInterface<PreCase> {};

// Below 720 lines the pre target has the render size (not the viewport's);
// a fixed size is taken as it is, in full float. Every texel is drawn: the
// pre texel holds its own uv in g and b.
TEST_P(PreTargetTest, FollowsTheRenderSizeOrTheFixedSize)
{
    const PreCase& c = GetParam();
    MemoryEffect::Settings settings;
    settings.fixedPreWidth = c.fixedWidth;
    settings.fixedPreHeight = c.fixedHeight;
    MemoryEffect& fx = Start<MemoryEffect>(64, 32, settings);
    Set(fx, "Render_Scale", c.renderScale);
    Frame(1.0, 100);
    const ffglqs::RenderTarget& pre = FXBaseInspector::PreTarget(fx);
    ASSERT_TRUE(pre.Exists());
    EXPECT_EQ(pre.Width(), c.width);
    EXPECT_EQ(pre.Height(), c.height);
    EXPECT_EQ(pre.Format(), c.format);
    EXPECT_EQ(FXBaseInspector::Memory(fx).preWidth, c.width);
    const std::vector<float> texels = EffectHarness::ReadTexture(pre.Framebuffer(), pre.Width(), pre.Height());
    for (int y = 0; y < pre.Height(); ++y)
        for (int x = 0; x < pre.Width(); ++x) {
            const float* t = &texels[static_cast<size_t>((y * pre.Width() + x) * 4)];
            ASSERT_NEAR(t[1], (x + 0.5f) / static_cast<float>(pre.Width()), 1e-3f) << x << "," << y;
            ASSERT_NEAR(t[2], (y + 0.5f) / static_cast<float>(pre.Height()), 1e-3f) << x << "," << y;
            ASSERT_EQ(t[3], 1.0f) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PreTargetTest,
                         testing::Values(PreCase{"full_render", 1.0f, 0, 0, 64, 32, GL_RGBA16F},
                                         PreCase{"half_render", 3.0f, 0, 0, 32, 16, GL_RGBA16F},
                                         PreCase{"fixed", 3.0f, 7, 5, 7, 5, GL_RGBA32F}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- main-pass bindings

struct BindingCase {
    const char* name;
    int historyCount;
    bool pre;
    bool state;
};

void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

class BindingTest : public MemoryTest, public testing::WithParamInterface<BindingCase> {};

// Three frames 0.2 s apart: a restart and two captures, so the head is at
// slot 2 and echoTex0..3 show slots 1, 0, 3, 2. A facility that is off gets
// no target, nothing on its unit and its samplers keep unit 0; the slope,
// which this effect does not switch on, has nothing on its unit either.
TEST_P(BindingTest, EachFacilityIsBoundOnItsUnitOnlyWhenOn)
{
    const BindingCase& c = GetParam();
    MemoryEffect::Settings settings;
    settings.historyCount = c.historyCount;
    settings.pre = c.pre;
    settings.state = c.state;
    Watched<MemoryEffect>& fx = Start<Watched<MemoryEffect>>(kWidth, kHeight, settings);
    for (int k = 0; k < 3; ++k)
        Frame(0.2 * k, 100);
    const bool history = c.historyCount > 0;
    const int echoSlots[4] = {1, 0, 3, 2};
    const GLuint expected[6] = {
        c.pre ? FXBaseInspector::PreTarget(fx).Texture() : 0u,
        c.state ? FXBaseInspector::CurrentStateTarget(fx).Texture() : 0u,
        history ? FXBaseInspector::HistoryTarget(fx, echoSlots[0]).Texture() : 0u,
        history ? FXBaseInspector::HistoryTarget(fx, echoSlots[1]).Texture() : 0u,
        history ? FXBaseInspector::HistoryTarget(fx, echoSlots[2]).Texture() : 0u,
        history ? FXBaseInspector::HistoryTarget(fx, echoSlots[3]).Texture() : 0u,
    };
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(static_cast<GLuint>(fx.bound[k]), expected[k]) << "unit " << kMemoryUnits[k];
        if (fx.samplerUnit[k] >= 0) {
            EXPECT_EQ(fx.samplerUnit[k], expected[k] != 0u ? kMemoryUnits[k] : 0) << kMemorySamplers[k];
        }
    }
    EXPECT_TRUE(fx.samplerUnit[1] >= 0 && fx.samplerUnit[5] >= 0) << "the body reads stateTex and echoTex3";
    EXPECT_EQ(fx.slopeBound, 0) << "unit " << kSlopeUnit;
    EXPECT_FALSE(FXBaseInspector::WideSlope(fx).Exists());
    const vyx::test::FXBaseMemoryView memory = FXBaseInspector::Memory(fx);
    EXPECT_EQ(FXBaseInspector::PreTarget(fx).Exists(), c.pre);
    EXPECT_EQ(FXBaseInspector::StateTarget(fx, 0).Exists(), c.state);
    EXPECT_EQ(FXBaseInspector::StateTarget(fx, 1).Exists(), c.state);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(FXBaseInspector::HistoryTarget(fx, slot).Exists(), slot < c.historyCount) << "slot " << slot;
    EXPECT_EQ(memory.historyWidth, history ? kWidth / 2 : 0);
    EXPECT_EQ(memory.stateWidth, c.state ? kWidth : 0);
    EXPECT_EQ(memory.preWidth, c.pre ? kWidth : 0);
}

INSTANTIATE_TEST_SUITE_P(Facilities, BindingTest,
                         testing::Values(BindingCase{"all_on", 4, true, true},
                                         BindingCase{"history_only", 4, false, false},
                                         BindingCase{"pre_and_state", 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The product's effect keeps no memory: during its main draw the memory
// units are empty, the samplers it declares keep unit 0, and no memory
// target exists.
TEST_F(MemoryTest, TheOrvaneEffectGetsNoMemoryPassesOrBindings)
{
    Watched<Qiro_Orvane>& fx = Start<Watched<Qiro_Orvane>>(kWidth, kHeight);
    Frame(0.0, 100);
    Frame(0.2, 100);
    ASSERT_EQ(fx.mainDraws, 2);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(fx.bound[k], 0) << "unit " << kMemoryUnits[k];
        EXPECT_LE(fx.samplerUnit[k], 0) << kMemorySamplers[k];
    }
    const vyx::test::FXBaseMemoryView memory = FXBaseInspector::Memory(fx);
    EXPECT_EQ(memory.historyWidth, 0);
    EXPECT_EQ(memory.preWidth, 0);
    EXPECT_EQ(memory.stateWidth, 0);
    EXPECT_LT(memory.lastCaptureTime, 0.0) << "no capture ran";
    EXPECT_LT(memory.lastStateTime, 0.0) << "no state pass ran";
    EXPECT_FALSE(FXBaseInspector::PreTarget(fx).Exists());
    EXPECT_FALSE(FXBaseInspector::StateTarget(fx, 0).Exists());
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(FXBaseInspector::HistoryTarget(fx, slot).Exists());
}

// The slope it does switch on sits above the memory units, so those keep
// their places: during the main draw unit 13 holds the slope and the
// chrome's sampler names it.
TEST_F(MemoryTest, TheOrvaneReadsTheWideSlopeAboveTheMemoryUnits)
{
    Watched<Qiro_Orvane>& fx = Start<Watched<Qiro_Orvane>>(kWidth, kHeight);
    Frame(0.0, 100);
    Frame(0.2, 100);
    ASSERT_EQ(fx.mainDraws, 2);
    const ffglqs::RenderTarget& slope = FXBaseInspector::WideSlope(fx);
    ASSERT_TRUE(slope.Exists());
    EXPECT_EQ(static_cast<GLuint>(fx.slopeBound), slope.Texture());
    EXPECT_EQ(fx.slopeSamplerUnit, kSlopeUnit);
}

// ---------------------------------------------------------- host's GL state

struct HostState {
    GLint drawFramebuffer, readFramebuffer;
    std::array<GLint, 4> viewport;
    GLint program, activeUnit;
    std::array<GLint, 16> units;
    GLenum error;
};

HostState ReadHostState()
{
    HostState s{};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
    for (int unit = 0; unit < 16; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.units[static_cast<size_t>(unit)]);
    }
    glActiveTexture(static_cast<GLenum>(s.activeUnit));
    s.error = glGetError();
    return s;
}

// Every facility on, frames called as a host calls them: its own picture
// bound for drawing, nothing for reading, a viewport inset from the corner.
// The first frame creates every target, the later ones capture; after each
// the host finds its state as it left it.
TEST_F(MemoryTest, EveryFacilityOnLeavesTheHostsGLStateAlone)
{
    Watched<MemoryEffect>& fx = Start<Watched<MemoryEffect>>(kWidth, kHeight);
    GLuint input = 0;
    glGenTextures(1, &input);
    glBindTexture(GL_TEXTURE_2D, input);
    const std::vector<std::uint8_t> picture = Grey(kWidth, kHeight, 100);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    FFGLTextureStruct record{kWidth, kHeight, kWidth, kHeight, input};
    FFGLTextureStruct* inputs[1] = {&record};
    const ProcessOpenGLStruct frame{1, inputs, harness.OutputFramebuffer()};

    for (int k = 0; k < 3; ++k) {
        fx.SetTime(0.2 * k);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, harness.OutputFramebuffer());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glViewport(3, 2, kWidth - 5, kHeight - 4);
        while (glGetError() != GL_NO_ERROR) {
        }
        ASSERT_EQ(fx.ProcessOpenGL(frame), FF_SUCCESS);
        const HostState after = ReadHostState();
        EXPECT_EQ(after.drawFramebuffer, static_cast<GLint>(harness.OutputFramebuffer())) << "frame " << k;
        EXPECT_EQ(after.readFramebuffer, 0) << "frame " << k;
        EXPECT_EQ(after.viewport, (std::array<GLint, 4>{3, 2, kWidth - 5, kHeight - 4})) << "frame " << k;
        EXPECT_EQ(after.program, 0) << "frame " << k;
        EXPECT_EQ(after.activeUnit, GL_TEXTURE0) << "frame " << k;
        EXPECT_EQ(after.units, (std::array<GLint, 16>{})) << "frame " << k;
        EXPECT_EQ(after.error, static_cast<GLenum>(GL_NO_ERROR)) << "frame " << k;
        for (int u = 0; u < 6; ++u)
            EXPECT_NE(fx.bound[u], 0) << "unit " << kMemoryUnits[u] << " is in use during the main draw";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteTextures(1, &input);
}

// ----------------------------------------------------------- the look

// Per pixel of a frame: the smallest alpha within 2 pixels and the largest
// within 3, for "covered all around" and "clear all around". Reading the
// half-size echo reaches 2 pixels, its filtering's rounding a little further.
struct AlphaSpread {
    std::vector<int> low, high;
};

AlphaSpread Spread(const vyx::host::Image& image)
{
    AlphaSpread spread;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int low = 255, high = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int a = image.Pixel(std::clamp(x + dx, 0, image.width - 1),
                                              std::clamp(y + dy, 0, image.height - 1))[3];
                    if (std::abs(dx) <= 2 && std::abs(dy) <= 2)
                        low = std::min(low, a);
                    high = std::max(high, a);
                }
            spread.low.push_back(low);
            spread.high.push_back(high);
        }
    return spread;
}

// The MemoryEffect on the moving test subject at 30 frames per second, as a
// person would watch it: a contact sheet to look at, and in the last four
// frames red (the trail) and green (the oldest echo) wherever the subject
// was and no longer is, and nothing where it never was.
TEST_F(MemoryTest, TrailAndEchoFollowTheMovingSubject)
{
    constexpr int kSubjectWidth = 256;
    constexpr int kSubjectHeight = 144;
    constexpr int kFrames = 16;
    constexpr double kFps = 30.0;
    MemoryEffect& fx = Start<MemoryEffect>(kSubjectWidth, kSubjectHeight);
    // Inertia would displace the whole picture, trail and echo included, by
    // the body's spring; without it the regions line up with the input.
    Set(fx, "Inertia", 0.0f);
    std::vector<vyx::host::Image> outputs;
    std::vector<AlphaSpread> inputs;
    std::vector<int> oldestEcho; // the frame echoTex3 shows in each output
    for (int k = 0; k < kFrames; ++k) {
        const vyx::host::Image input = vyx::host::RenderTestSubject(k, kSubjectWidth, kSubjectHeight, kFps);
        inputs.push_back(Spread(input));
        harness.SetInput(input.rgba, kSubjectWidth, kSubjectHeight);
        ASSERT_EQ(harness.Process(fx, k / kFps), FF_SUCCESS);
        vyx::host::Image out(kSubjectWidth, kSubjectHeight);
        out.rgba = harness.ReadOutput();
        outputs.push_back(std::move(out));
        // Once the ring has turned, echoTex3 shows the oldest capture.
        const vyx::test::FXBaseMemoryView memory = FXBaseInspector::Memory(fx);
        const double oldest = *std::min_element(memory.captureTimes, memory.captureTimes + 4);
        oldestEcho.push_back(static_cast<int>(std::lround(oldest * kFps)));
    }

    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vyx_gpu_tests";
    std::filesystem::create_directories(folder);
    const std::string sheetPath = (folder / "memory_effect_sheet.png").string();
    std::string error;
    ASSERT_TRUE(vyx::host::WritePng(sheetPath, vyx::host::MakeContactSheet(outputs, 4, kSubjectWidth), error))
        << error;
    std::cout << "[ sheet    ] " << sheetPath << std::endl;

    // Per pixel, whether the subject ever came near it, and the last frame
    // that covered it all around.
    const size_t pixels = static_cast<size_t>(kSubjectWidth * kSubjectHeight);
    std::vector<bool> everNear(pixels, false);
    std::vector<int> lastCovered(pixels, -1);
    for (int now = 0; now < kFrames; ++now) {
        const AlphaSpread& current = inputs[static_cast<size_t>(now)];
        for (size_t i = 0; i < pixels; ++i)
            everNear[i] = everNear[i] || current.high[i] > 0;
        if (now >= kFrames - 4) {
            const int echoFrame = oldestEcho[static_cast<size_t>(now)];
            ASSERT_LE(echoFrame, now - 4) << "the oldest echo is a few frames back";
            const AlphaSpread& echoFrom = inputs[static_cast<size_t>(echoFrame)];
            int trailPixels = 0, echoPixels = 0, emptyPixels = 0;
            for (size_t i = 0; i < pixels; ++i) {
                const std::uint8_t* out = &outputs[static_cast<size_t>(now)].rgba[i * 4];
                const int x = static_cast<int>(i) % kSubjectWidth;
                const int y = static_cast<int>(i) / kSubjectWidth;
                const bool gone = current.high[i] == 0;
                // Red: 0.8 x the trail, which fades by 0.92 per 1/60 s from
                // the last frame that covered the pixel (soft edges after it
                // may keep it higher). Green: 0.6 x the oldest echo's alpha.
                // The stabilised input fades a little behind the subject,
                // which takes up to 5% off either, and the trail spreads
                // half its way to its neighbours each 60th, which takes up
                // to 5% more off the red next to where it never was.
                if (gone && lastCovered[i] >= 0) {
                    ++trailPixels;
                    const double fade = std::pow(0.92, 60.0 * (now - lastCovered[i]) / kFps);
                    ASSERT_GE(out[0], 0.90 * 0.8 * fade * 255.0 - 1.0)
                        << "trail at " << x << "," << y << ", frame " << now << ", last covered in frame "
                        << lastCovered[i];
                }
                if (gone && echoFrom.low[i] == 255) {
                    ++echoPixels;
                    ASSERT_GE(out[1], 0.95 * 153.0) << "echo at " << x << "," << y << ", frame " << now;
                    ASSERT_LE(out[1], 154) << "echo at " << x << "," << y << ", frame " << now;
                }
                if (!everNear[i]) {
                    ++emptyPixels;
                    ASSERT_EQ(out[0], 0) << x << "," << y << ", frame " << now;
                    ASSERT_EQ(out[1], 0) << x << "," << y << ", frame " << now;
                }
            }
            EXPECT_GE(trailPixels, 100) << "frame " << now;
            EXPECT_GE(echoPixels, 100) << "frame " << now;
            EXPECT_GE(emptyPixels, 10000) << "frame " << now;
        }
        for (size_t i = 0; i < pixels; ++i)
            if (current.low[i] == 255)
                lastCovered[i] = now;
    }
}

} // namespace
