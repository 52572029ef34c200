/*
 * Runs ffprobe and ffmpeg as child processes and moves raw RGBA frames through their pipes. A clip
 * is read by passing the VideoInfo that ProbeVideo fills to VideoReader::Open, then calling Next
 * until it returns false. A clip is written with Open, one Write per frame and Finish; until
 * Finish renames it, the output exists only under the name in partial_. Rows are flipped and alpha
 * is converted on the way through, because the pipes carry straight colour with the top row first.
 */
#include "host/VideoFile.h"

#include "host/Paths.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace vyx::host {
namespace {

const char* const kFfmpeg = "ffmpeg";
const char* const kFfprobe = "ffprobe";

// Starts ffmpeg or ffprobe; a missing one is said in terms of what to do.
bool StartTool(Subprocess& child, const char* program, const std::vector<std::string>& arguments,
    SubprocessPipes pipes, std::string& error)
{
    bool notFound = false;
    if (child.Start(program, arguments, pipes, error, &notFound))
        return true;
    if (notFound)
        error = std::string(program) + " was not found: video needs ffmpeg installed and on PATH";
    return false;
}

// ffmpeg's last complaint, naming the file as the user named it rather
// than as ffmpeg was given it.
std::string Complaint(const Subprocess& child, const std::string& given, const std::string& shown,
    const std::string& otherwise)
{
    std::string line = LastLine(child.ErrorTail());
    const std::string named = FfmpegFileName(given);
    // Stepping past the inserted name keeps the search from matching inside it again. With given
    // "a.mov", "file:a.mov: Invalid data" becomes "a.mov: Invalid data".
    for (std::size_t at = 0; (at = line.find(named, at)) != std::string::npos; at += shown.size())
        line.replace(at, named.size(), shown);
    return line.empty() ? otherwise : line;
}

} // namespace

bool ProbeVideo(const std::string& path, VideoInfo& info, std::string& error)
{
    Subprocess probe;
    if (!StartTool(probe, kFfprobe, ProbeArguments(path), {false, true}, error))
        return false;
    std::string text;
    char buffer[512];
    // The pipe is emptied before Wait, since a child blocked on a full pipe would never exit.
    for (std::size_t n; (n = probe.Read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    const int code = probe.Wait();
    if (code != 0) {
        error = "input '" + path + "' cannot be decoded: "
            + Complaint(probe, path, path, "ffprobe stopped with code " + std::to_string(code));
        return false;
    }
    std::string why;
    if (!ParseProbe(text, info, why)) {
        error = "input '" + path + "' cannot be decoded: " + why;
        return false;
    }
    return true;
}

bool VideoReader::Open(const std::string& path, const VideoInfo& info, std::string& error)
{
    Close();
    path_ = path;
    info_ = info;
    return StartTool(decoder_, kFfmpeg, DecoderArguments(path, info), {false, true}, error);
}

bool VideoReader::Next(Image& frame, std::string& error)
{
    error.clear();
    // With no decoder running the answer is the same as at the end of a clip: false with an empty
    // error.
    if (!decoder_.Running())
        return false;
    if (frame.width != info_.width || frame.height != info_.height)
        frame = Image(info_.width, info_.height);
    // Raw video has no frame markers, so the byte count alone separates frames: 1920x1080 takes
    // 8294400 bytes. A shorter count is taken as the end of the stream.
    const std::size_t got = decoder_.Read(frame.rgba.data(), frame.rgba.size());
    if (got == frame.rgba.size()) {
        FlipRows(frame);
        Premultiply(frame);
        return true;
    }
    // The end of the stream: a clean end, or ffmpeg giving up.
    const int code = decoder_.Wait();
    // Leftover bytes mean the stream broke off inside a frame, which is a failure even when ffmpeg
    // exits with 0.
    if (code != 0 || got != 0)
        error = "input '" + path_ + "' cannot be decoded: "
            + Complaint(decoder_, path_, path_, "ffmpeg stopped with code " + std::to_string(code));
    return false;
}

void VideoReader::Close()
{
    if (decoder_.Running())
        decoder_.Kill();
}

VideoWriter::~VideoWriter()
{
    Abandon();
}

bool VideoWriter::Open(const std::string& path, VideoContainer container, int width, int height, double fps,
    std::string& error)
{
    // Reopening a writer drops its unfinished clip first, while partial_ still names the file to
    // remove.
    Abandon();
    namespace fs = std::filesystem;
    const fs::path target = PathFromUtf8(path);
    std::error_code code;
    // A bare name such as "out.mov" has an empty parent path, which is_directory would reject, so
    // it is checked as ".".
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, code)) {
        error = "cannot write '" + path + "': its folder does not exist";
        return false;
    }
    if (fs::is_directory(target, code)) {
        error = "cannot write '" + path + "': it is a folder";
        return false;
    }
    path_ = path;
    container_ = container;
    // Hidden, beside the target so the final rename stays on one file
    // system, and with a random tag so two renders never share it.
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(std::random_device()()));
    // "out.mov" becomes something like ".out.mov.partial-0012ab3f". That ending tells ffmpeg
    // nothing about the format, so the encoder arguments have to name it with -f.
    partial_ = Utf8FromPath(folder / PathFromUtf8("." + Utf8FromPath(target.filename()) + ".partial-" + tag));
    if (!StartTool(encoder_, kFfmpeg, EncoderArguments(container, partial_, width, height, fps), {true, false},
            error)) {
        partial_.clear();
        return false;
    }
    // Holds the size ffmpeg was told; Write checks frames against it and reuses its buffer.
    straight_ = Image(width, height);
    return true;
}

std::string VideoWriter::Failure(const std::string& what) const
{
    return "cannot write '" + path_ + "': " + Complaint(encoder_, partial_, path_, what);
}

bool VideoWriter::Write(const Image& frame, std::string& error)
{
    // A frame of another size would shift the byte position of all the frames after it, as ffmpeg
    // cuts the pipe by size alone.
    if (!encoder_.Running() || frame.width != straight_.width || frame.height != straight_.height) {
        error = "cannot write '" + path_ + "': the encoder is not ready for this frame";
        return false;
    }
    // The conversion works on a copy, so the caller's frame stays as it was.
    straight_.rgba = frame.rgba;
    if (KeepsAlpha(container_)) {
        Unpremultiply(straight_);
    } else {
        // Premultiplied colour is the picture over black already.
        for (std::size_t i = 3; i < straight_.rgba.size(); i += 4)
            straight_.rgba[i] = 255;
    }
    FlipRows(straight_);
    if (encoder_.Write(straight_.rgba.data(), straight_.rgba.size()))
        return true;
    // Wait lets ffmpeg finish its last message before it is quoted. Failure must come before
    // Abandon, which clears the partial_ name that Failure replaces with the target's.
    encoder_.Wait();
    error = Failure("ffmpeg stopped reading frames");
    Abandon();
    return false;
}

bool VideoWriter::Finish(std::string& error)
{
    if (!encoder_.Running()) {
        error = "cannot write '" + path_ + "': the encoder is not running";
        return false;
    }
    // Closing the pipe is how ffmpeg learns that the frames are over; waiting first would leave
    // both sides waiting for each other.
    encoder_.CloseInput();
    const int code = encoder_.Wait();
    if (code != 0) {
        error = Failure("ffmpeg stopped with code " + std::to_string(code));
        Abandon();
        return false;
    }
    std::error_code failed;
    // The rename replaces an earlier clip of the same name, which has been left untouched until
    // this point.
    std::filesystem::rename(PathFromUtf8(partial_), PathFromUtf8(path_), failed);
    if (failed) {
        error = "cannot write '" + path_ + "': " + failed.message();
        Abandon();
        return false;
    }
    partial_.clear();
    return true;
}

// Can be called at any time and more than once: an empty partial_ means there is no file to
// remove. ffmpeg is killed before the removal so that it cannot go on writing, or hold the file
// open on Windows.
void VideoWriter::Abandon()
{
    if (encoder_.Running())
        encoder_.Kill();
    if (!partial_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(PathFromUtf8(partial_), ignored);
        partial_.clear();
    }
}

} // namespace vyx::host
