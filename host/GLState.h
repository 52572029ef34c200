#pragma once
// The host's GL state around a plugin call: captured before, compared after,
// so a plugin that leaves something bound or enabled is caught by name. The
// capture holds all the state of GL 4.1 that a host can leave and a draw,
// clear, blit or upload depends on, every index of the indexed state (draw
// buffers, viewports, sample mask words, buffer binding points) and every
// texture unit, and the clip convention where the context has one.

#include "host/GL.h"

#include <string>
#include <vector>

namespace vyx::host {

// The texture units whose bindings are checked and reset: every unit the
// context has.
int TextureUnitCount();

// Whether the context can change its clip convention (glClipControl: core
// from GL 4.5, an extension before). Asked of the current context.
bool ClipControlOffered();

// Whether a sampler can read an sRGB-encoded texture's bytes undecoded
// (EXT_texture_sRGB_decode). Asked of the current context.
bool SrgbDecodeSkipOffered();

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
