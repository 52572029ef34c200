// How SetupEffect appends the framework's parameters to an effect's own.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/FXBase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A minimal effect whose constructor does all the setup, so a test chooses the effect's own
// parameters and the three setup arguments and can then inspect the finished list.
class TestEffect : public FXBase {
public:
    TestEffect(const std::vector<std::string>& ownNames, bool make3D, int material, int preset)
    {
        // The own parameters go in before SetupEffect runs, so they take indices 0 to n - 1 and
        // the framework's follow. The tests below count positions on that basis.
        for (const std::string& name : ownNames)
            AddRangeParam(name, 0.0f, 1.0f, 0.5f);
        SetupEffect("void main() { fragColor = vec4(0.0); }", make3D, material, preset);
    }
};

// Reads the whole list in index order, own and framework parameters alike, so comparing the result
// checks order as well as presence.
std::vector<std::string> Names(const FXBase& effect)
{
    std::vector<std::string> names;
    for (int i = 0; i < effect.Parameters().Count(); ++i)
        names.push_back(effect.Parameters().At(i)->name);
    return names;
}

// None of these names matches a framework parameter, so they leave the motion block in place and
// simply push the framework's first parameter to index 7.
const std::vector<std::string> kSeven = {"A", "B", "C", "D", "E", "F", "G"};

TEST(FrameworkParametersTest, AppendsTheFullListAfterTheEffectsOwn)
{
    TestEffect effect(kSeven, false, 7, 0);
    // Seven own names, four for motion and ten that follow them: 21 in all. The vectors are
    // compared whole, so an extra, missing or moved parameter fails.
    const std::vector<std::string> expected = {
        "A", "B", "C", "D", "E", "F", "G", "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay",
        "Debris", "Collide", "Ground", "Material", "Edge_Smooth", "Inertia", "Scope",
        "Mask_Source", "Luma_Key", "Render_Scale"};
    EXPECT_EQ(Names(effect), expected);
    EXPECT_TRUE(effect.MotionRevealEnabled());
    EXPECT_TRUE(effect.MotionHistoryEnabled());
}

// An effect's second own parameter, and whether the framework should still add its motion block
// beside it.
struct MotionCase {
    const char* ownName;
    bool frameworkMotion;
};

// GoogleTest finds this overload through the namespace of the type and uses it to show the case in
// its messages; without it the struct would be printed as raw bytes.
void PrintTo(const MotionCase& c, std::ostream* os)
{
    *os << c.ownName;
}

class MotionBlockTest : public testing::TestWithParam<MotionCase> {};

// Only a parameter named exactly "Motion_Sens" means the effect drives
// motion itself.
TEST_P(MotionBlockTest, IsSkippedOnlyForAnOwnMotionSens)
{
    TestEffect effect({"X", GetParam().ownName}, false, 0, 0);
    const ffglqs::ParameterRegistry& params = effect.Parameters();
    // Motion_Sens itself is not checked here because it is present either way, as the effect's own
    // or as the framework's.
    EXPECT_EQ(params.Contains("Motion_Mode"), GetParam().frameworkMotion);
    EXPECT_EQ(params.Contains("Motion"), GetParam().frameworkMotion);
    EXPECT_EQ(params.Contains("Motion_Decay"), GetParam().frameworkMotion);
    EXPECT_EQ(effect.MotionRevealEnabled(), GetParam().frameworkMotion);
    EXPECT_EQ(effect.MotionHistoryEnabled(), GetParam().frameworkMotion);
    // Two own parameters plus ten framework ones give 12, and the four of the motion block make it
    // 16. With an own Motion_Sens, 12 also shows that the name was not added a second time.
    EXPECT_EQ(params.Count(), GetParam().frameworkMotion ? 16 : 12);
}

// The near misses are a longer name, another case and a shorter name, so a prefix match or a
// comparison that ignores case would fail.
INSTANTIATE_TEST_SUITE_P(Names, MotionBlockTest,
                         testing::Values(MotionCase{"Motion_Sens", false},
                                         MotionCase{"Motion_Sensitivity", true},
                                         MotionCase{"motion_sens", true},
                                         MotionCase{"Motion_Sen", true}));

TEST(FrameworkParametersTest, Make3DInsertsStudio3DBeforeDebris)
{
    TestEffect flat(kSeven, false, 0, 0);
    TestEffect deep(kSeven, true, 0, 0);
    ASSERT_EQ(deep.Parameters().Count(), flat.Parameters().Count() + 1);
    // Seven own and four motion parameters fill indices 0 to 10, which puts Studio_3D at 11 and
    // moves Debris from 11 to 12.
    EXPECT_EQ(deep.Parameters().IndexOf("Studio_3D"), 11);
    EXPECT_EQ(flat.Parameters().IndexOf("Studio_3D"), -1);
    for (const char* name : {"Debris", "Material", "Scope", "Render_Scale"})
        EXPECT_EQ(deep.Parameters().IndexOf(name), flat.Parameters().IndexOf(name) + 1) << name;
    EXPECT_EQ(deep.Parameters().At(11)->displayName, "Studio 3D");
}

// The own names, the 3D switch and the group names expected when the list is read from start to
// end.
struct GroupCase {
    std::vector<std::string> own;
    bool make3D;
    std::vector<std::string> runs;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.own.size() << " own parameters" << (c.make3D ? ", 3D" : "");
}

class GroupTest : public testing::TestWithParam<GroupCase> {};

// Each group is one run of the list, the effect's own parameters its look
// whatever their names; they are always shown, even one named like the
// framework's motion settings, and Material alone has separators.
TEST_P(GroupTest, GroupsAreRunsAndTheEffectsOwnAreItsLook)
{
    TestEffect effect(GetParam().own, GetParam().make3D, 7, 0);
    effect.UpdateVisibility(false);
    const ffglqs::ParameterRegistry& params = effect.Parameters();
    std::vector<std::string> runs;
    for (int i = 0; i < params.Count(); ++i) {
        const ffglqs::Parameter& p = *params.At(i);
        // A name is recorded only where the group changes. A group split in two would therefore
        // appear twice, as in Look, Debris, Look, and fail the comparison at the end.
        if (runs.empty() || runs.back() != p.group)
            runs.push_back(p.group);
        // Own parameters are recognised by position, not by name, so an own Motion_Decay is held
        // to the same rule as X.
        if (i < static_cast<int>(GetParam().own.size())) {
            EXPECT_EQ(p.group, "Look") << p.name;
            EXPECT_TRUE(p.visible) << p.name;
        }
        // The entries 1 and 2 are positions in the option's label list; for any other parameter
        // the list must be empty.
        const std::vector<int> separators = p.name == "Material" ? std::vector<int>{1, 2} : std::vector<int>{};
        EXPECT_EQ(p.separatorsBefore, separators) << p.name;
    }
    EXPECT_EQ(runs, GetParam().runs);
}

// In the last case the own Motion_Sens removes the framework's motion block, so no Motion run
// appears, and the own Motion_Decay counts as Look.
INSTANTIATE_TEST_SUITE_P(
    Effects, GroupTest,
    testing::Values(GroupCase{kSeven, false, {"Look", "Motion", "Debris", "Subject", "Render"}},
                    GroupCase{kSeven, true, {"Look", "Motion", "Studio 3D", "Debris", "Subject", "Render"}},
                    GroupCase{{"X", "Motion_Sens", "Motion_Decay"}, false, {"Look", "Debris", "Subject", "Render"}}));

struct PresetCase {
    int preset;
    float scope;
    float maskSource;
};

void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << "preset " << c.preset;
}

class SubjectPresetTest : public testing::TestWithParam<PresetCase> {};

TEST_P(SubjectPresetTest, ChoosesTheScopeAndMaskDefaults)
{
    TestEffect effect(kSeven, false, 0, GetParam().preset);
    const ffglqs::ParameterRegistry& params = effect.Parameters();
    // The default is compared, not the current value, because the preset decides what a reset
    // returns to.
    EXPECT_EQ(params.At(params.IndexOf("Scope"))->defaultValue, GetParam().scope);
    EXPECT_EQ(params.At(params.IndexOf("Mask_Source"))->defaultValue, GetParam().maskSource);
}

// 0 person by alpha, 1 person by luma key, 2 full frame; others act as 0.
INSTANTIATE_TEST_SUITE_P(Presets, SubjectPresetTest,
                         testing::Values(PresetCase{0, 1.0f, 0.0f}, PresetCase{1, 1.0f, 1.0f},
                                         PresetCase{2, 0.0f, 0.0f}, PresetCase{3, 1.0f, 0.0f},
                                         PresetCase{-1, 1.0f, 0.0f}));

TEST(FrameworkParametersTest, ClampsTheDefaultMaterialToTheTable)
{
    // Only the first element spells out std::pair; the list takes its type from it and the other
    // braces are converted. Out of range numbers go to the nearest end of the table: 12 is stored
    // as 9 and -3 as 0.
    for (auto [given, stored] : {std::pair{7, 7}, {0, 0}, {9, 9}, {12, 9}, {-3, 0}})
        EXPECT_EQ(TestEffect(kSeven, false, given, 0).DefaultMaterial(), stored) << given;
}

TEST(FrameworkParametersTest, DisplayNamesReplaceUnderscoresAndUniformNamesKeepThem)
{
    Qiro_Orvane orvane;
    const ffglqs::ParameterRegistry& params = orvane.Parameters();
    for (auto [name, display] : {std::pair{"Motion", "Motion"}, {"Edge_Smooth", "Edge Smooth"},
                                 {"Render_Scale", "Render Scale"}, {"Arc_Speed", "Arc Speed"},
                                 {"Volume_3D", "Volume 3D"}}) {
        const int index = params.IndexOf(name);
        // Ends the test on a missing name, before the index is used to dereference an entry.
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(params.At(index)->displayName, display);
    }
    const std::string composed = orvane.ComposeFragmentSource("");
    // The line break is part of the search, so the whole declaration has to match, underscore
    // included.
    EXPECT_NE(composed.find("uniform float Edge_Smooth;\n"), std::string::npos);
    EXPECT_NE(composed.find("uniform float Render_Scale;\n"), std::string::npos);
}

TEST(FrameworkParametersTest, ComposesHeaderThenOneUniformPerParameterThenTheSource)
{
    TestEffect effect({"Alpha_One"}, false, 0, 0);
    const std::string composed = effect.ComposeFragmentSource("BODY");
    // Searching backwards from position 0 can match only at the very start. GLSL allows nothing
    // but white space and comments before the version line.
    ASSERT_EQ(composed.rfind("#version 410 core\n", 0), 0u);
    // The header's last line.
    const std::string last = "uniform sampler2D inputAlpha;\n";
    const size_t header = composed.find(last);
    ASSERT_NE(header, std::string::npos);
    // The own uniform is written first by hand and skipped in the loop, which pins it ahead of the
    // framework's. The others follow in list order, each a float, and BODY comes straight after
    // the last line break.
    std::string expected = "uniform float Alpha_One;\n";
    for (const std::string& name : Names(effect))
        if (name != "Alpha_One")
            expected += "uniform float " + name + ";\n";
    expected += "BODY";
    EXPECT_EQ(composed.substr(header + last.size()), expected);
}

} // namespace
