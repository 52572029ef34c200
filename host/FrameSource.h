#pragma once
// Where vyx-render's input pictures come from: the built-in test subject, one
// PNG, or a folder of PNGs looped over the frames.

#include "host/Image.h"

#include <string>
#include <vector>

namespace vyx::host {

class FrameSource {
public:
    // "subject", "subject-on-dark", a PNG file or a folder. Files are checked
    // (and the first one read) here so a bad input fails before rendering.
    bool Open(const std::string& source, std::string& error);

    // The size of the first picture; false for the test subject, which has
    // no size of its own.
    bool NaturalSize(int& width, int& height) const;

    // The picture for frame `index` at the output size (scaled if needed).
    bool Frame(int index, int width, int height, double fps, Image& picture, std::string& error);

private:
    enum class Kind { Subject, SubjectOnDark, Files };
    Kind kind_ = Kind::Subject;
    std::vector<std::string> files_;
    Image first_;
    int cachedFile_ = -1;
    Image cached_; // the last file read, at the output size
};

} // namespace vyx::host
