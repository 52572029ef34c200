#pragma once
// An FFGL plugin module loaded into the host process, with its two entry
// points resolved.

#include "sdk/FFGL.h"

#include <string>

namespace vyx::host {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the module and resolves plugMain (required) and SetLogCallback
    // (optional). On failure nothing stays loaded and `error` carries the
    // loader's own reason.
    bool Load(const std::string& path, std::string& error);
    void Unload();

    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }
    FFGLPlugMainFunc PlugMain() const { return plugMain_; }
    FFGLSetLogCallbackFunc SetLogCallback() const { return setLogCallback_; }
    // Any other exported symbol, or nullptr.
    void* Symbol(const char* name) const;

private:
    // Implemented per platform (PluginLibrary_posix.cpp, PluginLibrary_win.cpp).
    static void* OpenModule(const std::string& path, std::string& reason);
    static void* FindSymbol(void* handle, const char* name);
    static void CloseModule(void* handle);

    void* handle_ = nullptr;
    std::string path_;
    FFGLPlugMainFunc plugMain_ = nullptr;
    FFGLSetLogCallbackFunc setLogCallback_ = nullptr;
};

} // namespace vyx::host
