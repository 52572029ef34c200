/*
 * Hands the UTF-8 path unchanged to stat and fopen, which on POSIX systems take a path as plain
 * bytes.
 */
#include "diagnostics/FileAccess.h"

#include <sys/stat.h>

namespace vyx {

long long FileStamp(const std::string& utf8Path)
{
    struct stat status {};
    if (stat(utf8Path.c_str(), &status) != 0)
        return -1;
    return static_cast<long long>(status.st_mtime) * 1000003LL + static_cast<long long>(status.st_size);
}

std::FILE* OpenForAppend(const std::string& utf8Path)
{
    return std::fopen(utf8Path.c_str(), "ab");
}

} // namespace vyx
