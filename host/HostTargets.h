#pragma once
// The host's own GL objects around a plugin: the output framebuffer it binds
// for the plugin and the input texture it hands over. Created and released
// explicitly while the host's context is current.

#include "host/GL.h"
#include "host/Image.h"

#include "sdk/FFGL.h"

namespace vyx::host {

// An RGBA8 texture (or another colour format, SetFormat) behind a
// framebuffer object, at the output size; with
// `depthStencil`, a depth and stencil buffer of the host's own as well, as a
// 3D host's framebuffer has. With `samples` above 0 the colour (and depth
// and stencil) are multisampled renderbuffers instead, as a host that
// smooths its own edges draws into; Read resolves them.
class OutputTarget {
public:
    bool Create(int width, int height, bool depthStencil = false, int samples = 0);
    void Release();
    // The colour format of the targets created from now on: GL_RGBA8, or
    // GL_SRGB8_ALPHA8 as a host that keeps its pictures sRGB-encoded has.
    void SetFormat(GLenum format) { format_ = format; }

    GLuint Framebuffer() const { return framebuffer_; }
    bool HasDepthStencil() const { return depthStencil_ != 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Fills the target with one premultiplied colour.
    void Clear(const float rgba[4]);
    // The target's pixels, bottom row first.
    void Read(Image& image) const;

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    GLuint depthStencil_ = 0; // renderbuffer
    GLuint colour_ = 0;       // multisampled renderbuffer, instead of the texture
    int samples_ = 0;
    int width_ = 0;
    int height_ = 0;
    GLenum format_ = GL_RGBA8;
    GLenum madeFormat_ = GL_RGBA8;
};

// The picture the plugin reads, in a texture larger than the picture so the
// plugin must honour the visible part (maxUV below 1). The extra texels are
// opaque magenta: a plugin that samples past the picture shows it at once.
class InputTexture {
public:
    void Release();
    // (Re)allocates when the picture or padding size changes and uploads.
    bool Upload(const Image& picture, int padding);
    // The format the texture is stored in from the next upload on: GL_RGBA8,
    // GL_SRGB8_ALPHA8 (the picture's bytes kept as sRGB-encoded, as OBS
    // hands them over) or GL_RGBA16F (a host working in half float). The
    // picture's bytes go in as they are, each format holding them exactly.
    void SetFormat(GLenum format) { format_ = format; }

    FFGLTextureStruct Record() const;
    GLuint Handle() const { return texture_; }

private:
    GLuint texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    int hardwareWidth_ = 0;
    int hardwareHeight_ = 0;
    GLenum format_ = GL_RGBA8;
    GLenum madeFormat_ = GL_RGBA8;
    std::vector<std::uint8_t> staging_;
};

} // namespace vyx::host
