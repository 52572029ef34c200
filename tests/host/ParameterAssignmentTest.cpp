// Resolving --set NAME=VALUE against a plugin's parameter list: names and
// display names, option labels and indices, ranges, and clear refusals.

#include "host/ParameterAssignment.h"

#include <gtest/gtest.h>

using namespace vyx::host;

namespace {

// Five parameters that between them cover the cases the tests need. Each index equals its position
// in the vector, and an empty display name leaves only the first name to match, as with Layers,
// Debris and Folder.
std::vector<ParameterDescription> SampleParameters()
{
    std::vector<ParameterDescription> list(5);
    list[0] = {0, "Arc_Speed", "Arc Speed", FF_TYPE_STANDARD, 0, 5, 1.5f, "", {}, {}, "Look", true};
    // The default 1 is an element's value, not an index: the list test expects "default 1 (100%)",
    // while index 1 is 50%. The {2} puts the divider "--" before element 2 in the printed list.
    list[1] = {1, "Render_Scale", "Render Scale", FF_TYPE_OPTION, 0, 1, 1, "",
        {{"25%", 0.25f}, {"50%", 0.5f}, {"100%", 1.0f}}, {2}, "Render", true};
    // Labels that look like numbers: the label wins over the index.
    list[2] = {2, "Layers", "", FF_TYPE_OPTION, 0, 1, 2, "", {{"2", 2.0f}, {"4", 4.0f}, {"8", 8.0f}}, {}, "", true};
    list[3] = {3, "Debris", "", FF_TYPE_BOOLEAN, 0, 1, 0, "", {}, {}, "", false};
    list[4] = {4, "Folder", "", FF_TYPE_TEXT, 0, 1, 0, "here", {}, {}, "", true};
    return list;
}

} // namespace

// Each row resolves one NAME=VALUE pair and checks which parameter it landed on and the number
// stored. A parameter answers to its name and to its display name, and "arc speed" shows that case
// does not matter.
TEST(ParameterAssignment, ResolvesNamesLabelsIndicesAndNumbers)
{
    struct Case {
        std::string name, value;
        FFUInt32 index;
        float expected;
    };
    const Case cases[] = {
        {"Arc_Speed", "2.5", 0, 2.5f},
        {"Arc Speed", "5", 0, 5.0f},
        {"arc speed", "0", 0, 0.0f},
        {"Render Scale", "50%", 1, 0.5f},
        {"Render_Scale", "100%", 1, 1.0f},
        {"Render Scale", "0", 1, 0.25f}, // an index gives the element's value
        {"Layers", "8", 2, 8.0f},        // a label, not index 8 (there is none) or 2
        {"Layers", "2", 2, 2.0f},
        {"Layers", "1", 2, 4.0f},        // no label "1": index 1
        {"Debris", "on", 3, 1.0f},
        {"Debris", "False", 3, 0.0f},
    };
    const auto parameters = SampleParameters();
    for (const Case& c : cases) {
        ParameterAssignment a;
        std::string error;
        // ASSERT ends the test at the first pair refused, because the checks below would otherwise
        // read an assignment that was never resolved.
        ASSERT_TRUE(ResolveAssignment(c.name, c.value, parameters, a, error)) << c.name << "=" << c.value << ": " << error;
        EXPECT_EQ(a.index, c.index) << c.name;
        EXPECT_FALSE(a.isText);
        EXPECT_FLOAT_EQ(a.value, c.expected) << c.name << "=" << c.value;
    }
    ParameterAssignment text;
    std::string error;
    // A text parameter takes the value as it stands, with its slashes and space. The result then
    // sits in text with isText set, where the rows above leave isText false.
    ASSERT_TRUE(ResolveAssignment("Folder", "/tmp/a b", parameters, text, error)) << error;
    EXPECT_TRUE(text.isText);
    EXPECT_EQ(text.text, "/tmp/a b");
}

TEST(ParameterAssignment, RefusesWithTheParameterNamed)
{
    struct Case {
        std::string name, value;
        const char* expected;
    };
    // Each expected text is a fragment of the message, so a row pins only the part that matters;
    // the options row stops before the closing bracket and leaves the rest of that message open.
    // In "0..6" the start is within 0 to 5, so the refusal shows that the end of a ramp is checked
    // too.
    const Case cases[] = {
        {"Nope", "1", "unknown parameter 'Nope'"},
        {"Arc Speed", "6", "outside the range of Arc Speed (0 to 5)"},
        {"Arc Speed", "-0.1", "outside the range"},
        {"Arc Speed", "fast", "expected a number"},
        {"Arc Speed", "", "expected a number"},
        {"Render Scale", "75%", "'75%' is not an option of Render Scale (options: 25%, 50%, 100%"},
        {"Render Scale", "3", "is not an option"},
        {"Debris", "maybe", "expected on/off"},
        {"Arc Speed", "0..6", "bad ramp '0..6' for Arc Speed: value 6 is outside the range"},
        {"Arc Speed", "..2", "bad ramp"},
        {"Arc Speed", "1..", "bad ramp"},
        {"Render Scale", "0..2", "is not an option"}, // options do not ramp
    };
    const auto parameters = SampleParameters();
    for (const Case& c : cases) {
        ParameterAssignment a;
        std::string error;
        EXPECT_FALSE(ResolveAssignment(c.name, c.value, parameters, a, error)) << c.name << "=" << c.value;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

// With n frames, frame f gets start + (end - start) * f / (n - 1). For 5..0.5 over 4 frames the
// step is -4.5 / 3 = -1.5, which gives 5, 3.5, 2 and 0.5. A single frame would divide by zero, so
// that row expects the start.
TEST(ParameterAssignment, ARampRunsFromItsStartOnTheFirstFrameToItsEndOnTheLast)
{
    auto parameters = SampleParameters();
    // The shared list has no integer parameter, so one is added here, with index 5 to match its
    // position. It shows rounding: 0..1 over 5 frames passes 0, 0.25, 0.5, 0.75 and 1, expected as
    // 0, 0, 1, 1 and 1.
    parameters.push_back({5, "Steps", "", FF_TYPE_INTEGER, 0, 10, 0, "", {}, {}, "", true});
    struct Case {
        std::string name, value;
        int frames;
        // Must hold at least as many entries as frames, since the loop below indexes it without a
        // bounds check.
        std::vector<float> expected; // frame 0, 1, ...
    };
    const Case cases[] = {
        {"Arc Speed", "0..4", 5, {0, 1, 2, 3, 4}},
        {"Arc Speed", "5..0.5", 4, {5, 3.5f, 2, 0.5f}},
        {"Arc Speed", "0.1..0.7", 3, {0.1f, 0.4f, 0.7f}},
        {"Arc Speed", "2..3", 1, {2}},                // one frame shows the start
        {"Arc Speed", "3", 3, {3, 3, 3}},             // not a ramp
        {"Steps", "0..3", 4, {0, 1, 2, 3}},
        {"Steps", "0..1", 5, {0, 0, 1, 1, 1}},        // whole numbers, rounded half away
    };
    for (const Case& c : cases) {
        ParameterAssignment a;
        std::string error;
        ASSERT_TRUE(ResolveAssignment(c.name, c.value, parameters, a, error)) << c.value << ": " << error;
        for (int frame = 0; frame < c.frames; ++frame)
            EXPECT_FLOAT_EQ(a.ValueAt(frame, c.frames), c.expected[static_cast<std::size_t>(frame)])
                << c.name << "=" << c.value << " frame " << frame;
    }
    // Both ends exactly, however the steps round.
    ParameterAssignment a;
    std::string error;
    ASSERT_TRUE(ResolveAssignment("Arc Speed", "0.1..4.9", parameters, a, error)) << error;
    // EXPECT_EQ and not EXPECT_FLOAT_EQ, which would let a few units in the last place pass. 997
    // frames make 996 steps, so frame 996 is the last one and must give 4.9f to the bit.
    EXPECT_EQ(a.ValueAt(0, 997), 0.1f);
    EXPECT_EQ(a.ValueAt(996, 997), 4.9f);
}

TEST(ParameterAssignment, ListShowsNamesTypesRangesDefaultsOptionsGroupsAndHiddenOnes)
{
    PluginDescription plugin;
    plugin.name = "Vyx Orvane";
    plugin.uniqueId = "Z9R2";
    plugin.apiMajor = 2;
    plugin.apiMinor = 1;
    plugin.versionMajor = 1;
    // The minor version is not set above, yet "version 1.0" is expected, so the description has to
    // start it at zero. Fragments that end in a newline also prove that nothing follows on that
    // line, such as a stray group or hidden note.
    const std::string text = FormatParameterList(plugin, SampleParameters());
    for (const char* expected : {"Vyx Orvane (Z9R2), FFGL 2.1 effect, version 1.0", "5 parameters",
             "Arc_Speed  \"Arc Speed\"  standard  range 0 to 5  default 1.5  group \"Look\"\n",
             "Render_Scale  \"Render Scale\"  option  default 1 (100%)  group \"Render\"\n",
             "1: 50% (value 0.5)\n       --\n       2: 100% (value 1)",
             "Debris  boolean  default 0  starts hidden\n", "Folder  text  default \"here\"\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // An ungrouped parameter names no group, a shown one no state.
    EXPECT_NE(text.find("Layers  option  default 2 (2)\n"), std::string::npos) << text;
}
