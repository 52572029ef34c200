#pragma once
// Bindings that put back what they changed when the scope ends, so every
// pass leaves the host's GL state as it found it, error paths included.

#include "sdk/GLFunctions.h"

namespace ffglqs {

// Binds a framebuffer for drawing and reading; restores the draw and read
// bindings that were in place before, which may differ from each other.
class ScopedFBOBinding {
public:
    explicit ScopedFBOBinding(GLuint framebuffer)
    {
        vyxgl::glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        vyxgl::glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
        vyxgl::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFBOBinding()
    {
        vyxgl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        vyxgl::glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    }
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

private:
    GLint previousDraw = 0;
    GLint previousRead = 0;
};

// Binds a program; no program is bound when the scope ends, which is the
// state the host expects back.
class ScopedShaderBinding {
public:
    explicit ScopedShaderBinding(GLuint program) { vyxgl::glUseProgram(program); }
    ~ScopedShaderBinding() { vyxgl::glUseProgram(0); }
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
};

// Makes a texture unit active; unit 0 is active again when the scope ends.
class ScopedSamplerActivation {
public:
    explicit ScopedSamplerActivation(int unit)
    {
        vyxgl::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
    ~ScopedSamplerActivation() { vyxgl::glActiveTexture(GL_TEXTURE0); }
    ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
    ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;
};

// Binds a 2D texture on the active unit; binds none when the scope ends.
class Scoped2DTextureBinding {
public:
    explicit Scoped2DTextureBinding(GLuint texture) { vyxgl::glBindTexture(GL_TEXTURE_2D, texture); }
    ~Scoped2DTextureBinding() { vyxgl::glBindTexture(GL_TEXTURE_2D, 0); }
    Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
    Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;
};

} // namespace ffglqs

namespace ffglqs {

// Binds a 2D texture on a given unit and leaves unit 0 active; on leaving
// the scope the unit is emptied and unit 0 is active again. Several can be
// alive at once, unlike a unit activation with a texture binding inside it.
class ScopedUnitTextureBinding {
public:
    ScopedUnitTextureBinding(int unit, GLuint texture) : unit(unit)
    {
        vyxgl::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        vyxgl::glBindTexture(GL_TEXTURE_2D, texture);
        vyxgl::glActiveTexture(GL_TEXTURE0);
    }
    ~ScopedUnitTextureBinding()
    {
        vyxgl::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        vyxgl::glBindTexture(GL_TEXTURE_2D, 0);
        vyxgl::glActiveTexture(GL_TEXTURE0);
    }
    ScopedUnitTextureBinding(const ScopedUnitTextureBinding&) = delete;
    ScopedUnitTextureBinding& operator=(const ScopedUnitTextureBinding&) = delete;

private:
    int unit;
};

} // namespace ffglqs
