#pragma once
// What the frame driver's target management shares: making a target anew at
// a size, and clearing one to transparent black.

#include "sdk/GLFunctions.h"
#include "sdk/RenderTarget.h"
#include "sdk/ScopedBindings.h"

namespace vyx {

// Releases and creates; a target is never created over an existing one, and
// false leaves it empty.
inline bool Recreate(ffglqs::RenderTarget& target, int width, int height, GLenum format)
{
    target.Release();
    return target.Create(width, height, format);
}

// Transparent black over the bound draw framebuffer's first `drawBuffers`
// colour attachments. The clear colour is the host's state, so it is left
// alone.
inline void ClearBoundToZero(int drawBuffers = 1)
{
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < drawBuffers; ++i)
        vyxgl::glClearBufferfv(GL_COLOR, i, zero);
}

// Reads of a one-channel target give its red as alpha too (the texture's
// swizzle), so a pass reads the alpha of such a store and of a colour
// texture alike. Leaves no texture bound on the active unit.
inline void ReadRedAsAlpha(const ffglqs::RenderTarget& target)
{
    ffglqs::Scoped2DTextureBinding bind(target.Texture());
    vyxgl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
}

// Transparent black over the whole target. Leaves the viewport at the
// target's size: callers restore the one they found.
inline void ClearToZero(const ffglqs::RenderTarget& target)
{
    ffglqs::ScopedFBOBinding bind(target.Framebuffer());
    ffglqs::SetViewport(0, 0, target.Width(), target.Height());
    ClearBoundToZero();
}

} // namespace vyx
