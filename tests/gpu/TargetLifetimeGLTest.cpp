// The lifetime of the target families a feature switches (the stabilised
// input, the motion reveal, the reduced-size target, debris): made when the
// feature first needs them, kept through a quick off and on, released once
// the feature has been off for the idle pause of the effect's clock.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/IdleRelease.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using vyx::test::EffectHarness;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;
constexpr double kClockStep = 0.5; // seconds of the effect's clock a call
// Calls from the last use of a family to the one that releases it.
constexpr int kIdleCalls = static_cast<int>(vyx::IdleRelease::kIdleSeconds / kClockStep);

struct SteppedClock {
    SteppedClock() { setenv("VYX_CLOCK_STEP", "0.5", 1); } // read by an instance when it is made
    ~SteppedClock() { unsetenv("VYX_CLOCK_STEP"); }
};

// The switches that decide which families a frame uses.
struct Switches {
    bool motionMode = false;
    bool debris = false;      // Material Auto and Debris 1, or Debris 0
    bool halfScale = false;   // Render_Scale 50%, or Full
    bool edgeSmooth = true;   // Edge_Smooth 0.8, or 0
    bool personScope = true;  // Scope Person, or Full Frame
};

enum Family { kStabilisation, kReveal, kScaled, kDebris, kFamilies };
const char* const kFamilyNames[kFamilies] = {"stabilisation", "reveal", "scaled", "debris"};

// What a frame with these switches uses, by the rules the frame driver
// follows: the reveal needs the stabilised input; debris draws the effect
// into its own capture, so the reduced-size target serves only without it.
bool Uses(const Switches& s, Family family)
{
    switch (family) {
    case kStabilisation: return (s.personScope && s.edgeSmooth) || s.motionMode;
    case kReveal: return s.motionMode;
    case kScaled: return s.halfScale && !s.debris;
    case kDebris: return s.debris;
    case kFamilies: break;
    }
    return false;
}

std::string Describe(const Switches& s)
{
    std::ostringstream out;
    out << "Motion_Mode " << s.motionMode << ", debris " << s.debris << ", 50% " << s.halfScale << ", Edge_Smooth "
        << s.edgeSmooth << ", Person " << s.personScope;
    return out.str();
}

class TargetLifetimeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Create(kWidth, kHeight));
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
        Set("Material", 1.0f);
        Set("Debris", 0.0f);
        Set("Render_Scale", 1.0f);
    }
    void TearDown() override
    {
        effect.DeInitGL();
        harness.Release();
    }

    void Set(const char* name, float value)
    {
        ffglqs::ParameterRegistry& params = effect.Parameters();
        ASSERT_GE(params.IndexOf(name), 0) << name;
        params.SetValue(params.IndexOf(name), value);
    }
    void Apply(const Switches& s)
    {
        Set("Motion_Mode", s.motionMode ? 1.0f : 0.0f);
        Set("Debris", s.debris ? 1.0f : 0.0f);
        Set("Render_Scale", s.halfScale ? 3.0f : 1.0f);
        Set("Edge_Smooth", s.edgeSmooth ? 0.8f : 0.0f);
        Set("Scope", s.personScope ? 1.0f : 0.0f);
    }
    FFResult Frame() { return harness.ProcessTestSubject(effect, frame++, 30.0); }
    // Whether each family holds any target, from the bytes the effect
    // reports (and, for the scaled target, which shares its family's report
    // with the tiles, from its texture).
    bool Holds(Family family) const
    {
        const FXBase::TargetBytes bytes = effect.TargetMemory();
        switch (family) {
        case kStabilisation: return bytes.stabilisation > 0;
        case kReveal: return bytes.reveal > 0;
        case kScaled: return FXBaseInspector::FamilyTextures(effect).scaled != 0;
        case kDebris: return bytes.debris > 0;
        case kFamilies: break;
        }
        return false;
    }
    static GLuint FirstTexture(const vyx::test::FXBaseFamilyTextures& t, Family family)
    {
        switch (family) {
        case kStabilisation: return t.inputStable;
        case kReveal: return t.reveal;
        case kScaled: return t.scaled;
        case kDebris: return t.capture;
        case kFamilies: break;
        }
        return 0;
    }

    SteppedClock clock; // before the effect
    Qiro_Orvane effect;
    EffectHarness harness;
    int frame = 0;
};

// Random runs of switches, each held for a random number of calls: after
// every call each family holds targets exactly when it served one of the
// calls of the last idle pause, a family kept across calls keeps its
// textures (a quick off and on makes nothing anew), and the analysis
// fields are always there.
TEST_F(TargetLifetimeTest, EachFamilyIsHeldExactlyWhileUsedWithinThePause)
{
    const char* seedText = std::getenv("VYX_TEST_SEED");
    const std::uint32_t seed = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 3801u;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VYX_TEST_SEED repeats it)");
    std::mt19937 random(seed);

    int lastUse[kFamilies];
    bool held[kFamilies] = {};
    for (int& f : lastUse)
        f = -1000;
    GLuint kept[kFamilies] = {};
    // What the run went through, so a seed that misses a case says so.
    int releases[kFamilies] = {};
    int quickReturns[kFamilies] = {};
    // Runs of calls with the same switches. Each family in turn, in a
    // random order, is switched on, off for less than the pause, on again
    // and off for longer than the pause, each run of a random length; a
    // random other switch is flipped before each family's turn.
    struct Run {
        Switches switches;
        int calls;
    };
    auto flipAny = [&random](Switches& s) {
        switch (random() % 5) {
        case 0: s.motionMode = !s.motionMode; break;
        case 1: s.debris = !s.debris; break;
        case 2: s.halfScale = !s.halfScale; break;
        case 3: s.edgeSmooth = !s.edgeSmooth; break;
        default: s.personScope = !s.personScope; break;
        }
    };
    // Switches the family on or off, by one of the ways that do it.
    auto turn = [&random](Switches& s, Family family, bool on) {
        switch (family) {
        case kStabilisation:
            if (on) {
                s.edgeSmooth = s.personScope = true;
            } else {
                s.motionMode = false;
                (random() % 2 ? s.edgeSmooth : s.personScope) = false;
            }
            break;
        case kReveal: s.motionMode = on; break;
        case kScaled:
            if (on) {
                s.halfScale = true;
                s.debris = false;
            } else if (random() % 2) {
                s.halfScale = false;
            } else {
                s.debris = true; // debris draws into a capture of its own
            }
            break;
        case kDebris: s.debris = on; break;
        case kFamilies: break;
        }
    };
    const auto between = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
    Family order[kFamilies] = {kStabilisation, kReveal, kScaled, kDebris};
    std::shuffle(order, order + kFamilies, random);
    std::vector<Run> runs;
    Switches s;
    for (const Family family : order) {
        flipAny(s);
        const std::pair<bool, int> steps[] = {{true, between(1, kIdleCalls)},
                                              {false, between(1, kIdleCalls - 1)},
                                              {true, between(1, kIdleCalls)},
                                              {false, between(kIdleCalls, 2 * kIdleCalls)}};
        for (const auto& [on, calls] : steps) {
            turn(s, family, on);
            runs.push_back({s, calls});
        }
    }
    bool scaleAtUse[kFamilies] = {};
    for (size_t run = 0; run < runs.size(); ++run) {
        s = runs[run].switches;
        const int calls = runs[run].calls;
        Apply(s);
        for (int c = 0; c < calls; ++c) {
            ASSERT_EQ(Frame(), FF_SUCCESS);
            const int call = frame - 1;
            SCOPED_TRACE("run " + std::to_string(run) + ", call " + std::to_string(call) + ": " + Describe(s));
            EXPECT_GT(effect.TargetMemory().fields, 0);
            const vyx::test::FXBaseFamilyTextures textures = FXBaseInspector::FamilyTextures(effect);
            for (int f = 0; f < kFamilies; ++f) {
                const Family family = static_cast<Family>(f);
                // Used at another render scale than last time, it is made
                // anew at its new size.
                const bool resized = Uses(s, family) && s.halfScale != scaleAtUse[f];
                if (Uses(s, family)) {
                    scaleAtUse[f] = s.halfScale;
                    if (call - lastUse[f] > 1 && call - lastUse[f] <= kIdleCalls)
                        ++quickReturns[f];
                    lastUse[f] = call;
                }
                const bool expected = call - lastUse[f] < kIdleCalls;
                EXPECT_EQ(Holds(family), expected) << kFamilyNames[f] << ", last used at call " << lastUse[f];
                const GLuint texture = FirstTexture(textures, family);
                if (held[f] && expected && !resized) {
                    EXPECT_EQ(texture, kept[f]) << kFamilyNames[f] << " made anew while held";
                }
                if (held[f] && !expected)
                    ++releases[f];
                held[f] = expected;
                kept[f] = texture;
            }
        }
    }
    for (int f = 0; f < kFamilies; ++f) {
        EXPECT_GE(releases[f], 1) << kFamilyNames[f] << " was never released: choose another seed";
        EXPECT_GE(quickReturns[f], 1) << kFamilyNames[f] << " was never switched on again within the pause";
    }
}

} // namespace
