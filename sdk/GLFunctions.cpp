/*
 * Defines the GL function pointers and fills them from the current context. They start null, and
 * LoadGLFunctions resolves the whole list into a local table before copying it to the globals, so
 * it must succeed before the first GL call.
 */
#include "sdk/GLFunctions.h"

#include "sdk/GLLoader.h"

namespace vyxgl {

#define VYX_GL_DEFINE(ret, name, params) ret(VYX_GLAPI* name) params = nullptr;
VYX_GL_FUNCTIONS(VYX_GL_DEFINE)
#undef VYX_GL_DEFINE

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
    // Stops at the first name not found: a null for glFinish sets missing to "glFinish" and
    // returns before the copy below.
    VYX_GL_FUNCTIONS(VYX_GL_RESOLVE)
#undef VYX_GL_RESOLVE

#define VYX_GL_PUBLISH(ret, name, params) name = table.name;
    VYX_GL_FUNCTIONS(VYX_GL_PUBLISH)
#undef VYX_GL_PUBLISH
    return true;
}

} // namespace vyxgl
