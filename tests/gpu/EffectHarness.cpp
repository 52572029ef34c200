/*
 * Runs an effect offscreen against a real GL context and exposes its inner state to tests. A
 * harness object owns an output texture with its framebuffer and one input texture; Create must
 * come first, then SetInput, then Process, after which ReadOutput fetches the pixels.
 * ProcessTestSubject folds the input and process steps into one call for a numbered frame. The
 * inspector functions in the second half reach into an FXBase and hand back copied values, GL
 * handles or references to its render targets, and ReadTexture turns such a framebuffer handle
 * into floats.
 */
#include "tests/gpu/EffectHarness.h"

#include "host/TestSubject.h"
#include "sdk/ScopedBindings.h"

using namespace vyxgl;

namespace vyx::test {

bool EffectHarness::Create(int width, int height)
{
    // Drops the input texture as well as the output, so SetInput has to be called again after each
    // Create and before Process.
    Release();
    outWidth = width;
    outHeight = height;
    // The viewport starts as the full output; a test that wants a sub-rectangle calls SetViewport
    // after Create, since this would overwrite it.
    SetViewport(0, 0, width, height);
    glGenTextures(1, &outTexture);
    glBindTexture(GL_TEXTURE_2D, outTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &outFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, outFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // On false the texture and framebuffer still exist and stay owned by the harness until
    // Release.
    return complete;
}

void EffectHarness::Release()
{
    if (outFramebuffer)
        glDeleteFramebuffers(1, &outFramebuffer);
    if (outTexture)
        glDeleteTextures(1, &outTexture);
    if (inputTexture)
        glDeleteTextures(1, &inputTexture);
    // Zeroed names make a second Release, or the one at the start of Create, skip the deletes.
    outFramebuffer = outTexture = inputTexture = 0;
}

// Uploads tightly packed RGBA bytes into the lower corner of a larger texture. rgba must hold at
// least width * height * 4 bytes, as the copy does not check. A 100x50 picture with pad 4 becomes
// a 104x54 texture, so valid U ends at 100/104, about 0.96.
void EffectHarness::SetInput(const std::vector<std::uint8_t>& rgba, int width, int height, int pad)
{
    if (!inputTexture)
        glGenTextures(1, &inputTexture);
    const int hardwareWidth = width + pad;
    const int hardwareHeight = height + pad;
    // Padding is opaque magenta, so reading past maxUV shows at once.
    std::vector<std::uint8_t> padded(static_cast<size_t>(hardwareWidth * hardwareHeight * 4), 0);
    for (int y = 0; y < hardwareHeight; ++y)
        for (int x = 0; x < hardwareWidth; ++x) {
            // Source and destination strides differ: with width 100 and pad 4, pixel (0, 1) is
            // read from byte 400 but written to byte 416.
            std::uint8_t* p = &padded[static_cast<size_t>((y * hardwareWidth + x) * 4)];
            if (x < width && y < height) {
                const std::uint8_t* s = &rgba[static_cast<size_t>((y * width + x) * 4)];
                p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = s[3];
            } else {
                p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
            }
        }
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hardwareWidth, hardwareHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, padded.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // With linear filtering, a sample exactly on the picture's padded edge already blends in half
    // magenta, so the effect has to stay half a texel inside to avoid it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Carries both sizes, because the effect needs picture size over hardware size to find maxUV.
    // Rebuilt on each upload so the handle follows a recreated texture.
    inputRecord = {static_cast<FFUInt32>(width), static_cast<FFUInt32>(height),
                   static_cast<FFUInt32>(hardwareWidth), static_cast<FFUInt32>(hardwareHeight),
                   inputTexture};
}

void EffectHarness::SetViewport(int x, int y, int width, int height)
{
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

FFResult EffectHarness::ProcessTestSubject(FXBase& effect, int frame, double fps)
{
    const vyx::host::Image input = vyx::host::RenderTestSubject(frame, outWidth, outHeight, fps);
    SetInput(input.rgba, outWidth, outHeight, 4);
    // Frame number becomes seconds: frame 30 at 60 fps gives a host time of 0.5. fps must not be
    // zero.
    return Process(effect, frame / fps);
}

FFResult EffectHarness::Process(FXBase& effect, double hostTime, float barPhase)
{
    // Time and beat are handed over before ProcessOpenGL so that the frame is drawn with them;
    // tempo is fixed at 120 and only the bar phase varies.
    effect.SetTime(hostTime);
    effect.SetBeatInfo(120.0f, barPhase);
    FFGLTextureStruct* inputs[1] = {&inputRecord};
    ProcessOpenGLStruct frame{1, inputs, outFramebuffer};
    // The effect gets the output framebuffer both as the current binding and in the frame struct,
    // as a host would supply it.
    glBindFramebuffer(GL_FRAMEBUFFER, outFramebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    const FFResult result = effect.ProcessOpenGL(frame);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

// Sends a frame with zero inputs and a null input array. Time and beat are left as the last
// Process set them.
FFResult EffectHarness::ProcessWithoutInput(FXBase& effect)
{
    ProcessOpenGLStruct frame{0, nullptr, outFramebuffer};
    glBindFramebuffer(GL_FRAMEBUFFER, outFramebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    const FFResult result = effect.ProcessOpenGL(frame);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

// Returns rows bottom first, as glReadPixels does, which matches the row order SetInput uploads.
std::vector<std::uint8_t> EffectHarness::ReadOutput() const
{
    std::vector<std::uint8_t> pixels(static_cast<size_t>(outWidth * outHeight * 4));
    ffglqs::ScopedFBOBinding bind(outFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, outWidth, outHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// Takes a framebuffer, not a texture name. Reading as GL_FLOAT keeps negative and above-one values
// of float targets. Channel c of pixel (x, y) is at (y * width + x) * 4 + c.
std::vector<float> EffectHarness::ReadTexture(GLuint framebuffer, int width, int height)
{
    std::vector<float> values(static_cast<size_t>(width * height * 4));
    ffglqs::ScopedFBOBinding bind(framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, values.data());
    return values;
}

} // namespace vyx::test

vyx::test::FXBaseInspectorView FXBaseInspector::View(const FXBase& fx)
{
    // Filled by position, so the order here must follow the fields of FXBaseInspectorView;
    // swapping two of the same type would still compile.
    return {fx.fieldTarget.Texture(),
            fx.physicsFieldTargets[fx.physicsIndex].Texture(),
            fx.scaledTarget.Texture(),
            fx.fieldWidth,
            fx.fieldHeight,
            fx.scaledWidth,
            fx.scaledHeight,
            fx.physicsWarmup,
            fx.fieldStableWarmup,
            fx.barsElapsed,
            fx.stabilising,
            fx.revealing,
            fx.inputStableWidth,
            fx.inputStableHeight,
            fx.inputStableWarmup,
            fx.revealWarmup,
            fx.motionWarmup,
            fx.frameDt,
            fx.captureWidth,
            fx.captureHeight,
            fx.debrisFrame,
            fx.particleClock,
            fx.debrisIndex};
}

vyx::test::FXBaseFamilyTextures FXBaseInspector::FamilyTextures(const FXBase& fx)
{
    const ffglqs::RenderTarget& layer = fx.debrisLayers.colours[0];
    // Slot 0 is taken whatever inputStableIndex and revealIndex say, so the reveal texture here
    // may not belong to the framebuffer RevealFramebuffer returns.
    return {fx.inputStableTargets[0].Texture(), fx.revealTargets[0].Texture(), fx.scaledTarget.Texture(),
            fx.captureTarget.Texture(), layer.Texture(), layer.Width(), layer.Height()};
}

GLuint FXBaseInspector::StableFieldFramebuffer(const FXBase& fx)
{
    return fx.fieldStableTargets[fx.fieldStableIndex].Framebuffer();
}

GLuint FXBaseInspector::StableInputAlphaFramebuffer(const FXBase& fx)
{
    // The alpha targets have no index of their own here; they are looked up with inputStableIndex.
    return fx.inputStableAlphaTargets[fx.inputStableIndex].Framebuffer();
}

GLuint FXBaseInspector::RevealFramebuffer(const FXBase& fx)
{
    return fx.revealTargets[fx.revealIndex].Framebuffer();
}

GLuint FXBaseInspector::MotionFramebuffer(const FXBase& fx)
{
    return fx.motionTargets[fx.motionIndex].Framebuffer();
}

GLuint FXBaseInspector::CurrentPhysicsFramebuffer(const FXBase& fx)
{
    return fx.physicsFieldTargets[fx.physicsIndex].Framebuffer();
}

void FXBaseInspector::SetTileCulling(FXBase& fx, bool on)
{
    fx.tileCullingEnabled = on;
}

const ffglqs::RenderTarget& FXBaseInspector::InertiaField(const FXBase& fx)
{
    return fx.inertiaFieldTargets[1];
}

const ffglqs::RenderTarget& FXBaseInspector::WideSlope(const FXBase& fx)
{
    return fx.wideSlopeTarget;
}

GLuint FXBaseInspector::CurrentSpringFramebuffer(const FXBase& fx)
{
    // Springs are looked up with physicsIndex, so this slot matches the one
    // CurrentPhysicsFramebuffer returns.
    return fx.springTargets[fx.physicsIndex].Framebuffer();
}

GLuint FXBaseInspector::FieldFramebuffer(const FXBase& fx)
{
    return fx.fieldTarget.Framebuffer();
}

// The reference stays on the slot chosen now; once physicsIndex changes, call again to get the
// current one.
const ffglqs::RenderTarget& FXBaseInspector::CurrentPhysicsField(const FXBase& fx)
{
    return fx.physicsFieldTargets[fx.physicsIndex];
}

// slot is not range-checked and must be a valid index into physicsFieldTargets.
GLuint FXBaseInspector::PhysicsFramebuffer(const FXBase& fx, int slot)
{
    return fx.physicsFieldTargets[slot].Framebuffer();
}

bool FXBaseInspector::EnsureDebrisTargets(FXBase& fx, int width, int height)
{
    return fx.EnsureDebrisTargets(width, height);
}

// Lists the capture target, then all slot 0 targets, then all slot 1 targets. With two state pairs
// A and B the order is capture, A0, B0, atlas 0, A1, B1, atlas 1. The pointers refer into fx and
// must not outlive it.
std::vector<const ffglqs::RenderTarget*> FXBaseInspector::DebrisTargets(const FXBase& fx)
{
    std::vector<const ffglqs::RenderTarget*> targets = {&fx.captureTarget};
    for (int k = 0; k < 2; ++k) {
        for (const ffglqs::RenderTarget (&pair)[2] : fx.debrisStateTargets)
            targets.push_back(&pair[k]);
        targets.push_back(&fx.debrisAtlasTargets[k]);
    }
    return targets;
}

vyx::test::FXBaseMemoryView FXBaseInspector::Memory(const FXBase& fx)
{
    // Also positional, with the four capture times copied one by one, so the result is a snapshot
    // that later frames do not alter.
    return {fx.historyHead,
            fx.historyWidth,
            fx.historyHeight,
            fx.lastCaptureTime,
            {fx.captureTimes[0], fx.captureTimes[1], fx.captureTimes[2], fx.captureTimes[3]},
            fx.preWidth,
            fx.preHeight,
            fx.stateWidth,
            fx.stateHeight,
            fx.stateIndex,
            fx.stateTimeStep,
            fx.lastStateTime};
}

const ffglqs::RenderTarget& FXBaseInspector::HistoryTarget(const FXBase& fx, int slot)
{
    return fx.historyTargets[slot];
}

const ffglqs::RenderTarget& FXBaseInspector::PreTarget(const FXBase& fx)
{
    return fx.preTarget;
}

const ffglqs::RenderTarget& FXBaseInspector::StateTarget(const FXBase& fx, int slot)
{
    return fx.stateTargets[slot];
}

const ffglqs::RenderTarget& FXBaseInspector::CurrentStateTarget(const FXBase& fx)
{
    return fx.stateTargets[fx.stateIndex];
}
