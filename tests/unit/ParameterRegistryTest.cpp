/*
 * Checks the rules of the parameter list: which values it stores, how it resolves names and
 * indices, and how changes of visibility wait for the host. Each test builds its own registry,
 * where a parameter's index is its place in the order of adding, then changes it and reads the
 * result back. Option values run through a table of cases, while the visibility test starts from a
 * list of four, since it needs several indices to show the order of events.
 */
#include "sdk/ParameterRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using ffglqs::ParameterRegistry;

// Options are set and stored as floats, so a case can hold a fraction or NaN as well as a plain
// index.
struct OptionCase {
    float set;
    float stored;
};

void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << "set " << c.set;
}

class OptionValueTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionValueTest, StoresOnlyIndicesBelowTheLabelCount)
{
    ParameterRegistry registry;
    // The default is 2, so a stored 0 can only come from the fallback, not from the default being
    // kept.
    const int index = registry.AddOption("Mode", {"A", "B", "C"}, 2);
    // True is expected even for 17 or NaN: the value is replaced and the call still succeeds.
    // False is for a bad index.
    ASSERT_TRUE(registry.SetValue(index, GetParam().set));
    EXPECT_EQ(registry.At(index)->value, GetParam().stored);
}

// With three labels, 2.5 is below the count and keeps its fraction, while 3 becomes 0 rather than
// the last label.
INSTANTIATE_TEST_SUITE_P(Values, OptionValueTest,
                         testing::Values(OptionCase{0.0f, 0.0f}, OptionCase{2.0f, 2.0f},
                                         OptionCase{2.5f, 2.5f}, OptionCase{3.0f, 0.0f},
                                         OptionCase{17.0f, 0.0f}, OptionCase{-1.0f, 0.0f},
                                         OptionCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

TEST(ParameterRegistryTest, RangeValuesAreKeptInTheirOwnUnits)
{
    ParameterRegistry registry;
    const int index = registry.AddRange("Arc_Speed", 0.0f, 5.0f, 1.5f);
    EXPECT_EQ(registry.At(index)->defaultValue, 1.5f);
    ASSERT_TRUE(registry.SetValue(index, 4.25f));
    // The value comes back as 4.25, not as a 0.85 share of the range. The fallback of -1 lies
    // outside the range, so a failed lookup cannot pass for a stored value.
    EXPECT_EQ(registry.ValueOr("Arc_Speed", -1.0f), 4.25f);
    registry.ResetToDefaults();
    EXPECT_EQ(registry.ValueOr("Arc_Speed", -1.0f), 1.5f);
}

TEST(ParameterRegistryTest, LooksNamesUpExactly)
{
    ParameterRegistry registry;
    registry.AddRange("Motion_Sens", 0.0f, 1.0f, 0.6f);
    EXPECT_EQ(registry.IndexOf("Motion_Sens"), 0);
    EXPECT_EQ(registry.IndexOf("motion_sens"), -1);
    EXPECT_EQ(registry.IndexOf("Motion_Sens2"), -1);
    EXPECT_EQ(registry.IndexOf("Motion"), -1);
    // Inertia was never added, so the caller's fallback is returned.
    EXPECT_EQ(registry.ValueOr("Inertia", 1.0f), 1.0f);
}

TEST(ParameterRegistryTest, RejectsIndicesOutsideTheList)
{
    ParameterRegistry registry;
    registry.AddRange("A", 0.0f, 1.0f, 0.0f);
    // With one parameter the only valid index is 0, so 1 is the first past the end.
    EXPECT_FALSE(registry.SetValue(1, 0.5f));
    EXPECT_FALSE(registry.SetValue(-1, 0.5f));
    EXPECT_EQ(registry.At(1), nullptr);
    EXPECT_FALSE(registry.SetDisplayName(3, "x"));
}

TEST(ParameterRegistryTest, AnInvalidOptionDefaultFallsBackToTheFirstLabel)
{
    ParameterRegistry registry;
    const int index = registry.AddOption("Mode", {"A", "B"}, 5);
    // The labels allow 0 and 1. A default of 5 becomes 0 instead of being clamped to 1, and the
    // maximum is the last label's index.
    EXPECT_EQ(registry.At(index)->defaultValue, 0.0f);
    EXPECT_EQ(registry.At(index)->maximum, 1.0f);
}

} // namespace

namespace {

// Indices 0 to 3 in the order added, all visible at first; C is an option among ranges.
ParameterRegistry FourParameters()
{
    ParameterRegistry registry;
    registry.AddRange("A", 0.0f, 1.0f, 0.5f);
    registry.AddRange("B", 0.0f, 1.0f, 0.5f);
    registry.AddOption("C", {"x", "y"}, 0);
    registry.AddRange("D", 0.0f, 1.0f, 0.5f);
    return registry;
}

} // namespace

// A change of visibility is announced when asked to, once however often it
// is raised before the host polls, and handed out once, in index order, no
// more than the host's buffer holds; what it could not hold waits.
TEST(ParameterRegistryTest, VisibilityEventsAreRaisedOnceAndTakenOnce)
{
    ParameterRegistry registry = FourParameters();
    registry.SetVisible(1, false, false); // the state an instance starts in
    EXPECT_FALSE(registry.At(1)->visible);
    EXPECT_EQ(registry.PendingEventCount(), 0);

    registry.SetVisible(3, false, true);
    registry.SetVisible(1, true, true);
    registry.SetVisible(0, true, true); // no change: nothing to announce
    registry.SetVisible(3, true, true); // back again before the poll: still one event
    // Parameters 1 and 3 are pending. Showing 3 again does not cancel its event.
    EXPECT_EQ(registry.PendingEventCount(), 2);
    registry.SetVisible(99, false, true); // no such parameter: ignored

    const std::vector<ffglqs::ParameterEvent> first = registry.TakeEvents(1);
    ASSERT_EQ(first.size(), 1u);
    // Parameter 3 was changed first, yet 1 is handed out first because index decides the order.
    EXPECT_EQ(first[0].index, 1);
    EXPECT_EQ(first[0].flags, ffglqs::kVisibilityEvent);
    EXPECT_EQ(registry.PendingEventCount(), 1);
    const std::vector<ffglqs::ParameterEvent> rest = registry.TakeEvents(8);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].index, 3);
    EXPECT_TRUE(registry.TakeEvents(8).empty());
    // Taking an event leaves the parameter's visibility as it was.
    EXPECT_TRUE(registry.At(3)->visible);

    // A new instance starts with nothing pending.
    registry.SetVisible(2, false, true);
    registry.ResetToDefaults();
    EXPECT_EQ(registry.PendingEventCount(), 0);
    EXPECT_TRUE(registry.TakeEvents(0).empty());
}
