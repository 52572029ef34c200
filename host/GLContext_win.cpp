// The headless context on Windows: WGL needs a window's device context to
// choose a pixel format, so the host makes a window and never shows it; all
// rendering goes into framebuffer objects. A core-profile context can only
// be asked for through wglCreateContextAttribsARB, which only a current
// context can look up, hence a short-lived legacy context first.

#include "host/GLContext.h"

#include "host/GL.h"
#include "host/WindowsText_win.h"

#include <windows.h>

#include <GL/wglext.h>

namespace vyx::host {
namespace {

const wchar_t kWindowClass[] = L"VyxHostHiddenGLWindow";

// Registered once per process and kept: a class holds no resources, and
// another copy of this code in the process (a DLL) may have registered it.
bool RegisterWindowClass(HINSTANCE instance, DWORD& failure)
{
    static DWORD registered = [instance] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC; // WGL needs the device context to stay the same
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        if (RegisterClassExW(&windowClass) != 0)
            return DWORD{ERROR_SUCCESS};
        const DWORD code = GetLastError();
        return code == ERROR_CLASS_ALREADY_EXISTS ? DWORD{ERROR_SUCCESS} : code;
    }();
    failure = registered;
    return registered == ERROR_SUCCESS;
}

// Any pixel format that OpenGL can draw to a window with; the host never
// draws to the window itself, so colour depth and buffers hardly matter.
bool SetDrawablePixelFormat(HDC dc, std::string& error)
{
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cAlphaBits = 8;
    wanted.cDepthBits = 24;
    wanted.cStencilBits = 8;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &wanted);
    if (format == 0) {
        error = "no OpenGL pixel format for the hidden window: " + WindowsErrorText(GetLastError());
        return false;
    }
    PIXELFORMATDESCRIPTOR chosen{};
    DescribePixelFormat(dc, format, sizeof chosen, &chosen);
    if (SetPixelFormat(dc, format, &chosen) != TRUE) {
        error = "cannot set the pixel format of the hidden window: " + WindowsErrorText(GetLastError());
        return false;
    }
    return true;
}

// Looks up wglCreateContextAttribsARB with a legacy context made current
// for the purpose and deleted again.
PFNWGLCREATECONTEXTATTRIBSARBPROC FindCreateContextAttribs(HDC dc, std::string& error)
{
    HGLRC legacy = wglCreateContext(dc);
    if (legacy == nullptr) {
        error = "cannot create a legacy OpenGL context on the hidden window: " + WindowsErrorText(GetLastError());
        return nullptr;
    }
    PFNWGLCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
    if (wglMakeCurrent(dc, legacy) == TRUE) {
        createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglCreateContextAttribsARB")));
        if (createContextAttribs == nullptr)
            error = "the OpenGL driver has no WGL_ARB_create_context, so no core-profile context";
    } else {
        error = "cannot make a legacy OpenGL context current: " + WindowsErrorText(GetLastError());
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    return createContextAttribs;
}

} // namespace

bool GLContext::OpenDisplay(std::string& error)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    DWORD failure = ERROR_SUCCESS;
    if (!RegisterWindowClass(instance, failure)) {
        error = "cannot register a window class for OpenGL: " + WindowsErrorText(failure);
        return false;
    }
    // Never shown: no WS_VISIBLE and no ShowWindow.
    HWND window = CreateWindowExW(0, kWindowClass, L"vyx OpenGL", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
        0, 0, 64, 64, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        // Under Wine this is the usual failure without an X display.
        error = "cannot create a hidden window for OpenGL (is there a desktop, or under Wine an X display?): "
            + WindowsErrorText(GetLastError());
        return false;
    }
    window_ = window;
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        error = "cannot get the device context of the hidden window";
        return false;
    }
    display_ = dc;
    if (!SetDrawablePixelFormat(dc, error))
        return false;
    platform_ = "WGL";
    return true;
}

bool GLContext::CreateContext(std::string& error)
{
    HDC dc = static_cast<HDC>(display_);
    const auto createContextAttribs = FindCreateContextAttribs(dc, error);
    if (createContextAttribs == nullptr)
        return false;
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB, 4,
        WGL_CONTEXT_MINOR_VERSION_ARB, 1,
        WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
        0,
    };
    HGLRC context = createContextAttribs(dc, nullptr, attributes);
    if (context == nullptr) {
        error = "cannot create an OpenGL 4.1 core-profile context (WGL): " + WindowsErrorText(GetLastError());
        return false;
    }
    context_ = context;
    if (!MakeCurrent()) {
        error = "cannot make the OpenGL context current: " + WindowsErrorText(GetLastError());
        return false;
    }
    std::string missing;
    if (!LoadHostGL(missing)) {
        error = "the OpenGL driver lacks functions the host needs: " + missing;
        return false;
    }
    return true;
}

void GLContext::Destroy()
{
    if (context_ != nullptr) {
        if (wglGetCurrentContext() == static_cast<HGLRC>(context_))
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
        context_ = nullptr;
    }
    if (display_ != nullptr) {
        ReleaseDC(static_cast<HWND>(window_), static_cast<HDC>(display_));
        display_ = nullptr;
    }
    if (window_ != nullptr) {
        DestroyWindow(static_cast<HWND>(window_));
        window_ = nullptr;
    }
    description_.clear();
    platform_.clear();
}

bool GLContext::MakeCurrent()
{
    if (context_ == nullptr)
        return false;
    return wglMakeCurrent(static_cast<HDC>(display_), static_cast<HGLRC>(context_)) == TRUE;
}

void GLContext::ReleaseCurrent()
{
    if (display_ != nullptr)
        wglMakeCurrent(nullptr, nullptr);
}

bool GLContext::AnyCurrent()
{
    if (wglGetCurrentContext() == nullptr)
        return false;
    // Host code calls GL through the table LoadHostGL fills; a context that
    // someone else made current gets it filled here, so a caller that
    // checks first never calls through an empty table.
    std::string missing;
    return HostGLLoaded() || LoadHostGL(missing);
}

} // namespace vyx::host
