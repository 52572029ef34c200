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

// Transparent black over the bound draw framebuffer's colour. The clear
// colour is the host's state, so it is left alone.
inline void ClearBoundToZero()
{
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    vyxgl::glClearBufferfv(GL_COLOR, 0, zero);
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
