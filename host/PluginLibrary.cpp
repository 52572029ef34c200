/*
 * Keeps a plugin module's handle together with the entry points found in it. Load first drops the
 * previous module, and pointers got from PlugMain, SetLogCallback or Symbol must not be used after
 * Unload.
 */
#include "host/PluginLibrary.h"

namespace vyx::host {

PluginLibrary::~PluginLibrary()
{
    Unload();
}

bool PluginLibrary::Load(const std::string& path, std::string& error)
{
    Unload();
    std::string reason;
    void* handle = OpenModule(path, reason);
    if (handle == nullptr) {
        error = "cannot load plugin '" + path + "': " + reason;
        return false;
    }
    auto plugMain = reinterpret_cast<FFGLPlugMainFunc>(FindSymbol(handle, "plugMain"));
    if (plugMain == nullptr) {
        CloseModule(handle);
        error = "'" + path + "' is not an FFGL plugin: it does not export plugMain";
        return false;
    }
    // Stored only once plugMain is found, so a loaded library has a plugMain, while
    // setLogCallback_ may still be null.
    handle_ = handle;
    path_ = path;
    plugMain_ = plugMain;
    setLogCallback_ = reinterpret_cast<FFGLSetLogCallbackFunc>(FindSymbol(handle, "SetLogCallback"));
    return true;
}

void PluginLibrary::Unload()
{
    if (handle_ != nullptr)
        CloseModule(handle_);
    handle_ = nullptr;
    path_.clear();
    plugMain_ = nullptr;
    setLogCallback_ = nullptr;
}

void* PluginLibrary::Symbol(const char* name) const
{
    return handle_ == nullptr ? nullptr : FindSymbol(handle_, name);
}

} // namespace vyx::host
