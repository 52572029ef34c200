#include "sdk/RenderTarget.h"

#include "sdk/ScopedBindings.h"

using namespace vyxgl;

namespace ffglqs {
namespace {

RenderTarget::CreationVeto gVeto = nullptr;

} // namespace

void RenderTarget::SetCreationVeto(CreationVeto veto)
{
    gVeto = veto;
}

bool RenderTarget::Create(int newWidth, int newHeight, GLenum newFormat)
{
    if (framebuffer != 0 || newWidth <= 0 || newHeight <= 0)
        return false;
    if (gVeto != nullptr && gVeto(newWidth, newHeight, newFormat))
        return false;
    // A size beyond the driver's limit would leave GL_INVALID_VALUE for the
    // host, and some drivers fall over trying: refused before asking.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (newWidth > limit || newHeight > limit)
        return false;

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLenum type = newFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(newFormat), newWidth, newHeight, 0, GL_RGBA,
                 type, nullptr);
    // Within the limit the allocation itself can still fail (out of memory).
    // GL's error flags are the host's, and one it left pending would read
    // as ours: what GL reports of the texture's storage says instead, and
    // the framebuffer's completeness below.
    GLint madeWidth = 0, madeHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &madeWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &madeHeight);
    if (madeWidth != newWidth || madeHeight != newHeight) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
        texture = 0;
        return false;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &framebuffer);
    bool complete = false;
    {
        ScopedFBOBinding bind(framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        Release();
        return false;
    }
    width = newWidth;
    height = newHeight;
    internalFormat = newFormat;
    return true;
}

long long RenderTarget::Bytes() const
{
    if (texture == 0)
        return 0;
    long long texelBytes = 0;
    switch (internalFormat) {
    case GL_RGBA8: texelBytes = 4; break;
    case GL_R16F: texelBytes = 2; break;
    case GL_R16: texelBytes = 2; break;
    case GL_R32F: texelBytes = 4; break;
    case GL_RG32F: texelBytes = 8; break;
    case GL_RGBA16F: texelBytes = 8; break;
    case GL_RGBA16: texelBytes = 8; break;
    case GL_RGBA32F: texelBytes = 16; break;
    default: texelBytes = 16; break; // no format of ours is larger
    }
    return texelBytes * width * height;
}

void RenderTarget::Release()
{
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    if (texture != 0)
        glDeleteTextures(1, &texture);
    framebuffer = 0;
    texture = 0;
    width = 0;
    height = 0;
    internalFormat = 0;
}

} // namespace ffglqs
