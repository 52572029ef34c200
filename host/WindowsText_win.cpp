#include "host/WindowsText_win.h"

#include <windows.h>

#include <cstdio>

namespace vyx::host {

std::string WindowsErrorText(unsigned long code)
{
    // Some calls fail without setting an error ("The operation completed
    // successfully." would mislead).
    if (code == 0)
        return "the system gave no reason";
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? WideToUtf8(std::wstring(buffer, length)) : "";
    LocalFree(buffer);
    // System messages end in a line break, sometimes after a space.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // Some have a placeholder for the file name ("%1 is not a valid Win32
    // application."); the caller names the file itself.
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at))
        text.replace(at, 2, "the file");
    char number[40];
    // Win32 codes read best in decimal, HRESULTs (high bit set) in hex.
    if (code & 0x80000000UL)
        std::snprintf(number, sizeof number, "error 0x%08lX", code);
    else
        std::snprintf(number, sizeof number, "error %lu", code);
    return text.empty() ? std::string(number) : text + " (" + number + ")";
}

bool Utf8ToWide(const std::string& text, std::wstring& wide)
{
    wide.clear();
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return true;
}

std::string WideToUtf8(const std::wstring& wide)
{
    if (wide.empty())
        return "";
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return "";
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace vyx::host
