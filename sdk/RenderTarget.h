#pragma once
// A colour texture with a framebuffer around it: linear filtering, clamped
// edges, no mipmaps, no depth or stencil. Created and released explicitly
// at the points the frame driver chooses; the destructor makes no GL call.

#include "sdk/GLFunctions.h"

namespace ffglqs {

class RenderTarget {
public:
    // Fails at once when the target already exists: callers release first,
    // so a re-creation is always visible at the call site. Restores the
    // framebuffer binding it found and leaves no 2D texture bound on the
    // active unit, so it is safe in the middle of a frame.
    bool Create(int width, int height, GLenum internalFormat);
    void Release();

    bool Exists() const { return framebuffer != 0; }
    int Width() const { return width; }
    int Height() const { return height; }
    GLenum Format() const { return internalFormat; }
    GLuint Framebuffer() const { return framebuffer; }
    GLuint Texture() const { return texture; }
    // The texture's storage in bytes, as its format packs it; 0 when none.
    long long Bytes() const;

    // A test's stand-in for a driver that runs out of memory: while set,
    // Create fails for every size and format the veto says yes to, as an
    // allocation that failed. The plugin never sets it.
    using CreationVeto = bool (*)(int width, int height, GLenum internalFormat);
    static void SetCreationVeto(CreationVeto veto);

private:
    int width = 0;
    int height = 0;
    GLenum internalFormat = 0;
    GLuint framebuffer = 0;
    GLuint texture = 0;
};

} // namespace ffglqs
