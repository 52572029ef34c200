#include "sdk/GLLoader.h"

#include <dlfcn.h>

// On macOS every GL entry point is an export of the system OpenGL framework.

namespace vyx {

void* GetGLProcAddress(const char* name)
{
    static void* framework =
        dlopen("/System/Library/Frameworks/OpenGL.framework/OpenGL", RTLD_LAZY | RTLD_LOCAL);
    return framework ? dlsym(framework, name) : nullptr;
}

} // namespace vyx
