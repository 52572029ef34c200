#include "host/GL.h"

#include <windows.h>

namespace vyx::host {

#define VYX_HOST_GL_DEFINE(type, name) type name = nullptr;
VYX_HOST_GL_FUNCTIONS(VYX_HOST_GL_DEFINE)
#undef VYX_HOST_GL_DEFINE
PFNGLCLIPCONTROLPROC glClipControl = nullptr;

namespace {

bool gLoaded = false;

// The plugin's loader follows the same rule: wglGetProcAddress knows only
// the functions past OpenGL 1.1 and signals a miss with a few small
// integers as well as null; the 1.1 functions are exports of opengl32.dll.
// void (*)() is the one function type GCC lets every other convert through.
using AnyFunction = void (*)();

AnyFunction FindGLFunction(const char* name)
{
    PROC address = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(address);
    if (value != 0 && value != 1 && value != 2 && value != 3 && value != -1)
        return reinterpret_cast<AnyFunction>(address);
    HMODULE library = GetModuleHandleA("opengl32.dll");
    return library ? reinterpret_cast<AnyFunction>(GetProcAddress(library, name)) : nullptr;
}

} // namespace

bool LoadHostGL(std::string& missing)
{
    missing.clear();
    gLoaded = false;
    if (wglGetCurrentContext() == nullptr) {
        missing = "every function (no OpenGL context is current)";
        return false;
    }
#define VYX_HOST_GL_LOAD(type, name) \
    name = reinterpret_cast<type>(FindGLFunction(#name)); \
    if (name == nullptr) \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
    VYX_HOST_GL_FUNCTIONS(VYX_HOST_GL_LOAD)
#undef VYX_HOST_GL_LOAD
    glClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(FindGLFunction("glClipControl"));
    gLoaded = missing.empty();
    return gLoaded;
}

bool HostGLLoaded()
{
    return gLoaded;
}

} // namespace vyx::host
