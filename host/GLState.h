#pragma once
// The host's GL state around a plugin call: captured before, compared after,
// so a plugin that leaves something bound or enabled is caught by name.

#include "host/GL.h"

#include <string>
#include <vector>

namespace vyx::host {

// Texture units whose bindings are checked: more than any effect binds.
constexpr int kCheckedTextureUnits = 13;

class GLStateSnapshot {
public:
    static GLStateSnapshot Capture();

    // One line per difference between this (the state after a call) and
    // `before`, e.g. "texture unit 5: GL_TEXTURE_2D binding 7, expected 0".
    std::vector<std::string> Differences(const GLStateSnapshot& before) const;

    enum class Format { Integer, TextureUnit, Flag, Enum, Float }; // Float: the bits of a GLfloat
    struct Entry {
        std::string name;
        Format format;
        std::vector<GLint> values;
    };

private:
    std::vector<Entry> entries_;
};

// The name of a GL error code, for messages.
std::string GLErrorName(GLenum code);

// Puts the context back in the state a host hands to a plugin: everything
// above at its GL default, with `framebuffer` bound and the viewport set.
void ResetHostGLState(GLuint framebuffer, GLint width, GLint height);

} // namespace vyx::host
