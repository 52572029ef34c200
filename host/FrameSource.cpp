#include "host/FrameSource.h"

#include "host/Paths.h"
#include "host/TestSubject.h"

#include <filesystem>

namespace vyx::host {

bool FrameSource::Open(const std::string& source, std::string& error)
{
    files_.clear();
    cachedFile_ = -1;
    if (source == "subject" || source == "subject-on-dark") {
        kind_ = source == "subject" ? Kind::Subject : Kind::SubjectOnDark;
        return true;
    }
    kind_ = Kind::Files;
    std::error_code code;
    if (!std::filesystem::exists(PathFromUtf8(source), code)) {
        error = "input '" + source + "' does not exist (give a PNG file, a folder of PNGs, subject or subject-on-dark)";
        return false;
    }
    if (std::filesystem::is_directory(PathFromUtf8(source), code)) {
        if (!ListPngFiles(source, files_, error))
            return false;
    } else {
        files_.push_back(source);
    }
    return ReadPng(files_.front(), first_, error);
}

bool FrameSource::NaturalSize(int& width, int& height) const
{
    if (kind_ != Kind::Files)
        return false;
    width = first_.width;
    height = first_.height;
    return true;
}

bool FrameSource::Frame(int index, int width, int height, double fps, Image& picture, std::string& error)
{
    if (kind_ != Kind::Files) {
        TestSubjectOptions options;
        options.opaqueBackground = kind_ == Kind::SubjectOnDark;
        picture = RenderTestSubject(index, width, height, fps, options);
        return true;
    }
    const int file = index % static_cast<int>(files_.size());
    if (file != cachedFile_ || cached_.width != width || cached_.height != height) {
        Image read;
        if (file == 0)
            read = first_;
        else if (!ReadPng(files_[static_cast<std::size_t>(file)], read, error))
            return false;
        cached_ = (read.width == width && read.height == height) ? std::move(read) : Resample(read, width, height);
        cachedFile_ = file;
    }
    picture = cached_;
    return true;
}

} // namespace vyx::host
