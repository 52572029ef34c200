/*
 * Both file functions turn their path into UTF-16 with Utf8ToWide and then call the wide C runtime
 * function.
 */
#include "diagnostics/FileAccess.h"

#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

namespace vyx {

std::wstring Utf8ToWide(const std::string& text)
{
    if (text.empty())
        return L"";
    const int size = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    // The strict flag makes malformed UTF-8 yield 0 here, which selects the ANSI code page below.
    // The size is passed explicitly, so the length counts no terminator.
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
        if (length <= 0)
            return L"";
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

long long FileStamp(const std::string& utf8Path)
{
    struct _stat64 status {};
    if (_wstat64(Utf8ToWide(utf8Path).c_str(), &status) != 0)
        return -1;
    return static_cast<long long>(status.st_mtime) * 1000003LL + static_cast<long long>(status.st_size);
}

std::FILE* OpenForAppend(const std::string& utf8Path)
{
    return _wfopen(Utf8ToWide(utf8Path).c_str(), L"ab");
}

} // namespace vyx
