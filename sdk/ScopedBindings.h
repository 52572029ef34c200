#pragma once
// Bindings that put back what they changed when the scope ends, so every
// pass leaves the host's GL state as it found it, error paths included.

#include "sdk/GLFunctions.h"
#include "sdk/HostGLState.h"

namespace ffglqs {

// Binds a framebuffer for drawing and reading; restores the draw and read
// bindings that were in place before, which may differ from each other.
// Inside a plugin call they are known from the call's record, so a pass
// asks GL nothing; outside one (a test driving a pass) they are queried.
class ScopedFBOBinding {
public:
    explicit ScopedFBOBinding(GLuint framebuffer) : call(HostGLState::Active())
    {
        if (call) {
            previousDraw = call->boundDraw;
            previousRead = call->boundRead;
            call->boundDraw = call->boundRead = framebuffer;
        } else {
            GLint draw = 0, read = 0;
            vyxgl::glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
            vyxgl::glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
            previousDraw = static_cast<GLuint>(draw);
            previousRead = static_cast<GLuint>(read);
        }
        vyxgl::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFBOBinding()
    {
        vyxgl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previousDraw);
        vyxgl::glBindFramebuffer(GL_READ_FRAMEBUFFER, previousRead);
        if (call) {
            call->boundDraw = previousDraw;
            call->boundRead = previousRead;
        }
    }
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

private:
    HostGLState* call;
    GLuint previousDraw = 0;
    GLuint previousRead = 0;
};

// Binds a framebuffer for reading only, as a blit's source; restores the
// read binding found, from the call's record inside a plugin call.
class ScopedReadFBOBinding {
public:
    explicit ScopedReadFBOBinding(GLuint framebuffer) : call(HostGLState::Active())
    {
        if (call) {
            previousRead = call->boundRead;
            call->boundRead = framebuffer;
        } else {
            GLint read = 0;
            vyxgl::glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
            previousRead = static_cast<GLuint>(read);
        }
        vyxgl::glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    }
    ~ScopedReadFBOBinding()
    {
        vyxgl::glBindFramebuffer(GL_READ_FRAMEBUFFER, previousRead);
        if (call)
            call->boundRead = previousRead;
    }
    ScopedReadFBOBinding(const ScopedReadFBOBinding&) = delete;
    ScopedReadFBOBinding& operator=(const ScopedReadFBOBinding&) = delete;

private:
    HostGLState* call;
    GLuint previousRead = 0;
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

// Blending on with one equation and factor pair for every channel of the
// draw buffers a pass writes at once, for the length of a scope; the
// indexed forms leave the host's other draw buffers as they were. Inside a
// plugin call blending is known to be off there, and the call puts the
// host's equations and factors back when it ends (told that they changed),
// so nothing is asked of GL. Outside one (a test driving a pass) the state found is put back, as
// read through the first draw buffer.
class ScopedBlend {
public:
    ScopedBlend(GLenum equation, GLenum source, GLenum destination) : inCall(HostGLState::Active() != nullptr)
    {
        if (inCall) {
            HostGLState::Active()->blendChanged = true;
        } else {
            wasEnabled = vyxgl::glIsEnabled(GL_BLEND);
            const GLenum queries[6] = {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_BLEND_SRC_RGB,
                                       GL_BLEND_DST_RGB,      GL_BLEND_SRC_ALPHA,      GL_BLEND_DST_ALPHA};
            for (int k = 0; k < 6; ++k)
                vyxgl::glGetIntegerv(queries[k], &previous[k]);
        }
        for (GLuint i = 0; i < HostGLState::kDrawBuffers; ++i)
            vyxgl::glEnablei(GL_BLEND, i);
        Set(equation, source, destination);
    }
    // Changes the equation and factors within the scope.
    void Set(GLenum equation, GLenum source, GLenum destination) const
    {
        for (GLuint i = 0; i < HostGLState::kDrawBuffers; ++i) {
            vyxgl::glBlendEquationSeparatei(i, equation, equation);
            vyxgl::glBlendFuncSeparatei(i, source, destination, source, destination);
        }
    }
    ~ScopedBlend()
    {
        if (inCall) {
            for (GLuint i = 0; i < HostGLState::kDrawBuffers; ++i)
                vyxgl::glDisablei(GL_BLEND, i);
            return;
        }
        vyxgl::glBlendEquationSeparate(static_cast<GLenum>(previous[0]), static_cast<GLenum>(previous[1]));
        vyxgl::glBlendFuncSeparate(static_cast<GLenum>(previous[2]), static_cast<GLenum>(previous[3]),
                                   static_cast<GLenum>(previous[4]), static_cast<GLenum>(previous[5]));
        if (!wasEnabled)
            vyxgl::glDisable(GL_BLEND);
    }
    ScopedBlend(const ScopedBlend&) = delete;
    ScopedBlend& operator=(const ScopedBlend&) = delete;

private:
    bool inCall;
    GLboolean wasEnabled = GL_FALSE;
    GLint previous[6] = {};
};

} // namespace ffglqs
