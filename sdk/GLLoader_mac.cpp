#include "sdk/GLLoader.h"

#include <dlfcn.h>

// On macOS every GL entry point is an export of the system OpenGL framework.

namespace vyx {

void* CurrentGLContext()
{
    using CurrentContextFunc = void* (*)();
    static void* framework =
        dlopen("/System/Library/Frameworks/OpenGL.framework/OpenGL", RTLD_LAZY | RTLD_LOCAL);
    static auto current =
        framework ? reinterpret_cast<CurrentContextFunc>(dlsym(framework, "CGLGetCurrentContext")) : nullptr;
    return current ? current() : nullptr;
}

void* GetGLProcAddress(const char* name)
{
    static void* framework =
        dlopen("/System/Library/Frameworks/OpenGL.framework/OpenGL", RTLD_LAZY | RTLD_LOCAL);
    return framework ? dlsym(framework, name) : nullptr;
}

} // namespace vyx
