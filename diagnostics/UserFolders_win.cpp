// On Windows the documents folder is the shell's personal folder. shell32
// is loaded by name when first needed, so a host that never switches the
// monitor on never loads it.

#include "diagnostics/UserFolders.h"

#include "diagnostics/FileAccess.h"

#include <windows.h>

#include <shlobj.h>

namespace vyx {
namespace {

using GetFolderPathFunc = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

std::string WideToUtf8(const wchar_t* text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return "";
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(bytes - 1));
    return utf8;
}

std::string LookUpDocuments()
{
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return "";
    auto getFolderPath = reinterpret_cast<GetFolderPathFunc>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    wchar_t path[MAX_PATH] = {};
    std::string documents;
    if (getFolderPath != nullptr && SUCCEEDED(getFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, path)))
        documents = WideToUtf8(path);
    // shell32 stays loaded: other parts of the host use it, and unloading a
    // system DLL the process may hold gains nothing.
    return documents;
}

} // namespace

const std::string& DocumentsFolder()
{
    // Attempted once per process, failure included.
    static const std::string documents = LookUpDocuments();
    return documents;
}

char PathSeparator()
{
    return '\\';
}

} // namespace vyx
