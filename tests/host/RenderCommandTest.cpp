// vyx-render as a user runs it, against the fake effect: refusals are one
// line on stderr with a non-zero exit; renders write the right pictures.

#include "host/Image.h"

#include "VyxVersion.h"

#include "RenderRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace vyx::host;

namespace {

// A failed read is recorded but does not stop the caller, which still gets an image back. Tests
// therefore assert the width before they look at pixels, as reading from an empty picture would
// run out of bounds.
Image ReadOrFail(const std::filesystem::path& path)
{
    Image image;
    std::string error;
    EXPECT_TRUE(ReadPng(path.string(), image, error)) << error;
    return image;
}

// Repeats the four bytes of rgba over the whole picture, so rgba needs at least four entries.
// WritePng takes premultiplied colour, so no colour byte should exceed the alpha byte.
void WriteSolidPng(const std::filesystem::path& path, int width, int height, std::vector<std::uint8_t> rgba)
{
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = rgba[i % 4];
    std::string error;
    // ASSERT in a helper returns from the helper only; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(WritePng(path.string(), image, error)) << error;
}

// Widens the bytes to int so that a failed comparison prints numbers and not characters. The
// caller has to keep x and y inside the picture.
std::vector<int> PixelAt(const Image& image, int x, int y)
{
    const std::uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(RenderCommand, RefusalsAreOneLineAndNonZero)
{
    const auto folder = FreshTestFolder();
    // The name ends in .png but the content does not fit, so the refusal has to come from reading
    // the file and not from its extension.
    WriteTextFile(folder / "notes.png", "not a picture");
    std::filesystem::create_directory(folder / "empty");
    const std::string out = (folder / "x.png").string();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* expected;
        int exitCode;
    };
    // Exit code 2 stands for a command line or setting that is refused, 1 for an input, a plugin
    // or a render that fails. "Gain=9" gives 2 because the range check catches it, while
    // "Mode=Fail" is a valid option and gives 1 once frame 0 is drawn. The instantiation row also
    // pins 1280x720 as the size when neither --size nor an input sets one.
    const std::vector<Case> cases = {
        {{"--out", out, "--size", "0x0"}, {}, "bad size '0x0'", 2},
        {{"--out", out, "--size", "abc"}, {}, "bad size 'abc'", 2},
        {{"--out", out, "--size", "-640x480"}, {}, "bad size '-640x480'", 2},
        {{"--out", out, "--size", "100000x100000"}, {}, "bad size", 2},
        {{"--out", out, "--wobble"}, {}, "unknown option '--wobble'", 2},
        {{"--out", out, "--input", (folder / "missing.png").string()}, {}, "does not exist", 1},
        {{"--out", out, "--input", (folder / "notes.png").string()}, {}, "is not a PNG file", 1},
        {{"--out", out, "--input", (folder / "empty").string()}, {}, "no .png files in folder", 1},
        {{"--out", out, "--plugin", (folder / "nothing.so").string()}, {}, "cannot open shared object file", 1},
        {{"--out", out, "--set", "Nope=1"}, {}, "unknown parameter 'Nope'", 2},
        {{"--out", out, "--set", "Mode=Sideways"}, {}, "'Sideways' is not an option of Mode", 2},
        {{"--out", out, "--set", "Gain=9"}, {}, "outside the range of Gain (0 to 4)", 2},
        {{"--out", out, "--set", "Mode=Fail"}, {}, "frame 0: the plugin reported failure", 1},
        {{"--out", out, "--set", "Leak=Program"}, {}, "frame 0: the plugin changed the host's GL state: current program", 1},
        {{"--out", out}, {"FAKE_PLUGIN_FAIL_INSTANTIATE=1"}, "plugin 'Fake Fill' failed to instantiate at 1280x720", 1},
        {{"--out", out}, {"FAKE_PLUGIN_LEAK_ON_DEINSTANTIATE=1"}, "de-instantiation: the plugin changed the host's GL state: draw buffer 0: GL_BLEND", 1},
        {{"--fps", "30"}, {}, "nothing to do", 2},
    };
    for (const Case& c : cases) {
        // The row that names its own --plugin must run without the fake one being supplied as
        // well, hence the negated flag in the call below.
        const bool ownPlugin = std::find(c.args.begin(), c.args.end(), "--plugin") != c.args.end();
        const RunResult r = RunRender(c.args, c.environment, !ownPlugin);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.expected << "\nstderr: " << r.err;
        // rfind with position 0 can match only at the very start, so this checks the prefix
        // without searching the rest of the text.
        EXPECT_EQ(r.err.rfind("vyx-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << "expected: " << c.expected << "\nstderr: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// The version is the project's, and asking for it needs nothing else: no
// plugin is loaded, no GL context made.
TEST(RenderCommand, VersionPrintsTheProjectsVersion)
{
    // The plugin path leads nowhere, so an attempt to load it before answering --version would
    // show up as an error and a non-zero exit code.
    const RunResult r = RunRender({"--version", "--plugin", "/nowhere/none.so"}, {}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string("vyx-render ") + vyx::kVersionText + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(RenderCommand, ListParamsShowsNamesDisplayNamesOptionsGroupsAndHiddenOnes)
{
    const RunResult r = RunRender({"--list-params"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Pass Through has index 1 but value 10, so the listing has to show both. The pass-through
    // test relies on this difference when it sets Mode=1.
    for (const char* expected : {"Fake Fill (FAKE), FFGL 2.1 effect, version 1.2", "8 parameters",
             "  5  Leak  \"State Leak\"  option  default 0 (None)\n", "       1: Pass Through (value 10)\n       --\n       2: Fail",
             "Fill_Red  \"Fill Red\"  standard  range 0 to 1  default 0.25  group \"Fill\"\n",
             "Gain  standard  range 0 to 4  default 1  starts hidden\n", "Note  text  default \"hello\"\n"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST(RenderCommand, WritesFramesSheetAndAppliesSettings)
{
    const auto folder = FreshTestFolder();
    // "gain" in lower case must still find Gain. Red comes out as 1 x 0.5 x 255 = 127.5, so 128
    // with a tolerance of 1 accepts either rounding; green and blue are not set and show their
    // defaults halved by the same gain.
    const RunResult r = RunRender({"--size", "48x32", "--frames", "3", "--out", (folder / "frames").string(), "--sheet",
        (folder / "sheet.png").string(), "--set", "Fill Red=1", "--set", "gain=0.5", "--set", "Visible=on"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const char* name : {"frame_0000.png", "frame_0001.png", "frame_0002.png"}) {
        const Image frame = ReadOrFail(folder / "frames" / name);
        ASSERT_EQ(frame.width, 48);
        ASSERT_EQ(frame.height, 32);
        const std::vector<int> pixel = PixelAt(frame, 10, 10);
        EXPECT_NEAR(pixel[0], 128, 1);
        EXPECT_NEAR(pixel[1], 64, 1);
        EXPECT_NEAR(pixel[2], 96, 1);
        EXPECT_EQ(pixel[3], 255);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "frames" / "frame_0003.png"));
    const Image sheet = ReadOrFail(folder / "sheet.png");
    // Three frames of 48 pixels side by side, with 8 pixels before, between and after them: 8 + 3
    // * 56 = 176.
    EXPECT_EQ(sheet.width, 8 + 3 * (48 + 8));
}

TEST(RenderCommand, PassThroughReturnsThePngAndAFolderLoopsToTheLastFrame)
{
    const auto folder = FreshTestFolder();
    std::filesystem::create_directory(folder / "clip");
    // The three files differ in colour so that the result tells which one was used. Frame 3 is
    // file 3 % 3 = 0, the red a.png; holding the last file instead of looping would give c.png.
    WriteSolidPng(folder / "clip" / "a.png", 20, 10, {255, 0, 0, 255});
    WriteSolidPng(folder / "clip" / "b.png", 20, 10, {0, 255, 0, 255});
    // Valid premultiplied colour, as no channel exceeds the alpha of 128. In the file 40 becomes
    // 40 * 255 / 128, about 80, and reading it back gives 80 * 128 / 255, about 40; rounding on
    // the way is why the colours below get a tolerance of 1 and alpha none.
    WriteSolidPng(folder / "clip" / "c.png", 20, 10, {40, 80, 120, 128});
    // Four frames over three files: the last frame is the first file again.
    RunResult r = RunRender({"--input", (folder / "clip").string(), "--frames", "4", "--set", "Mode=Pass Through", "--out",
        (folder / "last.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Image last = ReadOrFail(folder / "last.png");
    ASSERT_EQ(last.width, 20) << "a PNG input sets the output size";
    EXPECT_EQ(PixelAt(last, 5, 5), (std::vector<int>{255, 0, 0, 255}));

    // Mode=1 picks Pass Through by its index. The explicit --size takes precedence over the 20x10
    // of the input, so the picture is scaled to twice its size.
    r = RunRender({"--input", (folder / "clip" / "c.png").string(), "--set", "Mode=1", "--size", "40x20", "--out",
        (folder / "scaled.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Image scaled = ReadOrFail(folder / "scaled.png");
    ASSERT_EQ(scaled.width, 40);
    ASSERT_EQ(scaled.height, 20);
    // Straight alpha in the files, premultiplied in between: the picture
    // survives both conversions.
    const std::vector<int> pixel = PixelAt(scaled, 20, 10);
    EXPECT_NEAR(pixel[0], 40, 1);
    EXPECT_NEAR(pixel[1], 80, 1);
    EXPECT_NEAR(pixel[2], 120, 1);
    EXPECT_EQ(pixel[3], 128);
}

TEST(RenderCommand, BenchPrintsPluginBaselineAndRatio)
{
    const RunResult r = RunRender({"--bench", "--frames", "6", "--size", "64x64"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only the fixed wording is compared, since the times differ from run to run. Of the 6 frames
    // asked for, 2 are warm-up, which leaves the 4 in the heading.
    for (const char* expected : {"bench: 64x64, 4 frames timed (2 warm-up frames left out)", "plugin", "copy baseline", "ratio"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST(RenderCommand, NoStrictTurnsLeaksIntoOneWarningEach)
{
    const auto folder = FreshTestFolder();
    const RunResult r = RunRender({"--no-strict", "--set", "State Leak=Blend", "--frames", "3", "--size", "32x32", "--out",
        (folder / "x.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // glEnable(GL_BLEND) switches blending on for each of the 8 draw buffers.
    std::string expected;
    for (int buffer = 0; buffer < 8; ++buffer)
        expected += "vyx-render: warning: frame 0: the plugin changed the host's GL state: draw buffer "
                    + std::to_string(buffer) + ": GL_BLEND enabled, expected disabled\n";
    // Comparing the whole of stderr also proves that frames 1 and 2 stay silent: the leak is set
    // for all three frames, but each of the eight messages may appear once only.
    EXPECT_EQ(r.err, expected);
    EXPECT_TRUE(std::filesystem::exists(folder / "x.png"));
}

// The effect's own diagnostics, switched on from outside as on a show
// machine. FX_PASS_TIMES prints one line every 30 frames.
TEST(RenderCommand, PassTimesPrintTheSectionsEveryThirtyFrames)
{
    const auto folder = FreshTestFolder();
    // The last argument is false and no --plugin is given, so the fake effect is not used here;
    // the section times come from the real one. At one line every 30 frames, 60 frames make two.
    const RunResult r = RunRender({"--size", "64x36", "--frames", "60", "--out", (folder / "x.png").string()},
                                  {"FX_PASS_TIMES=1"}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::regex line("passes ms: stab [0-9.]+ fields [0-9.]+ hist [0-9.]+ pre [0-9.]+ state [0-9.]+ "
                          "main [0-9.]+ blit [0-9.]+ debris [0-9.]+\n");
    // Counts the matches anywhere in stderr, so other output around them does not disturb the
    // result.
    const auto lines = std::distance(std::sregex_iterator(r.err.begin(), r.err.end(), line), std::sregex_iterator());
    EXPECT_EQ(lines, 2) << r.err;
}

// A marker "perf_on" in the documents folder's VyxFX makes the effect
// append a line to perf.log there every 5 seconds of real time: frames
// handed over in real time for a little over 5 seconds give one line.
TEST(RenderCommand, AMarkerInTheDocumentsFolderStartsThePerfLog)
{
    const auto home = FreshTestFolder();
    const auto vyx = home / "Documents" / "VyxFX";
    std::filesystem::create_directories(vyx);
    // HOME and XDG_CONFIG_HOME both point into the test folder, so the documents folder is found
    // there and a user's own directory settings cannot lead the effect elsewhere.
    std::filesystem::create_directories(home / "config");
    WriteTextFile(vyx / "perf_on", "");
    // 47 frames at 8 per second last 47 / 8 = 5.875 seconds, past the first 5-second line and well
    // short of a second at 10. Without --realtime the frames would not be spread over that time.
    // The size and the 75% render scale reappear in the pattern below.
    const RunResult r = RunRender({"--size", "64x36", "--frames", "47", "--fps", "8", "--realtime", "--set",
                                   "Render Scale=75%", "--out", (home / "x.png").string()},
                                  {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string()}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadFile(vyx / "perf.log");
    // The name left-aligned in 16 columns, the size as %5dx%-5d, the scale as %3.0f.
    const std::regex line("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  Vyx Orvane        "
                          "   64x36    scale  75%  +[0-9.]+ fps  gpu +-?[0-9.]+ ms \\(max +[0-9.]+\\)  "
                          "cpu +[0-9.]+ ms \\(max +[0-9.]+\\)\n");
    // One line; a second on a machine so slow that the frames took 10 s.
    const auto lines = std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator());
    EXPECT_GE(lines, 1) << "perf.log: " << log;
    // The pattern finds well-formed lines only, so an equal number of newlines means that no line
    // in another format was written.
    EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')), static_cast<std::size_t>(lines))
        << "every line in the stated format: " << log;
}
