// The debris material table, the Material option's mapping onto it and the
// particle clock, checked against values typed out here independently of
// the production table.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/DebrisSimPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// One row in the order the shaders receive them; mShape is written as a
// float here and compared as the integer it must be.
struct ExpectedRow {
    const char* name;
    float values[23];
};

// clang-format off
const ExpectedRow kExpectedRows[vyx::kDebrisMaterialCount] = {
//                  mG     mTau   mInh  mPop  mSpin mFlutA mFlutW mStr  mExp mTwk mAdd mLife mSzMin  mSzMax mSpawn mDrip mQuant mTurb mShape mSizeBy mRest mFric mCollide
    {"Fragment",   { 0.03f, 0.3f,  2.0f, 0.13f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.3f, 0.25f, 0.4f,  1.0f}},
    {"Solid",      { 4.9f,  2.5f,  1.2f, 0.35f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f,  1.0f, 0.0f, 0.0f, 0.0f,  1.0f,  1.0f, 0.45f, 0.3f,  1.0f}},
    {"Leaf Paper", { 4.9f,  0.09f, 1.4f, 0.2f,  1.5f, 0.28f,5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f,  2.0f,  0.5f, 0.1f,  0.6f,  1.0f}},
    {"Water",      { 4.9f,  1.5f,  1.3f, 0.45f, 0.0f, 0.0f, 0.0f, 0.12f,0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f,  3.0f, -1.0f, 0.05f, 0.25f, 1.0f}},
    {"Viscous",    { 4.9f,  0.9f,  0.9f, 0.15f, 0.0f, 0.0f, 0.0f, 0.25f,0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f,  3.0f, -0.5f, 0.0f,  0.9f,  1.0f}},
    {"Gas Fire",   {-0.9f,  0.45f, 0.8f, 0.1f,  0.8f, 0.0f, 0.0f, 0.0f, 2.2f, 0.0f, 0.5f, 2.0f, 0.02f,  0.045f, 1.2f, 0.0f, 0.0f, 0.25f, 4.0f,  1.0f, 0.0f,  0.05f, 1.0f}},
    {"Light",      { 0.0f,  0.35f, 0.7f, 0.08f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, 5.0f,  0.0f, 0.0f,  0.0f,  0.0f}},
    {"Sparks",     { 2.2f,  0.7f,  1.6f, 0.3f,  0.0f, 0.0f, 0.0f, 0.35f,0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f,  2.0f, 0.0f, 0.0f, 0.0f,  6.0f, -0.3f, 0.5f,  0.2f,  1.0f}},
    {"Sand Dust",  { 4.9f,  0.22f, 1.1f, 0.15f, 0.0f, 0.0f, 0.0f, 0.05f,0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, 7.0f,  0.0f, 0.2f,  0.5f,  1.0f}},
    {"Digital",    { 3.0f,  0.6f,  1.0f, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f,  1.2f, 0.0f, 1.0f, 0.0f,  8.0f,  0.5f, 0.3f,  0.3f,  1.0f}},
};
// clang-format on

const char* const kFieldNames[23] = {"mG",       "mTau",     "mInherit", "mPop",   "mSpin",  "mFlutA",
                                     "mFlutW",   "mStretch", "mExpand",  "mTwinkle", "mAdditive", "mLife",
                                     "mSizeMin", "mSizeMax", "mSpawn",   "mDrip",  "mQuant", "mTurb",
                                     "mShape",   "mSizeBy",  "mRest",    "mFric",  "mCollide"};

// The row read field by field in the declared order, so a value in the
// wrong member shows up as well as a wrong value.
void ExpectRow(const vyx::DebrisMaterial& m, const ExpectedRow& want)
{
    const float got[23] = {m.mG,       m.mTau,     m.mInherit, m.mPop,     m.mSpin,     m.mFlutA,
                           m.mFlutW,   m.mStretch, m.mExpand,  m.mTwinkle, m.mAdditive, m.mLife,
                           m.mSizeMin, m.mSizeMax, m.mSpawn,   m.mDrip,    m.mQuant,    m.mTurb,
                           static_cast<float>(m.mShape), m.mSizeBy, m.mRest, m.mFric, m.mCollide};
    for (int v = 0; v < 23; ++v)
        EXPECT_EQ(got[v], want.values[v]) << want.name << " " << kFieldNames[v];
}

TEST(DebrisMaterialsTest, EveryRowHoldsItsMaterialsValues)
{
    for (int row = 0; row < vyx::kDebrisMaterialCount; ++row) {
        EXPECT_EQ(std::string(vyx::kDebrisMaterialNames[static_cast<size_t>(row)]), kExpectedRows[row].name);
        ExpectRow(vyx::kDebrisMaterials[static_cast<size_t>(row)], kExpectedRows[row]);
    }
}

struct OptionCase {
    float option;
    int defaultMaterial;
    int row; // -1: debris off
};

TEST(DebrisMaterialsTest, MaterialOptionPicksARow)
{
    const OptionCase cases[] = {
        {0.0f, 7, -1},  {0.49f, 7, -1}, {-0.4f, 7, -1}, // "None"
        {std::numeric_limits<float>::quiet_NaN(), 7, -1},
        {1.0f, 7, 7},   {0.5f, 3, 3},   {1.49f, 0, 0},  // "Auto": the effect's own row
        {1.0f, 12, 9},  {1.0f, -2, 0},                  // ... clamped to the table
        {2.0f, 7, 0},   {1.5f, 7, 0},   {2.4f, 7, 0},   // "Fragment"
        {8.0f, 7, 6},   {9.0f, 0, 7},   {11.0f, 7, 9},  // "Light", "Sparks", "Digital"
        {12.0f, 7, 9},  {40.0f, 7, 9},                  // beyond the labels: clamped
    };
    for (const OptionCase& c : cases)
        EXPECT_EQ(vyx::DebrisMaterialRow(c.option, c.defaultMaterial), c.row)
            << "option " << c.option << ", default " << c.defaultMaterial;
}

TEST(DebrisMaterialsTest, OrvaneOnAutoThrowsSparks)
{
    const Qiro_Orvane orvane;
    const int row = vyx::DebrisMaterialRow(1.0f, orvane.DefaultMaterial());
    ASSERT_EQ(row, 7);
    EXPECT_EQ(std::string(vyx::kDebrisMaterialNames[static_cast<size_t>(row)]), "Sparks");
}

// The seed is 1 + the fraction of frame x the golden ratio: always in 1..2,
// where the hash multiplies it without losing bits, and never repeating
// within the counter's 2^32 frames (it used to grow to thousands and cycle
// every 9973 frames).
TEST(DebrisClockTest, AdvancesTheClockAndTheFrameAndDerivesTheSeed)
{
    auto seedOf = [](std::uint32_t frame) {
        const double step = static_cast<double>(frame) * 0.6180339887498949;
        return 1.0 + (step - std::floor(step));
    };
    struct Case {
        float clock;
        std::uint32_t frame;
        float dt;
        float clockAfter;
        std::uint32_t frameAfter;
    };
    const Case cases[] = {
        {0.0f, 0u, 1.0f / 60.0f, 1.0f / 60.0f, 1u},
        {10.5f, 41u, 0.25f, 10.75f, 42u},
        {4095.75f, 7u, 0.5f, 0.25f, 8u},        // the clock wraps at 4096
        {0.0f, 9972u, 0.0f, 0.0f, 9973u},       // where the old seed started over
        {0.0f, 4294967000u, 0.0f, 0.0f, 4294967001u},
        {0.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0u},    // the counter wraps too: seed 1
    };
    for (const Case& c : cases) {
        float clock = c.clock;
        std::uint32_t frame = c.frame;
        const float seed = vyx::AdvanceDebrisClock(clock, frame, c.dt);
        EXPECT_FLOAT_EQ(clock, c.clockAfter) << "from clock " << c.clock;
        EXPECT_EQ(frame, c.frameAfter) << "from frame " << c.frame;
        EXPECT_FLOAT_EQ(seed, static_cast<float>(seedOf(c.frameAfter))) << "frame " << c.frameAfter;
        EXPECT_GE(seed, 1.0f);
        EXPECT_LT(seed, 2.0f);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(seedOf(1u)), 1.618034f);

    // Neighbouring frames' seeds are far apart, late in the count as early.
    for (const std::uint32_t start : {1u, 100000u, 4294960000u}) {
        float clock = 0.0f;
        std::uint32_t frame = start;
        float last = vyx::AdvanceDebrisClock(clock, frame, 0.0f);
        for (int k = 0; k < 1000; ++k) {
            const float seed = vyx::AdvanceDebrisClock(clock, frame, 0.0f);
            EXPECT_GT(std::fabs(seed - last), 0.2f) << "frame " << frame;
            last = seed;
        }
    }
}

} // namespace
