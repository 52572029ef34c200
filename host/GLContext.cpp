// What every platform's context shares: the order of the steps, and the
// check that the driver really gave OpenGL 4.1 or newer.

#include "host/GLContext.h"

#include "host/GL.h"

namespace vyx::host {

GLContext::~GLContext()
{
    Destroy();
}

bool GLContext::Create(std::string& error)
{
    if (IsCreated())
        return MakeCurrent();
    if (!OpenDisplay(error) || !CreateContext(error)) {
        Destroy();
        return false;
    }

    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description_ = std::string("OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?")
        + " via " + platform_;
    if (major < 4 || (major == 4 && minor < 1)) {
        error = "the driver gave " + description_ + ", but OpenGL 4.1 core is needed";
        Destroy();
        return false;
    }
    return true;
}

} // namespace vyx::host
