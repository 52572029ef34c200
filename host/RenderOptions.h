#pragma once
// The command line of vyx-render, parsed and checked before anything is
// loaded, so a typo costs no plugin start-up.

#include <string>
#include <utility>
#include <vector>

namespace vyx::host {

// Each side of the output: GL 4.1 guarantees textures of this size.
constexpr int kMaxImageSide = 16384;
// Several full-size RGBA copies of a frame are held at once; beyond this
// many pixels a render would exhaust memory rather than fail cleanly.
constexpr long long kMaxImagePixels = 8192LL * 8192LL;

struct RenderOptions {
    std::string pluginPath;
    std::string input = "subject";
    int width = 0;
    int height = 0; // 0: from the input picture, else 1280x720
    int frames = 0; // 0: 1 for a single .png output, else 60 (a clip: all its frames)
    double fps = 0;  // 0: a clip's own rate, else 30
    bool framesGiven = false; // set by the parser: the defaults above were overridden
    bool fpsGiven = false;
    double bpm = 120;
    std::vector<std::pair<std::string, std::string>> assignments; // --set NAME=VALUE or NAME=A..B, in order
    bool listParameters = false;
    std::string out;
    std::string sheet;
    std::string preview; // --gif: a small animated .gif or .webp
    bool bench = false;
    bool realtime = false; // hand frames over at the frame rate, as a live host does
    bool strict = true;
    bool help = false;
    bool version = false;

    bool OutIsFile() const;  // --out names one .png file rather than a folder
    bool OutIsVideo() const; // --out names a .mov, .webm or .mp4 clip
};

// Parses the arguments after the program name. On failure `error` is one
// line saying what is wrong with which argument.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

// "1280x720" -> 1280, 720, within the limits above.
bool ParseSize(const std::string& text, int& width, int& height, std::string& error);

std::string RenderUsage(const std::string& defaultPlugin);

// Where in its bar (0 up to 1) the music is `seconds` into the render at
// `bpm`, four beats a bar: what a host hands the effect as the bar phase.
float BarPhase(double seconds, double bpm);

} // namespace vyx::host
