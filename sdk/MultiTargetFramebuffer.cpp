/*
 * Create builds one framebuffer over the textures of equally sized targets and records their
 * common size; on failure it undoes its own work through Release. After Create, a non-zero
 * framebuffer is therefore a complete one. Both methods call GL directly, so a context must be
 * current.
 */
#include "sdk/MultiTargetFramebuffer.h"

#include "sdk/ScopedBindings.h"

using namespace vyxgl;

namespace ffglqs {

bool MultiTargetFramebuffer::Create(std::initializer_list<const RenderTarget*> targets)
{
    const int count = static_cast<int>(targets.size());
    if (framebuffer != 0 || count == 0 || count > kMaxAttachments)
        return false;
    // Read only after the count check, since an empty list has no first target to compare with.
    const RenderTarget& first = **targets.begin();
    for (const RenderTarget* target : targets)
        if (!target->Exists() || target->Width() != first.Width() || target->Height() != first.Height())
            return false;

    glGenFramebuffers(1, &framebuffer);
    bool complete = false;
    {
        // The binding ends with this inner scope, before a failure can reach Release and delete
        // the framebuffer.
        ScopedFBOBinding bind(framebuffer);
        GLenum buffers[kMaxAttachments] = {};
        int i = 0;
        for (const RenderTarget* target : targets) {
            buffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
            glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, target->Texture(), 0);
            ++i;
        }
        // The draw buffers are the framebuffer's own state: set once here.
        glDrawBuffers(count, buffers);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        Release();
        return false;
    }
    width = first.Width();
    height = first.Height();
    return true;
}

void MultiTargetFramebuffer::Release()
{
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    width = 0;
    height = 0;
}

} // namespace ffglqs
