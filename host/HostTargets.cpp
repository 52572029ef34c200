/*
 * Holds the two GL surfaces of a host frame: the framebuffer drawn into and the texture with the
 * input picture. The output is created, cleared before a frame and read back after it; the input
 * is uploaded with padding and then described by a record for the plugin. Both keep their GL
 * objects from frame to frame and make new storage only when size, format or, for the output, its
 * attachments change. The calls that touch GL need the context current, including the releases.
 */
#include "host/HostTargets.h"

#include <algorithm>
#include <cstring>

namespace vyx::host {

// Makes the framebuffer anew unless it already matches the request. On failure nothing is kept:
// the target ends up released, with size 0x0. Either way, if it had to build, framebuffer 0 is
// bound afterwards.
bool OutputTarget::Create(int width, int height, bool depthStencil, int samples)
{
    samples = std::max(samples, 0);
    // format_ is what is wanted and madeFormat_ what the storage was built with, so a format set
    // since then forces a rebuild. Negative sample counts were raised to 0 above and match a
    // target that is not multisampled.
    if (framebuffer_ != 0 && width == width_ && height == height_ && depthStencil == HasDepthStencil() &&
        samples == samples_ && format_ == madeFormat_)
        return true;
    Release();
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // A multisampled output is a renderbuffer, which cannot be sampled as a texture; otherwise the
    // colour goes into a texture. Only one of colour_ and texture_ is in use at a time.
    if (samples > 0) {
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format_, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    } else {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    }
    if (depthStencil) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        // The sample count must match the colour attachment's, or the framebuffer is incomplete.
        // With 0 samples this call makes ordinary storage, so one call serves both cases.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Recorded even when incomplete, because the Release that follows zeroes the size and sample
    // count again.
    width_ = width;
    height_ = height;
    samples_ = samples;
    madeFormat_ = format_;
    if (!complete)
        Release();
    return complete;
}

void OutputTarget::Release()
{
    if (framebuffer_ != 0)
        glDeleteFramebuffers(1, &framebuffer_);
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
    if (colour_ != 0)
        glDeleteRenderbuffers(1, &colour_);
    if (depthStencil_ != 0)
        glDeleteRenderbuffers(1, &depthStencil_);
    // The zeroed names make a second Release do nothing and make the next Create build from
    // scratch.
    framebuffer_ = 0;
    texture_ = 0;
    colour_ = 0;
    depthStencil_ = 0;
    width_ = 0;
    height_ = 0;
    samples_ = 0;
}

// Leaves the output framebuffer bound. The clear colour goes back to zero, so the request's colour
// does not stay behind in the GL state.
void OutputTarget::Clear(const float rgba[4])
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
}

// Replaces `image` with one of the output's size: 8-bit RGBA, bottom row first as GL delivers it.
void OutputTarget::Read(Image& image) const
{
    image = Image(width_, height_);
    GLuint resolved = 0;
    GLuint resolvedColour = 0;
    if (samples_ > 0) {
        // Samples cannot be read; their average, one per pixel, can.
        glGenRenderbuffers(1, &resolvedColour);
        glBindRenderbuffer(GL_RENDERBUFFER, resolvedColour);
        // Uses the format the output was built with, not format_, which may have been changed for
        // a later build. Resolving needs both sides to match in format and size.
        glRenderbufferStorage(GL_RENDERBUFFER, madeFormat_, width_, height_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &resolved);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColour);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        // Copying from a multisampled framebuffer to a single-sampled one of the same size is what
        // does the averaging.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samples_ > 0 ? resolved : framebuffer_);
    // A plugin may have changed the pixel-store state; the read needs tight rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With four bytes per pixel each row is already a multiple of 4, so alignment 4 adds no gap. A
    // leftover row length or skip would shift the rows or write past the image's buffer.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // The resolve objects live for one read only. Without multisampling this is skipped, and the
    // output stays bound for reading.
    if (resolved != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &resolved);
        glDeleteRenderbuffers(1, &resolvedColour);
    }
}

void InputTexture::Release()
{
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
    texture_ = 0;
    width_ = height_ = hardwareWidth_ = hardwareHeight_ = 0;
    staging_.clear();
}

// Gives false only for an empty picture. The texture keeps its name across uploads, even when its
// storage is made anew.
bool InputTexture::Upload(const Image& picture, int padding)
{
    if (picture.Empty())
        return false;
    // Padding goes on the right and the top, and a negative one counts as 0. A 100x50 picture with
    // padding 16 makes a 116x66 texture, with a stride of 464 bytes and 30624 bytes in all.
    const int hardwareWidth = picture.width + std::max(padding, 0);
    const int hardwareHeight = picture.height + std::max(padding, 0);
    const bool resized = texture_ == 0 || hardwareWidth != hardwareWidth_ || hardwareHeight != hardwareHeight_ ||
                         format_ != madeFormat_;
    if (texture_ == 0)
        glGenTextures(1, &texture_);
    width_ = picture.width;
    height_ = picture.height;
    hardwareWidth_ = hardwareWidth;
    hardwareHeight_ = hardwareHeight;

    // The whole texture is uploaded at once: the picture at the bottom left,
    // magenta elsewhere.
    const std::size_t stride = static_cast<std::size_t>(hardwareWidth) * 4;
    staging_.resize(stride * static_cast<std::size_t>(hardwareHeight));
    static const std::uint8_t kMagenta[4] = {255, 0, 255, 255};
    // The whole buffer is refilled on each upload, so a smaller picture leaves no remains of the
    // last one. Magenta makes it easy to spot an effect that samples beyond the picture.
    for (std::size_t i = 0; i < staging_.size(); i += 4)
        std::memcpy(&staging_[i], kMagenta, 4);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&staging_[static_cast<std::size_t>(y) * stride], picture.Pixel(0, y), static_cast<std::size_t>(picture.width) * 4);

    glBindTexture(GL_TEXTURE_2D, texture_);
    // The staging rows are tightly packed, so leftover unpack settings would skew the upload or
    // read outside the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    if (resized) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_), hardwareWidth, hardwareHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, staging_.data());
        madeFormat_ = format_;
        // GL's default minifying filter expects mipmaps; with only level 0 present the texture
        // would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        // Size and format are unchanged, so the existing storage and its parameters are reused and
        // only the texels are replaced.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, hardwareWidth, hardwareHeight, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Describes the last upload: Width and Height are the picture, the hardware sizes the padded
// texture. Before the first upload or after Release the handle is 0, so there is nothing to
// sample.
FFGLTextureStruct InputTexture::Record() const
{
    FFGLTextureStruct record{};
    record.Width = static_cast<FFUInt32>(width_);
    record.Height = static_cast<FFUInt32>(height_);
    record.HardwareWidth = static_cast<FFUInt32>(hardwareWidth_);
    record.HardwareHeight = static_cast<FFUInt32>(hardwareHeight_);
    record.Handle = texture_;
    return record;
}

} // namespace vyx::host
