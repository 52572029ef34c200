#pragma once
// A headless OpenGL 4.1 core-profile context, rendered offscreen into
// framebuffer objects only: EGL without any surface on Linux
// (GLContext_posix.cpp), WGL on a window that is never shown on Windows
// (GLContext_win.cpp), where creating it also loads the host's GL entry
// points.

#include <string>

namespace vyx::host {

class GLContext {
public:
    GLContext() = default;
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Creates the context and makes it current. On failure everything
    // created so far is released and `error` says which step failed and why.
    bool Create(std::string& error);
    void Destroy();

    bool MakeCurrent();
    void ReleaseCurrent();

    bool IsCreated() const { return context_ != nullptr; }
    // True when any context (ours or someone else's) is current on this thread.
    static bool AnyCurrent();
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (...) via EGL surfaceless"
    const std::string& Description() const { return description_; }

private:
    // Per platform. Each sets `error` on failure and leaves what it made in
    // the members, for Destroy to release. CreateContext also makes the new
    // context current.
    bool OpenDisplay(std::string& error);
    bool CreateContext(std::string& error);

    void* display_ = nullptr; // EGLDisplay; the hidden window's HDC on Windows
    void* context_ = nullptr; // EGLContext or HGLRC
    void* window_ = nullptr;  // the hidden HWND on Windows; unused by EGL
    std::string platform_;
    std::string description_;
};

} // namespace vyx::host
