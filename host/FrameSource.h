#pragma once
// Where vyx-render's input pictures come from: the built-in test subject, one
// PNG, a folder of PNGs, or a video clip decoded by ffmpeg; files and clips
// are looped over the frames.

#include "host/Image.h"
#include "host/VideoFile.h"

#include <string>
#include <vector>

namespace vyx::host {

class FrameSource {
public:
    // "subject", "subject-on-dark", a PNG file, a folder or a clip. Files are
    // checked (the first one read, a clip probed) here so a bad input fails
    // before rendering.
    bool Open(const std::string& source, std::string& error);

    // The size of the first picture; false for the test subject, which has
    // no size of its own.
    bool NaturalSize(int& width, int& height) const;
    // A clip's frame rate and frame count; false for everything else.
    bool NaturalTiming(double& fps, int& frames) const;

    // The picture for frame `index` at the output size (scaled if needed).
    // A clip is read in order; asking for an earlier frame starts it again.
    bool Frame(int index, int width, int height, double fps, Image& picture, std::string& error);

private:
    enum class Kind { Subject, SubjectOnDark, Files, Clip };
    bool ClipFrame(int index, Image& picture, std::string& error);
    bool RestartClip(std::string& error);

    Kind kind_ = Kind::Subject;
    std::vector<std::string> files_;
    Image first_;
    int cachedFile_ = -1;
    Image cached_; // the last file read, at the output size
    std::string clipPath_;
    VideoInfo clip_;
    VideoReader reader_;
    int nextClipFrame_ = 0;
    Image decoded_;
};

} // namespace vyx::host
