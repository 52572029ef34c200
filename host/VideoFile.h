#pragma once
// Video clips in and out through ffmpeg child processes. Frames stream
// through pipes one at a time, so memory stays flat however long the clip.

#include "host/Image.h"
#include "host/Subprocess.h"
#include "host/VideoFormat.h"

#include <string>

namespace vyx::host {

// Size, rate and frame count of a clip, asked of ffprobe.
bool ProbeVideo(const std::string& path, VideoInfo& info, std::string& error);

class VideoReader {
public:
    bool Open(const std::string& path, const VideoInfo& info, std::string& error);
    // The next frame, premultiplied and bottom-up like every host picture.
    // False at the end of the clip (`error` empty) or on a failure.
    bool Next(Image& frame, std::string& error);
    void Close();

private:
    std::string path_;
    VideoInfo info_;
    Subprocess decoder_;
};

// Writes into a hidden file beside the target and renames it into place
// only when ffmpeg finished cleanly, so a failed or interrupted render
// leaves neither a broken clip nor a damaged earlier one behind.
class VideoWriter {
public:
    ~VideoWriter(); // abandons an unfinished clip
    bool Open(const std::string& path, VideoContainer container, int width, int height, double fps,
        std::string& error);
    // Takes a host picture (premultiplied, bottom-up).
    bool Write(const Image& frame, std::string& error);
    bool Finish(std::string& error);
    // Stops ffmpeg and removes what it wrote.
    void Abandon();

private:
    std::string Failure(const std::string& what) const;

    std::string path_;
    std::string partial_;
    VideoContainer container_ = VideoContainer::None;
    Subprocess encoder_;
    Image straight_;
};

} // namespace vyx::host
