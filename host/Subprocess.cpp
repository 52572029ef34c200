#include "host/Subprocess.h"

namespace vyx::host {

std::string LastLine(const std::string& text)
{
    const char* const kSpace = " \t\r\n";
    std::size_t end = text.find_last_not_of(kSpace);
    if (end == std::string::npos)
        return "";
    const std::size_t start = text.find_last_of("\r\n", end);
    const std::size_t first = start == std::string::npos ? 0 : start + 1;
    const std::size_t begin = text.find_first_not_of(kSpace, first);
    return text.substr(begin, end + 1 - begin);
}

} // namespace vyx::host
