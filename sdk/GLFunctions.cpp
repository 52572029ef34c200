#include "sdk/GLFunctions.h"

#include "sdk/GLLoader.h"

#include <cstring>

namespace vyxgl {

#define VYX_GL_DEFINE(ret, name, params) ret(VYX_GLAPI* name) params = nullptr;
VYX_GL_FUNCTIONS(VYX_GL_DEFINE)
#undef VYX_GL_DEFINE

void LookForExtras();

bool LoadGLFunctions(std::string& missing)
{
    // Resolve everything first and publish only a complete table, so a
    // failed attempt never leaves a half-loaded set behind.
    struct Table {
#define VYX_GL_FIELD(ret, name, params) ret(VYX_GLAPI* name) params;
        VYX_GL_FUNCTIONS(VYX_GL_FIELD)
#undef VYX_GL_FIELD
    } table{};

#define VYX_GL_RESOLVE(ret, name, params)                                                          \
    table.name = reinterpret_cast<ret(VYX_GLAPI*) params>(vyx::GetGLProcAddress(#name));           \
    if (!table.name) {                                                                             \
        missing = #name;                                                                           \
        return false;                                                                              \
    }
    VYX_GL_FUNCTIONS(VYX_GL_RESOLVE)
#undef VYX_GL_RESOLVE

#define VYX_GL_PUBLISH(ret, name, params) name = table.name;
    VYX_GL_FUNCTIONS(VYX_GL_PUBLISH)
#undef VYX_GL_PUBLISH
    LookForExtras();
    return true;
}

GLExtras extras;

namespace {

bool HasExtension(const char* wanted)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0)
            return true;
    }
    return false;
}

} // namespace

void LookForExtras()
{
    extras = GLExtras();
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Most drivers hand out a pointer for any name asked; only the version
    // or the extension list says whether calling it is allowed.
    if (major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control"))
        extras.glClipControl = reinterpret_cast<void(VYX_GLAPI*)(GLenum, GLenum)>(vyx::GetGLProcAddress("glClipControl"));
    extras.srgbDecode = HasExtension("GL_EXT_texture_sRGB_decode");
}

} // namespace vyxgl
