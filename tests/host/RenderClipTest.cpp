// vyx-render with clips, against the fake effect passing its input through:
// a clip with alpha goes out and comes back with its size, length, rate and
// alpha; ramps reach both ends; every failure is one line and leaves no
// file behind.

#include "host/Image.h"
#include "host/VideoFile.h"

#include "RenderRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace vyx::host;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;
constexpr int kFrames = 6;

// Straight-alpha frames whose alpha ramps across the picture and whose
// colour changes per frame, so a lost, repeated or reordered frame and a
// lost alpha all show.
Image SourceFrame(int index)
{
    Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(40 * index);
            p[1] = 200;
            p[2] = static_cast<std::uint8_t>(255 - 40 * index);
            p[3] = static_cast<std::uint8_t>(x < 8 ? 0 : std::min(255, 40 + 4 * (x - 8)));
        }
    }
    return image;
}

void WriteSourceFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "src_%02d.png", i);
        // WritePng takes a host picture: premultiplied, bottom row first.
        Image picture = SourceFrame(i);
        FlipRows(picture);
        Premultiply(picture);
        std::string error;
        ASSERT_TRUE(WritePng((folder / name).string(), picture, error)) << error;
    }
}

// Where a render into `folder` puts frame `index`.
std::filesystem::path FrameFile(const std::filesystem::path& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", index);
    return folder / name;
}

Image ReadFrame(const std::filesystem::path& path)
{
    Image image;
    std::string error;
    EXPECT_TRUE(ReadPng(path.string(), image, error)) << error;
    Unpremultiply(image);
    FlipRows(image); // top row first, like SourceFrame
    return image;
}

// The files in a folder, for "nothing was left behind".
std::vector<std::string> Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteExecutable(const std::filesystem::path& path, const std::string& text)
{
    WriteTextFile(path, text);
    chmod(path.c_str(), 0755);
}

} // namespace

// The clip goes out with --fps 25 and comes back without --fps or --frames:
// its own length and rate are taken, and every frame keeps its alpha.
TEST(RenderClip, AClipWithAlphaSurvivesTheRoundTrip)
{
    const auto folder = FreshTestFolder();
    WriteSourceFolder(folder / "src");
    struct Case {
        const char* name;
        int alphaTolerance;  // ProRes keeps alpha exactly; VP9 codes it lossily
        int colourTolerance; // both code colour lossily
    };
    const Case cases[] = {{"clip.mov", 1, 6}, {"clip.webm", 10, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = folder / c.name;
        RunResult r = RunRender({"--input", (folder / "src").string(), "--frames", std::to_string(kFrames), "--fps",
            "25", "--set", "Mode=Pass Through", "--out", clip.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;

        const auto back = folder / (std::string(c.name) + "_back");
        const auto again = folder / (std::string("again_") + c.name);
        r = RunRender({"--input", clip.string(), "--set", "Mode=Pass Through", "--out", back.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = RunRender({"--input", clip.string(), "--set", "Mode=Pass Through", "--out", again.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;

        VideoInfo info;
        std::string error;
        ASSERT_TRUE(ProbeVideo(again.string(), info, error)) << error;
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        EXPECT_EQ(info.frames, kFrames);
        EXPECT_DOUBLE_EQ(info.fps, 25);

        EXPECT_EQ(Listing(back).size(), static_cast<std::size_t>(kFrames));
        for (int i = 0; i < kFrames; ++i) {
            const Image frame = ReadFrame(FrameFile(back, i));
            ASSERT_EQ(frame.width, kWidth);
            ASSERT_EQ(frame.height, kHeight);
            const Image source = SourceFrame(i);
            int alphaError = 0;
            int colourError = 0;
            for (int y = 2; y < kHeight - 2; ++y) {
                for (int x = 2; x < kWidth - 2; ++x) {
                    const std::uint8_t* got = frame.Pixel(x, y);
                    const std::uint8_t* want = source.Pixel(x, y);
                    alphaError = std::max(alphaError, std::abs(got[3] - want[3]));
                    for (int k = 0; k < 3 && want[3] > 128; ++k)
                        colourError = std::max(colourError, std::abs(got[k] - want[k]));
                }
            }
            EXPECT_LE(alphaError, c.alphaTolerance) << "frame " << i;
            EXPECT_LE(colourError, c.colourTolerance) << "frame " << i;
        }
    }
}

// More frames than the clip holds: it loops, like a folder of pictures.
TEST(RenderClip, ALongerRenderLoopsTheClip)
{
    const auto folder = FreshTestFolder();
    WriteSourceFolder(folder / "src");
    const auto clip = folder / "clip.mov";
    RunResult r = RunRender({"--input", (folder / "src").string(), "--frames", std::to_string(kFrames), "--set",
        "Mode=Pass Through", "--out", clip.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunRender({"--input", clip.string(), "--frames", std::to_string(kFrames + 2), "--set", "Mode=Pass Through",
        "--out", (folder / "back").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Image looped = ReadFrame(FrameFile(folder / "back", 7));
    EXPECT_NEAR(looped.Pixel(40, 10)[0], SourceFrame(1).Pixel(40, 10)[0], 6);
}

// Phones store a portrait clip as landscape frames with a display matrix;
// ffmpeg turns them upright, so the clip is as tall as it is shown.
TEST(RenderClip, AClipFilmedOnItsSideComesUpright)
{
    const auto folder = FreshTestFolder();
    const auto clip = folder / "side.mp4";
    RunResult r = RunRender({"--size", "64x36", "--frames", "2", "--out", clip.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The track header's matrix, turned by 90 degrees: 0 1 0 / -1 0 0 / 0 0 1
    // in 16.16 fixed point (the last 2.30), 48 bytes into a version 0 box.
    std::string bytes = ReadFile(clip);
    const std::size_t box = bytes.find("tkhd");
    ASSERT_NE(box, std::string::npos);
    ASSERT_EQ(bytes[box + 4], 0) << "a version 0 track header";
    const std::uint32_t matrix[9] = {0, 0x10000, 0, 0xFFFF0000u, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[box - 4 + 48 + 4 * i + b] = static_cast<char>(matrix[i] >> (24 - 8 * b));
    WriteTextFile(clip, bytes);

    r = RunRender({"--input", clip.string(), "--set", "Mode=Pass Through", "--out", (folder / "upright.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Image upright;
    std::string error;
    ASSERT_TRUE(ReadPng((folder / "upright.png").string(), upright, error)) << error;
    EXPECT_EQ(upright.width, 36);
    EXPECT_EQ(upright.height, 64);
}

TEST(RenderClip, ARampReachesBothEnds)
{
    const auto folder = FreshTestFolder();
    const RunResult r = RunRender({"--size", "16x8", "--frames", "5", "--set", "Fill Red=0..1", "--set",
        "Gain=2..0", "--set", "Fill Green=1", "--out", (folder / "frames").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The fake effect draws (red, green, blue) x gain: red x gain is 0,
    // 0.375, 0.5, 0.375, 0 and green x gain 2, 1.5, 1, 0.5, 0, clamped.
    const int red[] = {0, 96, 128, 96, 0};
    const int green[] = {255, 255, 255, 128, 0};
    for (int i = 0; i < 5; ++i) {
        Image frame;
        std::string error;
        ASSERT_TRUE(ReadPng(FrameFile(folder / "frames", i).string(), frame, error)) << error;
        EXPECT_NEAR(frame.Pixel(4, 4)[0], red[i], 1) << "frame " << i;
        EXPECT_NEAR(frame.Pixel(4, 4)[1], green[i], 1) << "frame " << i;
    }
}

TEST(RenderClip, PreviewsAreSmallAndAnimated)
{
    const auto folder = FreshTestFolder();
    const RunResult r = RunRender({"--size", "960x540", "--frames", "4", "--gif", (folder / "p.gif").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(ProbeVideo((folder / "p.gif").string(), info, error)) << error;
    EXPECT_EQ(info.width, 480);
    EXPECT_EQ(info.height, 270);
    EXPECT_EQ(info.frames, 4);

    const RunResult webp = RunRender({"--size", "96x54", "--frames", "3", "--set", "Fill Red=0..1", "--gif",
        (folder / "p.webp").string()});
    ASSERT_EQ(webp.exitCode, 0) << webp.err;
    const std::string bytes = ReadFile(folder / "p.webp");
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WEBP");
    EXPECT_NE(bytes.find("ANIM"), std::string::npos) << "an animated WebP";
}

// Each failure: one line, a non-zero exit, no output file and no partial
// file, and a clip that was already there is left as it was.
TEST(RenderClip, FailuresLeaveNothingBehind)
{
    const auto folder = FreshTestFolder();
    const auto work = folder / "work";
    std::filesystem::create_directories(work);
    WriteTextFile(work / "kept.mov", "an earlier clip");
    WriteTextFile(folder / "garbage.mov", std::string(3000, '\x5a'));
    std::filesystem::create_directories(folder / "nothing");
    // An ffmpeg that starts writing, takes a little input and breaks down.
    std::filesystem::create_directories(folder / "broken");
    WriteExecutable(folder / "broken" / "ffmpeg",
        "#!/bin/sh\nfor last; do :; done\nprintf 'half a clip' > \"${last#file:}\"\n"
        "head -c 5000 > /dev/null\necho 'first complaint' >&2\necho 'the encoder broke' >&2\nexit 1\n");
    const std::string noFfmpeg = "PATH=" + (folder / "nothing").string();
    const std::string brokenFfmpeg = "PATH=" + (folder / "broken").string() + ":/usr/bin:/bin";
    const std::string kept = (work / "kept.mov").string();

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--out", kept}, {noFfmpeg}, "ffmpeg was not found"},
        {{"--input", (folder / "garbage.mov").string(), "--out", kept}, {noFfmpeg}, "ffprobe was not found"},
        {{"--input", (folder / "garbage.mov").string(), "--out", kept}, {}, "input '" + (folder / "garbage.mov").string() + "' cannot be decoded: "},
        {{"--frames", "40", "--out", kept}, {brokenFfmpeg}, "cannot write '" + kept + "': the encoder broke"},
        {{"--frames", "3", "--set", "Mode=Fail", "--out", kept}, {}, "frame 0: the plugin reported failure"},
        {{"--frames", "3", "--set", "Mode=Fail", "--gif", (work / "p.gif").string()}, {}, "frame 0: the plugin reported failure"},
        {{"--out", (folder / "missing" / "x.mov").string()}, {}, "its folder does not exist"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "64x36"});
        const RunResult r = RunRender(args, c.environment);
        EXPECT_EQ(r.exitCode, 1) << c.expected << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("vyx-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << "expected: " << c.expected << "\nstderr: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Listing(work), std::vector<std::string>{"kept.mov"}) << c.expected;
        EXPECT_EQ(ReadFile(work / "kept.mov"), "an earlier clip") << c.expected;
    }
}
