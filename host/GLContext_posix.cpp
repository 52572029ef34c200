// The headless context on Linux: EGL on Mesa's surfaceless platform, falling
// back to the device platform and then the default display.

#include "host/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace vyx::host {
namespace {

// Turns an EGL error code into text for the messages that TryInitialise, OpenDisplay and
// CreateContext build. Codes without a case fall through to hex, so EGL_CONTEXT_LOST (0x300E)
// reads "EGL error 0x300e".
std::string EglErrorName(EGLint code)
{
    switch (code) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    default: break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "EGL error 0x%04x", static_cast<unsigned>(code));
    return text;
}

// Extension strings are space-separated names; a plain substring search
// would match EGL_EXT_foo inside EGL_EXT_foo_bar.
bool HasExtension(const char* list, const char* name)
{
    // eglQueryString gives null when the query fails, for instance on an EGL without client
    // extensions; that counts as the extension being absent.
    if (list == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    // A rejected match does not end the search, since the whole name may still follow. Looking for
    // EGL_EXT_foo in "EGL_EXT_foo_bar EGL_EXT_foo", the match at 0 is followed by '_' and fails,
    // then the one at 16 has a space before it and the terminator after it and succeeds.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // The test for the start of the list has to come first: it keeps at[-1] from reading
        // before the string.
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// Initialises `display`; on failure terminates nothing (it was never
// initialised) and appends the reason to `tried`.
bool TryInitialise(EGLDisplay display, const char* platform, std::string& tried)
{
    // Checked before eglInitialize so that a platform without a display is reported as such and
    // not as an EGL error code.
    if (display == EGL_NO_DISPLAY) {
        tried += std::string(tried.empty() ? "" : "; ") + platform + ": no display";
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) == EGL_TRUE)
        return true;
    // eglGetError reports on the latest EGL call of this thread and resets the code, so no other
    // EGL call may come between the failed eglInitialize and this line.
    tried += std::string(tried.empty() ? "" : "; ") + platform + ": " + EglErrorName(eglGetError());
    return false;
}

// Tries the EGL devices in the order the driver lists them and returns the first display that
// initialises, or EGL_NO_DISPLAY. Each device that fails adds its own reason to `tried`.
EGLDisplay OpenDevicePlatform(PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay, std::string& tried)
{
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (queryDevices == nullptr) {
        tried += std::string(tried.empty() ? "" : "; ") + "device platform: eglQueryDevicesEXT missing";
        return EGL_NO_DISPLAY;
    }
    EGLint count = 0;
    // With a null array the call just reports how many devices there are, which sizes the vector
    // below.
    if (queryDevices(0, nullptr, &count) != EGL_TRUE || count <= 0) {
        tried += std::string(tried.empty() ? "" : "; ") + "device platform: no EGL devices";
        return EGL_NO_DISPLAY;
    }
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    // `count` is written again here, so the loop covers the devices really returned even if fewer
    // came back than were announced.
    queryDevices(count, devices.data(), &count);
    for (EGLint i = 0; i < count; ++i) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<std::size_t>(i)], nullptr);
        if (TryInitialise(display, "device platform", tried))
            return display;
    }
    return EGL_NO_DISPLAY;
}

} // namespace

// Walks from the surfaceless platform through the devices to the default display and stops at the
// first that initialises. A failed step puts `display` back to EGL_NO_DISPLAY, which is what lets
// the next one run. `tried` collects the reasons, and they reach the caller only if no step works,
// for example "surfaceless platform: EGL_NOT_INITIALIZED; device platform: no EGL devices; default
// display: no display".
bool GLContext::OpenDisplay(std::string& error)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // eglGetProcAddress may return a non-null pointer for a function the implementation lacks, so
    // the extension string decides. Without the extension both platform steps are skipped and the
    // default display is what remains.
    if (!HasExtension(clientExtensions, "EGL_EXT_platform_base"))
        getPlatformDisplay = nullptr;

    std::string tried;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay != nullptr && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (TryInitialise(display, "surfaceless platform", tried))
            platform_ = "EGL surfaceless";
        else
            display = EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY && getPlatformDisplay != nullptr
        && HasExtension(clientExtensions, "EGL_EXT_device_enumeration")) {
        display = OpenDevicePlatform(getPlatformDisplay, tried);
        if (display != EGL_NO_DISPLAY)
            platform_ = "EGL device";
    }
    if (display == EGL_NO_DISPLAY) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (TryInitialise(display, "default display", tried))
            platform_ = "EGL default display";
        else
            display = EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY) {
        error = "cannot open an EGL display (" + tried + ")";
        return false;
    }
    display_ = display;
    return true;
}

bool GLContext::CreateContext(std::string& error)
{
    EGLDisplay display = display_;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // MakeCurrent passes EGL_NO_SURFACE for drawing and reading, which EGL accepts only with this
    // extension; checking here gives a clearer message than a failed eglMakeCurrent.
    if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        error = "the EGL display (" + platform_ + ") cannot make a context current without a surface";
        return false;
    }
    // The bound API is state of the calling thread and starts as OpenGL ES, so it must be set
    // before eglCreateContext or the attributes would ask for an ES context.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = "the EGL display (" + platform_ + ") has no desktop OpenGL: " + EglErrorName(eglGetError());
        return false;
    }

    // A context without a config is enough for rendering into FBOs; drivers
    // without that extension get a config that can render desktop GL.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!HasExtension(extensions, "EGL_KHR_no_config_context")) {
        // EGL_SURFACE_TYPE defaults to EGL_WINDOW_BIT; the explicit 0 also admits configs that
        // support no surface type, as offscreen displays may have.
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLint found = 0;
        // eglChooseConfig succeeds even when nothing matches, so `found` has to be checked as
        // well.
        if (eglChooseConfig(display, wanted, &config, 1, &found) != EGL_TRUE || found < 1) {
            error = "the EGL display (" + platform_ + ") offers no OpenGL config";
            return false;
        }
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, 4,
        EGL_CONTEXT_MINOR_VERSION, 1,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE,
    };
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = "cannot create an OpenGL 4.1 core-profile context (" + platform_ + "): "
            + EglErrorName(eglGetError());
        return false;
    }
    // Stored before MakeCurrent, which reads the member, and so that Destroy can release the
    // context if that call fails.
    context_ = context;
    if (!MakeCurrent()) {
        error = "cannot make the OpenGL context current: " + EglErrorName(eglGetError());
        return false;
    }
    return true;
}

// Can be called repeatedly and after a failed Create: without a display there is no context
// either, and the null members make a second call do nothing.
void GLContext::Destroy()
{
    if (display_ == nullptr)
        return;
    EGLDisplay display = display_;
    if (context_ != nullptr) {
        // EGL delays destroying a context while it is current, so it is unbound first. Another
        // context that is current on this thread is left alone.
        if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(context_));
        context_ = nullptr;
    }
    // The display is shared process-wide by EGL, and other contexts of this
    // process may still use it, so it is left initialised.
    display_ = nullptr;
    description_.clear();
    platform_.clear();
}

bool GLContext::MakeCurrent()
{
    if (context_ == nullptr)
        return false;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Unbinds without destroying anything, so a later MakeCurrent can bind the same context again.
void GLContext::ReleaseCurrent()
{
    if (display_ != nullptr)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Asks EGL and not a GLContext object, so a context created by other code counts too.
bool GLContext::AnyCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

} // namespace vyx::host
