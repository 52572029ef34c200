#include "sdk/GLLoader.h"

#include <windows.h>

// wglGetProcAddress knows only the functions past OpenGL 1.1 and signals a
// miss with a few small integers as well as null; the 1.1 functions are
// exports of opengl32.dll itself.

namespace vyx {

void* CurrentGLContext()
{
    return wglGetCurrentContext();
}

void* GetGLProcAddress(const char* name)
{
    if (!wglGetCurrentContext())
        return nullptr;
    PROC address = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(address);
    if (value != 0 && value != 1 && value != 2 && value != 3 && value != -1)
        return reinterpret_cast<void*>(address);
    HMODULE library = GetModuleHandleA("opengl32.dll");
    return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

} // namespace vyx
