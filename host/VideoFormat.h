#pragma once
// What vyx-render tells ffmpeg: which container and encoder a file name
// asks for, and the exact argument lists of the probe, the decoder and the
// encoder. Pure functions, so the lists can be checked without ffmpeg.
//
// Every file name reaches ffmpeg behind the "file:" protocol prefix, so a
// name that looks like a URL, a device or an option ("-y", "pipe:1",
// "http://…") is only ever a file, and inputs may open nothing but files
// (a playlist inside a clip cannot make ffmpeg fetch anything).

#include <string>
#include <vector>

namespace vyx::host {

enum class VideoContainer {
    None, // not a video file name
    Mov,  // ProRes 4444 with alpha
    WebM, // VP9 with alpha
    Mp4,  // H.264, composited over black: no alpha
    // Previews are for looking at: over black they look the same in every
    // viewer and are a quarter of the size an alpha channel costs.
    Gif,  // a preview, composited over black
    WebP, // a preview, composited over black
};

// By the file name's extension, in any letter case.
VideoContainer VideoContainerFor(const std::string& path);
bool KeepsAlpha(VideoContainer container);
bool IsPreview(VideoContainer container); // gif and webp: made small

// The longest side of a preview: enough to judge the look, small to share.
constexpr int kPreviewWidth = 480;

struct VideoInfo {
    int width = 0;
    int height = 0;
    double fps = 0;   // 0 when the clip does not say
    int frames = 0;   // packets counted in the video stream
    std::string codec;
    bool alphaSideData = false; // VP8/VP9 keeps alpha beside the picture
};

std::string FfmpegFileName(const std::string& path);

std::vector<std::string> ProbeArguments(const std::string& path);
// Reads ffprobe's "key=value" lines; false with `error` when the clip has
// no usable video stream.
bool ParseProbe(const std::string& text, VideoInfo& info, std::string& error);

// Decodes the first video stream to straight RGBA, top row first, one
// frame per coded frame (no frames dropped or repeated), on stdout.
std::vector<std::string> DecoderArguments(const std::string& path, const VideoInfo& info);

// Encodes straight RGBA frames (top row first) of this size and rate from
// stdin into `path` as `container`.
std::vector<std::string> EncoderArguments(VideoContainer container, const std::string& path, int width, int height,
    double fps);

// "30000/1001" -> 29.97; 0 for anything that is not a positive rate.
double ParseFrameRate(const std::string& text);

} // namespace vyx::host
