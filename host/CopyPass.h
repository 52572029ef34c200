#pragma once
// The benchmark's baseline: the cheapest honest full-screen pass, a copy of
// the visible part of the input texture into the output framebuffer.

#include "host/GL.h"

#include <string>

namespace vyx::host {

class CopyPass {
public:
    bool Create(std::string& error);
    void Release();
    // Draws into whatever framebuffer and viewport are bound, and leaves the
    // host's default state (no program, no vertex array, no texture) behind.
    void Draw(GLuint texture, float maxU, float maxV);

private:
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint maxUVLocation_ = -1;
};

} // namespace vyx::host
