// vyx-render's command line: what it accepts, the defaults it fills in, and
// a one-line reason for everything it refuses.

#include "host/RenderOptions.h"

#include <gtest/gtest.h>

using namespace vyx::host;

// Calls the command line parser directly, with no child process and no plugin. ParseRenderOptions
// takes the arguments, fills a RenderOptions and returns true, or returns false with the reason in
// error. The tests cover the values read, the defaults that depend on other options, the flags
// that tell a default from a given value, and the wording of refusals. BarPhase and the usage text
// are checked here as well.
TEST(RenderOptions, ReadsEveryOptionInBothSpellings)
{
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(ParseRenderOptions({"--plugin", "fx.so", "--input=clip", "--size", "640x360", "--frames", "8",
        "--fps=24", "--bpm", "98.5", "--set", "Render Scale=50%", "--set=Gain=2", "--out", "frames",
        "--sheet", "s.png", "--bench", "--realtime", "--no-strict"}, o, error)) << error;
    EXPECT_EQ(o.pluginPath, "fx.so");
    EXPECT_EQ(o.input, "clip");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.frames, 8);
    EXPECT_DOUBLE_EQ(o.fps, 24);
    EXPECT_DOUBLE_EQ(o.bpm, 98.5);
    ASSERT_EQ(o.assignments.size(), 2u);
    // Assignments keep the order of the command line. In --set=Gain=2 the first equals sign ends
    // the option and the next one splits name from value. Values stay text, percent sign included,
    // because the parser does not know the plugin's parameters.
    EXPECT_EQ(o.assignments[0], (std::pair<std::string, std::string>{"Render Scale", "50%"}));
    EXPECT_EQ(o.assignments[1], (std::pair<std::string, std::string>{"Gain", "2"}));
    EXPECT_EQ(o.out, "frames");
    // A name without a picture or clip extension is taken as a folder for frames.
    EXPECT_FALSE(o.OutIsFile());
    EXPECT_EQ(o.sheet, "s.png");
    EXPECT_TRUE(o.bench);
    EXPECT_TRUE(o.realtime);
    EXPECT_FALSE(o.strict);
}

TEST(RenderOptions, FrameCountDefaultsToOneForOnePictureElseSixty)
{
    struct Case {
        std::vector<std::string> args;
        int frames;
    };
    // One frame is enough when the only result is a single .png, in either case of letters, or a
    // parameter list. A folder, sheet, clip, preview or bench needs a series, and adding one of
    // these to a .png raises the default to 60. An explicit --frames wins over both.
    const Case cases[] = {
        {{"--out", "x.png"}, 1},
        {{"--out", "X.PNG"}, 1},
        {{"--list-params"}, 1},
        {{"--out", "folder"}, 60},
        {{"--sheet", "s.png"}, 60},
        {{"--out", "x.png", "--bench"}, 60},
        {{"--out", "x.png", "--frames", "3"}, 3},
        {{"--out", "clip.mov"}, 60},
        {{"--gif", "preview.webp"}, 60},
        {{"--out", "x.png", "--gif", "p.gif"}, 60},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(ParseRenderOptions(c.args, o, error)) << c.args[0] << ": " << error;
        // The index wraps for the case with a single argument: 1 % 1 = 0 prints --list-params
        // again instead of reading past the end.
        EXPECT_EQ(o.frames, c.frames) << c.args[0] << " " << c.args[1 % c.args.size()];
    }
}

// A clip's own length and rate apply only where the command line gave none.
TEST(RenderOptions, RemembersWhetherFramesAndRateWereGiven)
{
    RenderOptions open;
    RenderOptions given;
    std::string error;
    ASSERT_TRUE(ParseRenderOptions({"--input", "clip.mov", "--out", "x.webm"}, open, error)) << error;
    ASSERT_TRUE(ParseRenderOptions({"--out", "x.webm", "--frames", "5", "--fps", "24"}, given, error)) << error;
    EXPECT_FALSE(open.framesGiven);
    EXPECT_FALSE(open.fpsGiven);
    // The default rate is filled in even though none was given, so the value alone cannot show
    // where it came from; fpsGiven does.
    EXPECT_DOUBLE_EQ(open.fps, 30);
    EXPECT_TRUE(open.OutIsVideo());
    EXPECT_TRUE(given.framesGiven);
    EXPECT_TRUE(given.fpsGiven);
    EXPECT_EQ(given.frames, 5);
    EXPECT_DOUBLE_EQ(given.fps, 24);
}

TEST(RenderOptions, TheBarPhaseFollowsTheTempo)
{
    struct Case {
        double seconds, bpm;
        float phase;
    };
    // The phase is the part of a four-beat bar that has passed: seconds x bpm / 60 / 4, less the
    // whole bars. For 0.9375 s at 128 that is 2 beats, so 0.5. An hour and half a second at 120 is
    // 7201 beats, or 1800.25 bars, so 0.25.
    const Case cases[] = {
        {0, 120, 0},
        {0.5, 120, 0.25f},           // one beat of four
        {1.5, 120, 0.75f},
        {2, 120, 0},                 // a whole bar starts the next
        {2.5, 120, 0.25f},
        {1.875, 128, 0},             // four beats at 128
        {0.9375, 128, 0.5f},
        {1, 60, 0.25f},
        {2 - 1e-12, 120, 0},         // rounding up to 1 wraps to the next bar
        {3600 + 0.5, 120, 0.25f},    // an hour in, still exact enough
    };
    // The tolerance does not hide a missed wrap: a phase of 1 where 0 is expected is off by a
    // whole bar.
    for (const Case& c : cases)
        EXPECT_NEAR(BarPhase(c.seconds, c.bpm), c.phase, 1e-6) << c.seconds << " s at " << c.bpm;
}

TEST(RenderOptions, HelpNeedsNothingElse)
{
    RenderOptions o;
    std::string error;
    // Without --help, a command line that asks for no output is refused with "nothing to do".
    ASSERT_TRUE(ParseRenderOptions({"--help"}, o, error)) << error;
    EXPECT_TRUE(o.help);
    EXPECT_NE(RenderUsage("/built/VyxOrvane.so").find("/built/VyxOrvane.so"), std::string::npos);
}

TEST(RenderOptions, RefusesBadArgumentsWithOneLineReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // The size cases separate three refusals: text that is not WIDTHxHEIGHT, a side out of range,
    // and too many pixels in total. 16384x16384 has two permitted sides but about 268 million
    // pixels. A number with too many digits counts as bad text. A switch such as --bench takes no
    // value, so --bench=yes is reported whole as an unknown option.
    const Case cases[] = {
        {{"--out", "x.png", "--size", "0x0"}, "each side must be 1 to 16384"},
        {{"--out", "x.png", "--size", "abc"}, "expected WIDTHxHEIGHT"},
        {{"--out", "x.png", "--size", "-5x5"}, "expected WIDTHxHEIGHT"},
        {{"--out", "x.png", "--size", "640x"}, "expected WIDTHxHEIGHT"},
        {{"--out", "x.png", "--size", "640x 360"}, "expected WIDTHxHEIGHT"},
        {{"--out", "x.png", "--size", "20000x10"}, "each side must be 1 to 16384"},
        {{"--out", "x.png", "--size", "16384x16384"}, "million pixels"},
        {{"--out", "x.png", "--size", "99999999999999x1"}, "expected WIDTHxHEIGHT"},
        {{"--out", "x.png", "--frames", "0"}, "bad --frames '0'"},
        {{"--out", "x.png", "--frames", "2.5"}, "bad --frames"},
        {{"--out", "x.png", "--fps", "0"}, "bad --fps"},
        {{"--out", "x.png", "--fps", "nan"}, "bad --fps"},
        {{"--out", "x.png", "--bpm", "-120"}, "bad --bpm"},
        {{"--out", "x.png", "--set", "Gain"}, "expected NAME=VALUE"},
        {{"--out", "x.png", "--set", "=3"}, "expected NAME=VALUE"},
        {{"--out", "x.png", "--bogus"}, "unknown option '--bogus'"},
        {{"--out", "x.png", "--bench=yes"}, "unknown option '--bench=yes'"},
        {{"--out", "x.png", "stray"}, "unexpected argument 'stray'"},
        {{"--out"}, "--out needs a value"},
        {{"--out", ""}, "--out needs a non-empty value"},
        {{"--sheet", "sheet.jpg"}, "bad --sheet 'sheet.jpg': expected a .png file"},
        {{"--gif", "preview.mp4"}, "bad --gif 'preview.mp4': expected a .gif or .webp file"},
        {{"--gif", "preview"}, "bad --gif"},
        {{"--out", "x.GIF"}, "(a .gif or .webp goes to --gif)"},
        {{"--fps", "24"}, "nothing to do"},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(ParseRenderOptions(c.args, o, error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        // The reason must hold no line break, since the program prints it as a single line on
        // stderr.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}
