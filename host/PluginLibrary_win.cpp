#include "host/PluginLibrary.h"

#include "host/WindowsText_win.h"

#include <windows.h>

#include <filesystem>

namespace vyx::host {

void* PluginLibrary::OpenModule(const std::string& path, std::string& reason)
{
    std::wstring file;
    if (!Utf8ToWide(path, file)) {
        reason = "the path is not valid UTF-8";
        return nullptr;
    }
    // A path with a folder is made absolute, and the loader then looks for
    // the plugin's own DLLs beside it. A bare file name is searched for the
    // Windows way: the program's folder first, the current folder later, so
    // a plugin shipped next to vyx-render.exe is found from anywhere.
    DWORD flags = 0;
    if (file.find_first_of(L"/\\:") != std::wstring::npos) {
        std::error_code code;
        const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(file), code);
        if (!code)
            file = absolute.lexically_normal().make_preferred().wstring();
        flags = LOAD_WITH_ALTERED_SEARCH_PATH;
    }
    // An unattended host must not stop at a "DLL not found" message box.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, flags);
    const DWORD failure = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr)
        reason = WindowsErrorText(failure);
    return module;
}

void* PluginLibrary::FindSymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void PluginLibrary::CloseModule(void* handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

} // namespace vyx::host
