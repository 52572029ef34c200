#include "host/PluginLibrary.h"

#include <dlfcn.h>

namespace vyx::host {

void* PluginLibrary::OpenModule(const std::string& path, std::string& reason)
{
    // dlopen searches the library path for a bare file name; a plugin named
    // on the command line means the file in the current folder.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        reason = text != nullptr ? text : "unknown loader error";
    }
    return handle;
}

void* PluginLibrary::FindSymbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void PluginLibrary::CloseModule(void* handle)
{
    dlclose(handle);
}

} // namespace vyx::host
