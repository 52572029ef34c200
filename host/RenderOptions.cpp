/*
 * Turns an argument list into filled options or a one-line error, and also holds the bar-phase
 * arithmetic and the help text. One loop walks the arguments: a flag on the valued list goes to a
 * parser for its kind of value, and the rest must be a known switch. Defaults and the check that
 * there is something to do wait until after the loop, because flags may come in any order. The
 * first bad argument ends the parse, and whatever earlier arguments stored stays in the options.
 */
#include "host/RenderOptions.h"

#include "host/Image.h"
#include "host/VideoFormat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vyx::host {
namespace {

// Takes digits only, so a sign, a blank or a decimal point fails. On failure the value is left
// untouched.
bool ParseWhole(const std::string& text, long long& value)
{
    // all_of is true for an empty string, so emptiness needs its own test. The unsigned char
    // parameter matters because isdigit is undefined for negative values, which bytes of UTF-8
    // text can be.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    // Twelve digits fit a long long easily, so stoll cannot throw out of range. Leading zeros
    // count towards the twelve.
    if (text.size() > 12)
        return false;
    value = std::stoll(text);
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    // strtod would skip leading blanks on its own, so they are refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    // The whole text must be consumed: for "30fps" strtod stops at the "f" and the end test fails.
    // errno is cleared first because strtod sets it on a range error but never resets it, and
    // isfinite turns away "inf" and "nan", which strtod accepts.
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Zero is refused, which keeps it free to mean "not given" for the frame rate. The value may
// already be overwritten when this returns false, so callers must not go on to use it.
bool ParsePositive(const std::string& flag, const std::string& text, double limit, double& value, std::string& error)
{
    if (!ParseNumber(text, value) || value <= 0 || value > limit) {
        char bound[32];
        std::snprintf(bound, sizeof bound, "%g", limit);
        error = "bad " + flag + " '" + text + "': expected a number above 0 and at most " + bound;
        return false;
    }
    return true;
}

bool ParseFrames(const std::string& text, int& frames, std::string& error)
{
    // The range is checked on the long long, before the cast, so the int cannot overflow. Starting
    // at 1 leaves 0 to mean that no count was given.
    long long value = 0;
    if (!ParseWhole(text, value) || value < 1 || value > 1000000) {
        error = "bad --frames '" + text + "': expected a whole number from 1 to 1000000";
        return false;
    }
    frames = static_cast<int>(value);
    return true;
}

bool ParseAssignment(const std::string& text, RenderOptions& options, std::string& error)
{
    // Splits at the first equals sign, so the value may contain more of them but the name cannot.
    // "Render Scale=50%" gives "Render Scale" and "50%". An empty value passes, an empty name does
    // not.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "bad --set '" + text + "': expected NAME=VALUE";
        return false;
    }
    // Repeats are appended, not merged, so the order of the command line is kept. Names cannot be
    // checked yet, since no plugin is loaded at this point.
    options.assignments.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    return true;
}

// The caller decides whether the extension fits and passes the verdict in; the destination changes
// only when it does.
bool ParseFileKind(const std::string& flag, const std::string& value, bool accepted, const char* expected,
    std::string& destination, std::string& error)
{
    if (!accepted) {
        error = "bad " + flag + " '" + value + "': expected " + expected;
        return false;
    }
    destination = value;
    return true;
}

// Keep this list in step with ApplyValue: a flag listed only here would be accepted and its value
// dropped, and one handled only there would be reported as unknown.
bool NeedsValue(const std::string& flag)
{
    static const char* const kValued[] = {"--plugin", "--input", "--size", "--frames", "--fps", "--bpm", "--set", "--out", "--sheet", "--gif"};
    return std::find(std::begin(kValued), std::end(kValued), flag) != std::end(kValued);
}

bool ApplyValue(const std::string& flag, const std::string& value, RenderOptions& o, std::string& error)
{
    // An empty string in the options means the flag was not given, so "--out=" must fail instead
    // of looking like no output.
    if (value.empty()) {
        error = flag + " needs a non-empty value";
        return false;
    }
    // A repeated flag overwrites its earlier value, except for --set, which collects them.
    if (flag == "--plugin") o.pluginPath = value;
    else if (flag == "--input") o.input = value;
    else if (flag == "--size") return ParseSize(value, o.width, o.height, error);
    else if (flag == "--frames") return ParseFrames(value, o.frames, error);
    else if (flag == "--fps") return ParsePositive("--fps", value, 1000, o.fps, error);
    else if (flag == "--bpm") return ParsePositive("--bpm", value, 1000, o.bpm, error);
    else if (flag == "--set") return ParseAssignment(value, o, error);
    else if (flag == "--sheet") return ParseFileKind(flag, value, HasPngExtension(value), "a .png file", o.sheet, error);
    else if (flag == "--gif") {
        const bool preview = IsPreview(VideoContainerFor(value));
        return ParseFileKind(flag, value, preview, "a .gif or .webp file", o.preview, error);
    } else if (flag == "--out") {
        // Only preview containers are refused here, so a name with no known extension passes and
        // counts as a folder.
        const bool preview = IsPreview(VideoContainerFor(value));
        return ParseFileKind(flag, value, !preview, "a .png file, a folder, or a .mov, .webm or .mp4 clip (a .gif or .webp goes to --gif)", o.out, error);
    }
    return true;
}

// Returns false for a name it does not know, which the caller turns into the error message.
bool ApplySwitch(const std::string& flag, RenderOptions& o)
{
    if (flag == "--help" || flag == "-h") o.help = true;
    else if (flag == "--version") o.version = true;
    else if (flag == "--list-params") o.listParameters = true;
    else if (flag == "--bench") o.bench = true;
    else if (flag == "--realtime") o.realtime = true;
    else if (flag == "--no-strict") o.strict = false;
    else return false;
    return true;
}

} // namespace

bool RenderOptions::OutIsFile() const
{
    return HasPngExtension(out);
}

bool RenderOptions::OutIsVideo() const
{
    // The preview test keeps the answer right even for options that were filled in without the
    // parser.
    const VideoContainer container = VideoContainerFor(out);
    return container != VideoContainer::None && !IsPreview(container);
}

bool ParseSize(const std::string& text, int& width, int& height, std::string& error)
{
    // Cuts at the first x, so in "1280x720x2" the height text is "720x2" and fails as a number.
    // The npos test must come first, because npos + 1 wraps to 0.
    const std::size_t x = text.find_first_of("xX");
    long long w = 0;
    long long h = 0;
    if (x == std::string::npos || !ParseWhole(text.substr(0, x), w) || !ParseWhole(text.substr(x + 1), h)) {
        error = "bad size '" + text + "': expected WIDTHxHEIGHT, e.g. 1280x720";
        return false;
    }
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "bad size '" + text + "': each side must be 1 to " + std::to_string(kMaxImageSide) + " pixels";
        return false;
    }
    // Safe to multiply only after the side check: 16384 x 16384 is far within a long long. The
    // limit is 67108864 pixels, so 16384x4096 just passes and 16384x4097 does not.
    if (w * h > kMaxImagePixels) {
        error = "bad size '" + text + "': more than " + std::to_string(kMaxImagePixels / 1000000) + " million pixels";
        return false;
    }
    // Both sides are stored only once every check has passed, so a failure leaves the caller's
    // size as it was.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = flag.find('=');
        // Only the first equals sign separates flag from value, so "--set=Speed=2" becomes "--set"
        // with "Speed=2".
        if (flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
            hasValue = true;
        }
        if (NeedsValue(flag)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = flag + " needs a value (see --help)";
                    return false;
                }
                // Moving the index on here keeps the loop from reading the value as a flag.
                value = args[++i];
            }
            // A switch written with a value, such as "--bench=1", lands in the error branch too.
            if (!ApplyValue(flag, value, options, error))
                return false;
        } else if (hasValue || !ApplySwitch(flag, options)) {
            error = (flag.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + args[i] + "' (see --help)";
            return false;
        }
    }
    // Help and version need no output, so they leave before that check. The defaults below are
    // then not filled in: frames and fps may still be 0.
    if (options.help || options.version)
        return true;
    // Must run before the defaults are filled in; afterwards a typed 30 and a default 30 look the
    // same.
    options.framesGiven = options.frames > 0;
    options.fpsGiven = options.fps > 0;
    if (!options.fpsGiven)
        options.fps = 30;
    if (options.out.empty() && options.sheet.empty() && options.preview.empty() && !options.bench
        && !options.listParameters) {
        error = "nothing to do: give --out, --sheet, --gif, --bench or --list-params (see --help)";
        return false;
    }
    // One picture is wanted unless something shows several frames.
    const bool singlePicture = !options.bench && options.sheet.empty() && options.preview.empty()
        && (options.out.empty() || options.OutIsFile());
    // "--out a.png" alone gives 1 frame, while adding --sheet gives 60. With only --list-params
    // the output is empty, which also gives 1.
    if (options.frames == 0)
        options.frames = singlePicture ? 1 : 60;
    return true;
}

float BarPhase(double seconds, double bpm)
{
    // At 120 bpm, 3 seconds are 6 beats or 1.5 bars, so the phase is 0.5. The whole bars are
    // removed in double, before narrowing to float, so the phase stays precise late in a long
    // render.
    const double bars = seconds * bpm / 60.0 / 4.0;
    const float phase = static_cast<float>(bars - std::floor(bars));
    // Just below a whole bar, float rounding can reach 1: that is the next
    // bar's start.
    return phase < 1.0f ? phase : 0.0f;
}

std::string RenderUsage(const std::string& defaultPlugin)
{
    // The defaults and limits quoted below are plain text, so a change to one in the code must be
    // repeated here.
    return
        "usage: vyx-render [options]\n"
        "Renders an FFGL 2.x effect without a display: feeds it pictures or a clip, writes\n"
        "PNGs, a clip or a preview.\n"
        "\n"
        "  --plugin PATH        the effect library (default: " + (defaultPlugin.empty() ? std::string("none built") : defaultPlugin) + ")\n"
        "  --input SOURCE       subject (the built-in moving figure, default), subject-on-dark\n"
        "                       (the figure over an opaque dark background), a PNG file, a\n"
        "                       folder of PNGs (looped over the frames, in name order), or a\n"
        "                       video clip of any format ffmpeg reads (alpha is kept)\n"
        "  --size WxH           output size (default: the input's size, else 1280x720);\n"
        "                       pictures of another size are scaled to it\n"
        "  --frames N           frames to render (default: a clip's frame count; 1 for a single\n"
        "                       .png output; else 60). A shorter input is looped\n"
        "  --fps F              frame rate: frame n is at n/F seconds (default: a clip's rate,\n"
        "                       else 30)\n"
        "  --bpm B              tempo; the bar phase advances 4 beats a bar (default 120)\n"
        "  --set NAME=VALUE     set a parameter by name or display name before the first frame;\n"
        "                       an option takes a label or an index (--set \"Render Scale=50%\");\n"
        "                       repeatable\n"
        "  --set NAME=A..B      ramp a number parameter from A on the first frame to B on the\n"
        "                       last, linearly\n"
        "  --list-params        print every parameter (index, names, type, range, default,\n"
        "                       group, whether it starts hidden, options) and exit\n"
        "  --out FILE.png       write the last frame to FILE.png\n"
        "  --out FOLDER         write every frame as FOLDER/frame_0000.png, ...\n"
        "  --out FILE.mov       write a clip: .mov is ProRes 4444 and .webm VP9, both with alpha;\n"
        "                       .mp4 is H.264 without alpha, over black\n"
        "  --sheet FILE.png     write a contact sheet of up to 12 evenly spaced frames\n"
        "  --gif FILE           write a small animated preview, .gif or .webp, over black and\n"
        "                       at most 480 pixels wide\n"
        "  --bench              time each process call (wall clock, pipeline drained before and\n"
        "                       after) beside a plain full-screen copy at the same size\n"
        "  --realtime           hand the frames over at --fps in real time, as a live host does\n"
        "                       (for watching the effect's own performance log)\n"
        "  --no-strict          report GL state the plugin leaves changed as warnings, not errors\n"
        "  --version            print vyx-render's version and exit\n"
        "  --help               this text\n"
        "\n"
        "Input pictures are handed over premultiplied in a texture larger than the picture;\n"
        "output PNGs have straight alpha. Clips are read and written by ffmpeg, which must be\n"
        "on PATH. Exit status: 0 done, 1 failed, 2 bad command line.\n";
}

} // namespace vyx::host
