#pragma once
// A framebuffer that draws into the colour textures of several render
// targets at once (attachments 0, 1, ... in the order given), for a pass
// that computes several outputs from the same inputs: one draw instead of
// one per output. It owns only the framebuffer; the textures belong to
// their targets, which are released after it. Created and released
// explicitly; the destructor makes no GL call.

#include "sdk/RenderTarget.h"

#include <initializer_list>

namespace ffglqs {

class MultiTargetFramebuffer {
public:
    static constexpr int kMaxAttachments = 4;

    // Fails when it exists already, when a target is missing, when the
    // targets differ in size, or when the framebuffer is incomplete.
    // Restores the framebuffer binding it found.
    bool Create(std::initializer_list<const RenderTarget*> targets);
    void Release();

    bool Exists() const { return framebuffer != 0; }
    GLuint Framebuffer() const { return framebuffer; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

} // namespace ffglqs
