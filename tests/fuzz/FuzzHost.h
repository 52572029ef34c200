#pragma once
// The host side of the fuzz target: one headless context for the whole
// process, the host's output framebuffer (32-bit float, so a NaN or an
// out-of-range colour the plugin writes survives the read-back), the input
// pictures it hands over, and the strict check around every plugin call.

#include "host/GL.h"
#include "host/GLContext.h"

#include "sdk/FFGL.h"

#include <string>
#include <vector>

namespace vyx::fuzz {

// Prints what went wrong and aborts, so libFuzzer keeps the input.
[[noreturn]] void Violation(const std::string& what);

class FuzzHost {
public:
    // Creates the context and the input pictures; false with `error` set.
    bool Create(std::string& error);

    // The host's framebuffer for the next frames, re-made on a size change.
    void SetFrameSize(int width, int height);
    int FrameWidth() const { return width_; }
    int FrameHeight() const { return height_; }
    GLuint Framebuffer() const { return framebuffer_; }

    // Hands the plugin the host's state (its framebuffer bound, the viewport
    // set to it, everything else at the GL default), makes the call, and
    // stops on any state the call left changed or any GL error pending.
    FFMixed CheckedCall(FFUInt32 code, FFMixed input, FFInstanceID id, const char* what);

    // Fills the output with a colour no valid premultiplied picture has, so
    // a pixel the plugin leaves undrawn fails the output check.
    void FillOutputWithSentinel();
    // Reads the output back and stops on a NaN, an infinity or a pixel that
    // is not valid premultiplied colour.
    void CheckOutput(const char* what);

    // Stops when GL objects exist that did not exist when the host was
    // created: with every instance de-instantiated, whatever the plugin
    // made must be gone. LeakSanitizer cannot see these: the driver keeps
    // them reachable.
    void CheckNoGLObjectsLeft(const char* what) const;

    // Textures holding pictures, each with its true record; the first is
    // larger than its picture (texture coordinates end below 1).
    const std::vector<FFGLTextureStruct>& Pictures() const { return pictures_; }
    // A name that is a texture object but has no storage at all.
    GLuint EmptyTexture() const { return emptyTexture_; }

private:
    GLuint UploadPicture(int frame, int width, int height, int padding, bool opaque);
    static std::vector<int> CountGLObjects();

    host::GLContext context_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<FFGLTextureStruct> pictures_;
    GLuint emptyTexture_ = 0;
    std::vector<float> readBack_;
    std::vector<int> hostObjects_;
};

} // namespace vyx::fuzz
