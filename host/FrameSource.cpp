/*
 * Serves input pictures by frame index from one of three kinds of source chosen in Open, which
 * must succeed before Frame is called. The test subject is rendered on demand, PNG files are read
 * through a cache of one picture, and clips are decoded forwards by a reader that is reopened to
 * go back. Indices past the end of files or clips wrap round, and pictures of another size are
 * resampled to the one asked for.
 */
#include "host/FrameSource.h"

#include "host/Paths.h"
#include "host/TestSubject.h"

#include <filesystem>

namespace vyx::host {

bool FrameSource::Open(const std::string& source, std::string& error)
{
    // Resetting the cache index as well as the list matters: otherwise file 0 of a new source
    // could match the picture cached from the old one.
    files_.clear();
    cachedFile_ = -1;
    reader_.Close();
    // These two words are matched before the file system is looked at, so a file of the same name
    // needs a path such as ./subject.
    if (source == "subject" || source == "subject-on-dark") {
        kind_ = source == "subject" ? Kind::Subject : Kind::SubjectOnDark;
        return true;
    }
    std::error_code code;
    if (!std::filesystem::exists(PathFromUtf8(source), code)) {
        error = "input '" + source + "' does not exist (give a PNG file, a folder of PNGs, a video clip, subject or subject-on-dark)";
        return false;
    }
    kind_ = Kind::Files;
    if (std::filesystem::is_directory(PathFromUtf8(source), code)) {
        if (!ListPngFiles(source, files_, error))
            return false;
    } else if (HasPngExtension(source)) {
        files_.push_back(source);
    } else {
        // Anything else is a clip for ffmpeg; a still image it reads is a
        // clip of one frame.
        kind_ = Kind::Clip;
        clipPath_ = source;
        return ProbeVideo(source, clip_, error) && RestartClip(error);
    }
    // The first picture is kept at its own size, both for NaturalSize and so that Frame need not
    // read file 0 again.
    return ReadPng(files_.front(), first_, error);
}

bool FrameSource::NaturalSize(int& width, int& height) const
{
    if (kind_ == Kind::Clip) {
        width = clip_.width;
        height = clip_.height;
        return true;
    }
    if (kind_ != Kind::Files)
        return false;
    width = first_.width;
    height = first_.height;
    return true;
}

bool FrameSource::NaturalTiming(double& fps, int& frames) const
{
    if (kind_ != Kind::Clip)
        return false;
    fps = clip_.fps;
    frames = clip_.frames;
    return true;
}

bool FrameSource::RestartClip(std::string& error)
{
    // The counter and the reader must restart together, because nextClipFrame_ is the index of the
    // picture the reader delivers next.
    nextClipFrame_ = 0;
    return reader_.Open(clipPath_, clip_, error);
}

bool FrameSource::ClipFrame(int index, Image& picture, std::string& error)
{
    // A 50-frame clip asked for index 120 gives frame 20. If the reader has already delivered that
    // frame, decoding begins again from the start.
    const int wanted = index % clip_.frames;
    if (wanted < nextClipFrame_ && !RestartClip(error))
        return false;
    while (nextClipFrame_ <= wanted) {
        // A false return with an empty `error` means the stream ended; with text in it, decoding
        // failed.
        if (!reader_.Next(decoded_, error)) {
            if (!error.empty())
                return false;
            // The stream held fewer frames than its packets promised: the
            // clip is as long as what was decoded, and loops from there.
            if (nextClipFrame_ == 0) {
                error = "input '" + clipPath_ + "' holds no frame ffmpeg can decode";
                return false;
            }
            // If 100 frames were promised but 97 decoded, index 98 now wraps to frame 1, and the
            // repeated call restarts the clip to reach it. NaturalTiming reports the shorter count
            // from then on.
            clip_.frames = nextClipFrame_;
            return ClipFrame(index, picture, error);
        }
        ++nextClipFrame_;
    }
    picture = decoded_;
    return true;
}

bool FrameSource::Frame(int index, int width, int height, double fps, Image& picture, std::string& error)
{
    if (kind_ == Kind::Subject || kind_ == Kind::SubjectOnDark) {
        TestSubjectOptions options;
        options.opaqueBackground = kind_ == Kind::SubjectOnDark;
        picture = RenderTestSubject(index, width, height, fps, options);
        return true;
    }
    if (kind_ == Kind::Clip) {
        if (!ClipFrame(index, picture, error))
            return false;
        if (picture.width != width || picture.height != height)
            picture = Resample(picture, width, height);
        return true;
    }
    const int file = index % static_cast<int>(files_.size());
    // The cache is keyed by size as well as file, so a changed output size resamples again from
    // the full picture.
    if (file != cachedFile_ || cached_.width != width || cached_.height != height) {
        Image read;
        if (file == 0)
            read = first_;
        else if (!ReadPng(files_[static_cast<std::size_t>(file)], read, error))
            return false;
        // cached_ and cachedFile_ change just after a successful read, so a failed one leaves the
        // earlier picture and its index matching.
        cached_ = (read.width == width && read.height == height) ? std::move(read) : Resample(read, width, height);
        cachedFile_ = file;
    }
    picture = cached_;
    return true;
}

} // namespace vyx::host
