/*
 * Builds the ffmpeg and ffprobe argument lists and turns ffprobe's answer into a VideoInfo.
 * ProbeArguments and ParseProbe are a pair: the parser looks for the keys that the arguments
 * request. The resulting size, codec and alpha flag then shape DecoderArguments. For output, the
 * file name's extension picks a container, which selects the codec options placed between the raw
 * input and the output name. Nothing is run here and no state is kept between calls.
 */
#include "host/VideoFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace vyx::host {
namespace {

// Gives the extension with its dot, or "" when the last dot belongs to a folder, as in
// "clips.old/take1".
std::string LowerExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return "";
    std::string extension = path.substr(dot);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Ten significant digits keep fractional rates close: 30000/1001 becomes "29.97002997", while 25
// stays "25".
std::string FormatRate(double fps)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", fps);
    return text;
}

// Accepts a whole number from 0 to 1000000000 and otherwise leaves value untouched. The upper
// limit fits an int and also rejects the LONG_MAX that strtol returns on overflow.
bool ParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || parsed < 0 || parsed > 1000000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// The encoder settings of each container: quality high enough that the
// output is a faithful copy, speed reasonable on a laptop.
std::vector<std::string> CodecArguments(VideoContainer container)
{
    // Each video case names its muxer with -f, because the writer's temporary file name has no
    // usable extension.
    switch (container) {
    case VideoContainer::Mov:
        return {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-alpha_bits", "16",
            "-vendor", "apl0", "-f", "mov"};
    // libvpx treats -crf as constant quality only when the bitrate is given as 0.
    case VideoContainer::WebM:
        return {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-crf", "24", "-b:v", "0", "-deadline", "good",
            "-cpu-used", "4", "-row-mt", "1", "-f", "webm"};
    case VideoContainer::Mp4:
        // 4:2:0 needs even sides: an odd one gets a black border pixel.
        return {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18",
            "-preset", "medium", "-movflags", "+faststart", "-f", "mp4"};
    // The stream is split because palettegen must see the whole clip while paletteuse still needs
    // the frames. The scale only shrinks: 1920x1080 becomes 480x270 and a 320 wide clip stays 320
    // wide. The inner quotes keep the comma in min() from ending the filter.
    case VideoContainer::Gif:
        // One palette for the whole clip, built from the clip itself.
        return {"-filter_complex",
            "scale='min(" + std::to_string(kPreviewWidth) + ",iw)':-2:flags=lanczos,split[a][b];"
            "[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=3",
            "-loop", "0", "-f", "gif"};
    case VideoContainer::WebP:
        return {"-vf", "scale='min(" + std::to_string(kPreviewWidth) + ",iw)':-2:flags=lanczos", "-c:v",
            "libwebp_anim", "-pix_fmt", "yuv420p", "-quality", "75", "-loop", "0", "-f", "webp"};
    case VideoContainer::None:
        break;
    }
    return {};
}

} // namespace

VideoContainer VideoContainerFor(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".mov") return VideoContainer::Mov;
    if (extension == ".webm") return VideoContainer::WebM;
    if (extension == ".mp4") return VideoContainer::Mp4;
    if (extension == ".gif") return VideoContainer::Gif;
    if (extension == ".webp") return VideoContainer::WebP;
    return VideoContainer::None;
}

bool KeepsAlpha(VideoContainer container)
{
    // Has to agree with the yuva pixel formats in CodecArguments: VideoWriter uses this answer to
    // choose between straight alpha and an opaque picture over black.
    return container == VideoContainer::Mov || container == VideoContainer::WebM;
}

bool IsPreview(VideoContainer container)
{
    return container == VideoContainer::Gif || container == VideoContainer::WebP;
}

// VideoWriter and VideoReader errors are cleaned by searching for this exact text, so a change
// here carries over to them.
std::string FfmpegFileName(const std::string& path)
{
    return "file:" + path;
}

std::vector<std::string> ProbeArguments(const std::string& path)
{
    // Counting packets reads through the file without decoding it, so it gives a count even where
    // the header holds none. Without wrappers the output is plain key=value lines, with tags
    // prefixed by "TAG:".
    return {"-v", "error", "-protocol_whitelist", "file", "-select_streams", "v:0", "-count_packets",
        "-show_entries", "stream=codec_name,width,height,avg_frame_rate,r_frame_rate,nb_read_packets:stream_tags=alpha_mode,rotate"
        ":stream_side_data=rotation",
        "-of", "default=noprint_wrappers=1", FfmpegFileName(path)};
}

double ParseFrameRate(const std::string& text)
{
    const std::size_t slash = text.find('/');
    char* end = nullptr;
    const double numerator = std::strtod(text.c_str(), &end);
    double denominator = 1;
    if (slash != std::string::npos)
        denominator = std::strtod(text.c_str() + slash + 1, nullptr);
    // ffprobe writes "0/0" for an unknown rate, which gives 0 here; "25" without a slash is
    // divided by 1.
    const double rate = denominator != 0 ? numerator / denominator : 0;
    return std::isfinite(rate) && rate > 0 ? rate : 0;
}

bool ParseProbe(const std::string& text, VideoInfo& info, std::string& error)
{
    // Starting from defaults means a missing or unreadable number stays 0 and is caught by the
    // checks at the end.
    info = VideoInfo();
    double average = 0;
    double nominal = 0;
    // Degrees, possibly negative. With -90 a 1920x1080 clip is reported as 1080x1920; with 180 the
    // sides stay as they are.
    int rotation = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline strips just the newline, so a Windows line ending would leave '\r' in the value
        // and make ParseInt reject it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "codec_name") info.codec = value;
        else if (key == "width") ParseInt(value, info.width);
        else if (key == "height") ParseInt(value, info.height);
        else if (key == "avg_frame_rate") average = ParseFrameRate(value);
        else if (key == "r_frame_rate") nominal = ParseFrameRate(value);
        else if (key == "nb_read_packets") ParseInt(value, info.frames);
        else if (key == "TAG:alpha_mode") info.alphaSideData = value == "1";
        else if (key == "rotation" || key == "TAG:rotate") rotation = std::atoi(value.c_str());
    }
    // ffmpeg turns a clip filmed on its side upright as it decodes, so its
    // frames arrive with width and height swapped.
    if (rotation % 180 != 0 && std::abs(rotation) % 90 == 0)
        std::swap(info.width, info.height);
    // The average rate comes first, as it reflects the clip's real duration; the nominal one fills
    // in when the average is unknown. Both may be 0, which is not an error.
    info.fps = average > 0 ? average : nominal;
    if (info.codec.empty()) {
        error = "it holds no video stream";
        return false;
    }
    if (info.width <= 0 || info.height <= 0 || info.frames <= 0) {
        error = "its video stream has no frames";
        return false;
    }
    return true;
}

std::vector<std::string> DecoderArguments(const std::string& path, const VideoInfo& info)
{
    // ffmpeg applies options to the next file named, so the protocol limit and the decoder choice
    // must stand before -i. After it, -c:v would select an encoder instead.
    std::vector<std::string> arguments = {"-hide_banner", "-nostdin", "-v", "error", "-protocol_whitelist", "file"};
    // ffmpeg's own VP8/VP9 decoders drop the alpha stored beside the
    // picture; libvpx's keep it.
    if (info.alphaSideData && info.codec == "vp9")
        arguments.insert(arguments.end(), {"-c:v", "libvpx-vp9"});
    if (info.alphaSideData && info.codec == "vp8")
        arguments.insert(arguments.end(), {"-c:v", "libvpx"});
    // Every frame at the probed size, even where a stream changes size on
    // the way: the reader cuts the pipe into frames by that size.
    arguments.insert(arguments.end(), {"-i", FfmpegFileName(path), "-map", "0:v:0", "-an", "-sn", "-dn",
        "-fps_mode", "passthrough", "-s", std::to_string(info.width) + "x" + std::to_string(info.height), "-f",
        "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    return arguments;
}

std::vector<std::string> EncoderArguments(VideoContainer container, const std::string& path, int width, int height,
    double fps)
{
    // Raw video has no header, so pixel format, size and rate are given before -i to describe the
    // input. -nostdin turns off ffmpeg's keyboard commands but does not stop it reading frames
    // from pipe:0.
    std::vector<std::string> arguments = {"-hide_banner", "-nostdin", "-v", "error", "-y", "-f", "rawvideo",
        "-pix_fmt", "rgba", "-s", std::to_string(width) + "x" + std::to_string(height), "-r", FormatRate(fps), "-i",
        "pipe:0"};
    // Codec options follow the input and precede the file name, which makes them apply to the
    // output.
    const std::vector<std::string> codec = CodecArguments(container);
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    arguments.push_back(FfmpegFileName(path));
    return arguments;
}

} // namespace vyx::host
