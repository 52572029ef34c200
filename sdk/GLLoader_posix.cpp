#include "sdk/GLLoader.h"

#include <dlfcn.h>

#include <initializer_list>

// The plugin links to no GL library. It looks for the EGL or GLX library the
// host already loaded (privately loaded libraries are only visible through
// RTLD_NOLOAD with their exact name), asks whichever has a current context
// for the address, and falls back to the libraries' own exports for the core
// 1.x functions that some proc-address functions do not return.

namespace vyx {
namespace {

using ProcFunc = void* (*)(const char*);
using CurrentContextFunc = void* (*)();

struct Api {
    const char* libraries[3];
    const char* procName;
    const char* currentName;
};

const Api kEgl = {{"libEGL.so.1", "libEGL.so", nullptr}, "eglGetProcAddress", "eglGetCurrentContext"};
const Api kGlx = {{"libGL.so.1", "libGLX.so.0", "libGL.so"}, "glXGetProcAddressARB", "glXGetCurrentContext"};

void* FindLoaded(const char* const* names)
{
    for (int i = 0; i < 3 && names[i]; ++i)
        if (void* handle = dlopen(names[i], RTLD_LAZY | RTLD_NOLOAD))
            return handle;
    return nullptr;
}

void* Symbol(void* handle, const char* name)
{
    void* address = handle ? dlsym(handle, name) : nullptr;
    return address ? address : dlsym(RTLD_DEFAULT, name);
}

// The proc-address function of whichever API has a context current on this
// thread, and that context, or null for both when neither has one.
ProcFunc CurrentProcFunction(void** context = nullptr)
{
    for (const Api* api : {&kEgl, &kGlx}) {
        void* handle = FindLoaded(api->libraries);
        auto current = reinterpret_cast<CurrentContextFunc>(Symbol(handle, api->currentName));
        auto proc = reinterpret_cast<ProcFunc>(Symbol(handle, api->procName));
        if (handle)
            dlclose(handle); // RTLD_NOLOAD took a reference; the host keeps its own
        void* currentContext = current && proc ? current() : nullptr;
        if (currentContext) {
            if (context)
                *context = currentContext;
            return proc;
        }
    }
    if (context)
        *context = nullptr;
    return nullptr;
}

void* FromLoadedGLLibrary(const char* name)
{
    static const char* const names[] = {"libOpenGL.so.0", "libGL.so.1", nullptr};
    void* handle = FindLoaded(names);
    void* address = Symbol(handle, name);
    if (handle)
        dlclose(handle);
    return address;
}

} // namespace

void* CurrentGLContext()
{
    void* context = nullptr;
    CurrentProcFunction(&context);
    return context;
}

void* GetGLProcAddress(const char* name)
{
    ProcFunc proc = CurrentProcFunction();
    if (!proc)
        return nullptr;
    if (void* address = proc(name))
        return address;
    return FromLoadedGLLibrary(name);
}

} // namespace vyx
