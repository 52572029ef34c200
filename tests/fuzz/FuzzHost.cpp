/*
 * Renders the host's side of a plugin call and judges what the plugin did to it. Create makes the
 * context, the input textures and the output framebuffer, then counts the GL objects as a baseline
 * for the leak check. For a frame the caller fills the output with the sentinel, goes through
 * CheckedCall, and reads the output back with CheckOutput if the call succeeded. The stages share
 * the framebuffer and its current size. A failed check ends in Violation, which aborts the
 * process, so code after a check can rely on it having passed.
 */
#include "tests/fuzz/FuzzHost.h"

#include "host/GLState.h"
#include "host/TestSubject.h"

#include "sdk/PluginMain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vyx::fuzz {
namespace {

// Float rounding in the plugin's shaders, nothing more: a real fault puts
// colour above alpha by far more.
constexpr float kTolerance = 1e-3f;

// The sentinel: colour above alpha, never a valid premultiplied pixel.
constexpr float kSentinel[4] = {0.75f, 0.0f, 0.75f, 0.25f};

// GL object kinds, checked by name among the first names: the driver hands
// out the lowest free name, so a few live instances stay far below.
constexpr GLuint kNamesChecked = 4096;
// One row per kind of GL object. The row order is also the order of the counts from
// CountGLObjects, which the leak check uses to put a name to each difference.
struct ObjectKind {
    const char* name;
    GLboolean (*exists)(GLuint);
};
const ObjectKind kObjectKinds[] = {
    {"textures", glIsTexture},     {"framebuffers", glIsFramebuffer}, {"renderbuffers", glIsRenderbuffer},
    {"buffers", glIsBuffer},       {"vertex arrays", glIsVertexArray}, {"programs", glIsProgram},
    {"shaders", glIsShader},       {"samplers", glIsSampler},         {"queries", glIsQuery},
};

// The finite test has to come first: comparisons with NaN are false, so a NaN would slip through
// the range tests below. Alpha must lie in 0 to 1 and each colour in 0 to alpha, give or take the
// tolerance. The sentinel fails on red, as 0.75 is above 0.25 + 0.001.
bool ValidPixel(const float* p)
{
    for (int c = 0; c < 4; ++c)
        if (!std::isfinite(p[c]))
            return false;
    const float alpha = p[3];
    if (alpha < -kTolerance || alpha > 1.0f + kTolerance)
        return false;
    for (int c = 0; c < 3; ++c)
        if (p[c] < -kTolerance || p[c] > alpha + kTolerance)
            return false;
    return true;
}

} // namespace

void Violation(const std::string& what)
{
    std::fprintf(stderr, "\n==== host-call fuzzer: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool FuzzHost::Create(std::string& error)
{
    if (!context_.Create(error))
        return false;
    // A picture in a larger texture, one filling its texture exactly, a
    // single texel, and an opaque picture for the luma key.
    const struct {
        // Padding is added to both sides: the first picture, 48 x 27 with 16, sits in a 64 x 43
        // texture, so its coordinates end at 48/64 = 0.75 across and 27/43, about 0.63, up.
        int frame, width, height, padding;
        bool opaque;
    } kPictures[] = {{3, 48, 27, 16, false}, {9, 32, 32, 0, false}, {0, 1, 1, 0, false}, {5, 64, 36, 4, true}};
    for (const auto& p : kPictures) {
        const GLuint texture = UploadPicture(p.frame, p.width, p.height, p.padding, p.opaque);
        pictures_.push_back({static_cast<FFUInt32>(p.width), static_cast<FFUInt32>(p.height),
                             static_cast<FFUInt32>(p.width + p.padding), static_cast<FFUInt32>(p.height + p.padding),
                             texture});
    }
    glGenTextures(1, &emptyTexture_);
    glBindTexture(GL_TEXTURE_2D, emptyTexture_); // binding once makes the name a texture object
    glBindTexture(GL_TEXTURE_2D, 0);
    SetFrameSize(64, 36);
    // Counted last, so that the host's own textures and framebuffer are part of the baseline.
    // Later size changes reuse the same two names and leave the counts as they are.
    hostObjects_ = CountGLObjects();
    // GL keeps an error pending until it is read, so this one query covers the whole set-up above.
    if (glGetError() != GL_NO_ERROR) {
        error = "the host's own GL set-up left a GL error";
        return false;
    }
    return true;
}

GLuint FuzzHost::UploadPicture(int frame, int width, int height, int padding, bool opaque)
{
    host::TestSubjectOptions options;
    options.opaqueBackground = opaque;
    const host::Image picture = host::RenderTestSubject(frame, width, height, 30.0, options);
    // Past the picture: opaque magenta, as the host driver pads.
    const int hardwareWidth = width + padding;
    const int hardwareHeight = height + padding;
    std::vector<std::uint8_t> texels(static_cast<size_t>(hardwareWidth) * hardwareHeight * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 255;
        texels[i + 1] = 0;
        texels[i + 2] = 255;
        texels[i + 3] = 255;
    }
    // Rows are hardwareWidth texels apart, not width, so the picture lands in the corner at texel
    // 0,0 and the magenta stays to its right and in the rows after it.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                texels[(static_cast<size_t>(y) * hardwareWidth + x) * 4 + c] = picture.Pixel(x, y)[c];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hardwareWidth, hardwareHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Both sizes must be above zero, since an attachment without area makes the framebuffer incomplete
// and stops the run. The names are generated once and only the texture's storage is replaced, so
// Framebuffer() keeps its value across sizes. New storage has undefined content until something is
// drawn or cleared.
void FuzzHost::SetFrameSize(int width, int height)
{
    if (framebuffer_ != 0 && width == width_ && height == height_)
        return;
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &colour_);
    }
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Violation("the host's own float framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width_ = width;
    height_ = height;
}

FFMixed FuzzHost::CheckedCall(FFUInt32 code, FFMixed input, FFInstanceID id, const char* what)
{
    host::ResetHostGLState(framebuffer_, width_, height_);
    // Errors must be cleared out before the call, or one raised by the host's set-up would be
    // blamed on the plugin.
    if (const GLenum pending = glGetError(); pending != GL_NO_ERROR)
        Violation(std::string("the host's own state set-up left ") + host::GLErrorName(pending));
    const host::GLStateSnapshot before = host::GLStateSnapshot::Capture();

    const FFMixed result = vyx::PlugMain(code, input, id);

    std::string problems;
    for (const std::string& line : host::GLStateSnapshot::Capture().Differences(before))
        problems += "\n  " + line;
    // Each glGetError returns one pending flag, and several may be set, so it is asked repeatedly.
    // The limit of 8 ends the loop even if the driver keeps reporting an error, as it may once a
    // context is lost.
    for (int i = 0; i < 8; ++i) {
        const GLenum pending = glGetError();
        if (pending == GL_NO_ERROR)
            break;
        problems += std::string("\n  pending ") + host::GLErrorName(pending);
    }
    if (!problems.empty())
        Violation("code " + std::to_string(code) + " (" + what + ") left the host's GL state changed:" + problems);
    return result;
}

// glClear obeys the scissor box and the colour mask, so this relies on both being at their
// defaults. The clear colour is put back to the GL default of zero afterwards.
void FuzzHost::FillOutputWithSentinel()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(kSentinel[0], kSentinel[1], kSentinel[2], kSentinel[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Covers the whole framebuffer, whatever viewport the plugin was given, and stops at the first bad
// pixel. A reported (0.75, 0, 0.75, 0.25) is the sentinel, meaning the pixel was not drawn. Row 0
// is the bottom row, as glReadPixels delivers it.
void FuzzHost::CheckOutput(const char* what)
{
    readBack_.assign(static_cast<size_t>(width_) * height_ * 4, 0.0f);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Makes the rows arrive tightly packed, which the index below depends on: at width 64, pixel
    // 2,1 starts at float (1 * 64 + 2) * 4 = 264.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, readBack_.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float* p = &readBack_[(static_cast<size_t>(y) * width_ + x) * 4];
            if (ValidPixel(p))
                continue;
            char text[200];
            std::snprintf(text, sizeof text, "%s: output pixel %d,%d of %dx%d is (%g, %g, %g, %g)", what, x, y,
                          width_, height_, static_cast<double>(p[0]), static_cast<double>(p[1]),
                          static_cast<double>(p[2]), static_cast<double>(p[3]));
            Violation(text);
        }
}

std::vector<int> FuzzHost::CountGLObjects()
{
    std::vector<int> counts;
    for (const ObjectKind& kind : kObjectKinds) {
        int count = 0;
        // Starts at 1 because name 0 is never an object. The glIs queries raise no GL error for
        // unused names, so probing the full range leaves nothing pending.
        for (GLuint name = 1; name <= kNamesChecked; ++name)
            count += kind.exists(name) == GL_TRUE ? 1 : 0;
        counts.push_back(count);
    }
    return counts;
}

void FuzzHost::CheckNoGLObjectsLeft(const char* what) const
{
    const std::vector<int> now = CountGLObjects();
    std::string left;
    // Any difference counts, in either direction: two textures too many read as "2 textures",
    // while a host texture the plugin deleted reads as "-1 textures".
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != hostObjects_[i])
            left += " " + std::to_string(now[i] - hostObjects_[i]) + " " + kObjectKinds[i].name;
    if (!left.empty())
        Violation(std::string(what) + ": GL objects left behind:" + left);
}

} // namespace vyx::fuzz
