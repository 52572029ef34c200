#pragma once
// File names are UTF-8 strings everywhere in the host. std::filesystem takes
// a narrow string in the system's code page on Windows, which mangles any
// name that is not plain ASCII, so every conversion goes through these.

#include <filesystem>
#include <string>

namespace vyx::host {

inline std::filesystem::path PathFromUtf8(const std::string& utf8)
{
    return std::filesystem::u8path(utf8);
}

inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    return path.u8string();
}

} // namespace vyx::host
