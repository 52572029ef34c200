// What vyx-render asks of ffmpeg: the container a name asks for, argument
// lists in which a file name is only ever a file, and the probe's reading.

#include "host/Subprocess.h"
#include "host/VideoFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vyx::host;

namespace {

// The argument after the last `flag` (an output option comes after the
// input's of the same name), or "" when the flag is absent.
std::string After(const std::vector<std::string>& arguments, const std::string& flag)
{
    // The reverse search stops at the last match, and stepping a reverse iterator back by one
    // moves forward in the list. In {"-r", "25", "-i", "pipe:0", "-r", "30"}, asking for "-r"
    // gives "30". A flag that ends the list sits at rbegin() and has no value, so it also gives
    // "".
    const auto at = std::find(arguments.rbegin(), arguments.rend(), flag);
    return at == arguments.rend() || at == arguments.rbegin() ? "" : *(at - 1);
}

} // namespace

TEST(VideoFormat, TheExtensionChoosesTheContainer)
{
    struct Case {
        const char* path;
        VideoContainer container;
        bool alpha;
    };
    // The rows fix three rules: letter case is ignored, both slash and backslash end a folder
    // name, and a bare ".mov" counts as an extension, which std::filesystem::path::extension()
    // would not report. A name without a known video extension gives None.
    const Case cases[] = {
        {"out.mov", VideoContainer::Mov, true},
        {"OUT.MOV", VideoContainer::Mov, true},
        {"a/b.c/clip.webm", VideoContainer::WebM, true},
        {"clip.mp4", VideoContainer::Mp4, false},
        {"p.gif", VideoContainer::Gif, false},
        {"p.WebP", VideoContainer::WebP, false},
        {"frames", VideoContainer::None, false},
        {"x.png", VideoContainer::None, false},
        {"folder.mov/frames", VideoContainer::None, false}, // a folder's dot is not an extension
        {"C:\\shows\\v1.mov\\out", VideoContainer::None, false},
        {".mov", VideoContainer::Mov, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoContainerFor(c.path), c.container) << c.path;
        EXPECT_EQ(KeepsAlpha(VideoContainerFor(c.path)), c.alpha) << c.path;
    }
}

// A name that looks like an option, a protocol or a shell command is passed
// as one argument behind "file:", last, where ffmpeg expects its output.
TEST(VideoFormat, FileNamesAreOnlyEverFiles)
{
    // Each name would mean something else to ffmpeg or a shell if passed bare: an option, a pipe,
    // a URL, several commands, or a numbered image pattern. The last one checks that non-ASCII
    // bytes pass through unchanged.
    const std::string hostile[] = {"-y", "pipe:1", "http://example.invalid/x.mov", "a b; rm -rf ~ $(x) `y`.mov",
        "frame%03d.mov", "ünï cödé.webm"};
    const VideoContainer containers[] = {VideoContainer::Mov, VideoContainer::WebM, VideoContainer::Mp4,
        VideoContainer::Gif, VideoContainer::WebP};
    for (const std::string& name : hostile) {
        for (VideoContainer container : containers) {
            auto encode = EncoderArguments(container, name, 64, 36, 25);
            EXPECT_EQ(encode.back(), "file:" + name);
            // The name changes nothing else, so the muxer never comes from it.
            encode.back() = "file:plain";
            // Comparing whole lists after swapping the last argument catches a name that leaks
            // into an earlier option.
            EXPECT_EQ(encode, EncoderArguments(container, "plain", 64, 36, 25)) << name;
        }
        VideoInfo info;
        info.codec = "prores";
        const auto decode = DecoderArguments(name, info);
        EXPECT_EQ(After(decode, "-i"), "file:" + name);
        // The whitelist also covers files that the input itself refers to, such as playlist
        // entries, which the "file:" prefix alone does not restrict.
        EXPECT_EQ(After(decode, "-protocol_whitelist"), "file");
        const auto probe = ProbeArguments(name);
        EXPECT_EQ(probe.back(), "file:" + name);
        EXPECT_EQ(After(probe, "-protocol_whitelist"), "file");
    }
}

TEST(VideoFormat, EncodersKeepAlphaWhereTheContainerCan)
{
    struct Case {
        VideoContainer container;
        const char* codec;
        const char* pixelFormat;
    };
    // These are output settings. The raw frames on stdin have a -pix_fmt of their own earlier in
    // the list, which is why After() must take the last one.
    const Case cases[] = {
        {VideoContainer::Mov, "prores_ks", "yuva444p10le"},
        {VideoContainer::WebM, "libvpx-vp9", "yuva420p"},
        {VideoContainer::Mp4, "libx264", "yuv420p"},
        {VideoContainer::WebP, "libwebp_anim", "yuv420p"},
    };
    for (const Case& c : cases) {
        const auto arguments = EncoderArguments(c.container, "out", 320, 180, 30000.0 / 1001.0);
        EXPECT_EQ(After(arguments, "-c:v"), c.codec);
        EXPECT_EQ(After(arguments, "-pix_fmt"), c.pixelFormat);
        EXPECT_EQ(After(arguments, "-s"), "320x180");
        // 30000/1001 is 29.97002997..., so the rate must be printed with ten significant digits.
        // Rounding it to 29.97 would let a long clip drift from its source.
        EXPECT_EQ(After(arguments, "-r"), "29.97002997");
        EXPECT_EQ(After(arguments, "-i"), "pipe:0");
    }
}

TEST(VideoFormat, VpxAlphaIsDecodedByLibvpx)
{
    struct Case {
        const char* codec;
        bool alpha;
        const char* decoder; // "" for ffmpeg's choice
    };
    const Case cases[] = {
        {"vp9", true, "libvpx-vp9"},
        {"vp8", true, "libvpx"},
        {"vp9", false, ""},
        {"prores", true, ""},
    };
    for (const Case& c : cases) {
        VideoInfo info;
        info.codec = c.codec;
        info.alphaSideData = c.alpha;
        const auto arguments = DecoderArguments("in.webm", info);
        // An empty expected decoder means that the flag must be absent, because After() returns ""
        // when it finds nothing. VP9 without alpha therefore stays with ffmpeg's own decoder.
        EXPECT_EQ(After(arguments, "-c:v"), c.decoder) << c.codec;
        // A decoder is chosen before the input it applies to.
        if (*c.decoder) {
            // ffmpeg applies an option to the next file named after it. Behind -i, the same -c:v
            // would choose an output encoder instead.
            EXPECT_LT(std::find(arguments.begin(), arguments.end(), "-c:v"),
                std::find(arguments.begin(), arguments.end(), "-i"));
        }
        EXPECT_EQ(After(arguments, "-pix_fmt"), "rgba");
    }
    VideoInfo info;
    info.codec = "h264";
    info.width = 36;
    info.height = 64;
    EXPECT_EQ(After(DecoderArguments("in.mp4", info), "-s"), "36x64") << "frames come at the probed size";
}

TEST(VideoFormat, ReadsTheProbe)
{
    VideoInfo info;
    std::string error;
    // The lines end in CRLF as from a Windows ffprobe, so a parser that kept the carriage return
    // would read the codec as "vp9\r".
    ASSERT_TRUE(ParseProbe("codec_name=vp9\r\nwidth=64\r\nheight=36\r\nr_frame_rate=25/1\r\navg_frame_rate=0/0\r\n"
                           "nb_read_packets=12\r\nTAG:alpha_mode=1\r\n", info, error)) << error;
    EXPECT_EQ(info.codec, "vp9");
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 36);
    EXPECT_DOUBLE_EQ(info.fps, 25); // the nominal rate when the average is unknown
    EXPECT_EQ(info.frames, 12);
    EXPECT_TRUE(info.alphaSideData);

    // The same info object is used again, so the alpha flag set by the first probe must be cleared
    // by this one. The average rate, about 29.97, must win over the nominal 60.
    ASSERT_TRUE(ParseProbe("codec_name=h264\nwidth=8\nheight=8\nr_frame_rate=60/1\navg_frame_rate=30000/1001\n"
                           "nb_read_packets=3\n", info, error));
    EXPECT_NEAR(info.fps, 29.97, 0.001);
    EXPECT_FALSE(info.alphaSideData);

    // A clip filmed on its side is decoded upright: its frames come turned.
    const std::pair<const char*, bool> rotations[] = {{"rotation=-90", true}, {"rotation=90", true},
        {"rotation=270", true}, {"TAG:rotate=90", true}, {"rotation=180", false}, {"rotation=-180", false},
        {"rotation=0", false}, {"rotation=45", false}};
    // An odd number of quarter turns swaps the sides, so 64x36 becomes 36x64. A half turn or an
    // angle that is no quarter turn leaves the size as it was.
    for (const auto& [line, turned] : rotations) {
        ASSERT_TRUE(ParseProbe(std::string("codec_name=h264\nwidth=64\nheight=36\nnb_read_packets=2\n") + line + "\n",
            info, error)) << line;
        EXPECT_EQ(info.width, turned ? 36 : 64) << line;
        EXPECT_EQ(info.height, turned ? 64 : 36) << line;
    }

    struct Case {
        const char* text;
        const char* expected;
    };
    // A missing codec name is reported as no video stream, even when size and packets are present.
    // With a codec, a zero packet count or a width that is zero or not a number is reported as no
    // frames.
    const Case refusals[] = {
        {"", "no video stream"},
        {"width=64\nheight=36\nnb_read_packets=3\n", "no video stream"},
        {"codec_name=png\nwidth=64\nheight=36\nnb_read_packets=0\n", "no frames"},
        {"codec_name=png\nwidth=0\nheight=36\nnb_read_packets=4\n", "no frames"},
        {"codec_name=png\nwidth=N/A\nheight=36\nnb_read_packets=4\n", "no frames"},
    };
    for (const Case& c : refusals) {
        EXPECT_FALSE(ParseProbe(c.text, info, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(VideoFormat, FrameRatesAndLastLines)
{
    // Zero stands for an unknown rate. Zero denominators, negative rates and text that is not a
    // number all come to it, so no infinity or NaN gets out.
    const std::pair<const char*, double> rates[] = {
        {"30/1", 30}, {"30000/1001", 30000.0 / 1001.0}, {"25", 25}, {"0/0", 0}, {"1/0", 0}, {"-5/1", 0}, {"N/A", 0}, {"", 0}};
    for (const auto& [text, rate] : rates)
        EXPECT_DOUBLE_EQ(ParseFrameRate(text), rate) << text;

    // Blank lines at the end are skipped and the line found is trimmed on both sides, so "a\r\n  b
    // c \r\n" gives "b c" with its inner space kept.
    const std::pair<const char*, const char*> lines[] = {
        {"", ""}, {"one", "one"}, {"first\nsecond\n\n  ", "second"}, {"a\r\n  b c \r\n", "b c"}, {"\n\n", ""}};
    for (const auto& [text, last] : lines)
        EXPECT_EQ(LastLine(text), last) << text;
}
