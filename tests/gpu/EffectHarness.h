#pragma once
// Drives an effect instance in-process as a host would, for white-box frame
// tests: an input texture (optionally padded, so maxUV is below 1), the
// host's own output framebuffer and viewport, and read-back.

#include "fx/FXBase.h"
#include "sdk/GLFunctions.h"

#include <cstdint>
#include <vector>

namespace vyx::test {

// Straight access to FXBase's private pipeline state.
struct FXBaseInspectorView {
    GLuint fieldTexture;
    GLuint physicsTexture;
    GLuint scaledTexture;
    int fieldWidth, fieldHeight;
    int scaledWidth, scaledHeight;
    int physicsWarmup;
    int fieldStableWarmup;
    float barsElapsed;
    bool stabilising, revealing;
    int inputStableWidth, inputStableHeight;
    int inputStableWarmup, revealWarmup, motionWarmup;
    float frameDt;
    int captureWidth, captureHeight;
    unsigned debrisFrame;
    float particleClock;
    int debrisIndex;
};

// The effect memory's bookkeeping: echo ring, pre-pass and state passes.
struct FXBaseMemoryView {
    int historyHead;
    int historyWidth, historyHeight;
    double lastCaptureTime;
    double captureTimes[4];
    int preWidth, preHeight;
    int stateWidth, stateHeight;
    int stateIndex;
    float stateTimeStep;
    double lastStateTime;
};

// The first texture of each family a feature switches, 0 when released:
// a family kept across a switch keeps its names.
struct FXBaseFamilyTextures {
    GLuint inputStable, reveal, scaled, capture, layer;
    int layerWidth, layerHeight; // the first debris colour layer's size
};

class EffectHarness {
public:
    // Output framebuffer of outWidth x outHeight (RGBA8); the viewport the
    // host sets covers all of it.
    bool Create(int outWidth, int outHeight);
    void Release();

    // Premultiplied RGBA8, bottom row first, uploaded into a texture `pad`
    // texels larger in each direction.
    void SetInput(const std::vector<std::uint8_t>& rgba, int width, int height, int pad = 0);

    // The viewport the host sets for its calls, inside the output; until
    // this is called it covers all of it.
    void SetViewport(int x, int y, int width, int height);

    // Set time, beat info and process with the output framebuffer bound.
    FFResult Process(FXBase& effect, double hostTime = 0.0, float barPhase = 0.0f);
    FFResult ProcessWithoutInput(FXBase& effect);
    // Frame `frame` of the built-in moving subject at `fps`, of the output's
    // size and padded by 4 texels, processed at its own time.
    FFResult ProcessTestSubject(FXBase& effect, int frame, double fps);

    std::vector<std::uint8_t> ReadOutput() const;
    // Reads a target's floats (RGBA32F read-back of any format).
    static std::vector<float> ReadTexture(GLuint framebuffer, int width, int height);

    int Width() const { return outWidth; }
    int Height() const { return outHeight; }
    GLuint OutputFramebuffer() const { return outFramebuffer; }

private:
    int outWidth = 0;
    int outHeight = 0;
    int viewport[4] = {0, 0, 0, 0};
    GLuint outFramebuffer = 0;
    GLuint outTexture = 0;
    GLuint inputTexture = 0;
    FFGLTextureStruct inputRecord{};
};

} // namespace vyx::test

// Defined in the test sources: a friend of FXBase.
struct FXBaseInspector {
    static vyx::test::FXBaseInspectorView View(const FXBase& fx);
    static GLuint FieldFramebuffer(const FXBase& fx);
    static GLuint PhysicsFramebuffer(const FXBase& fx, int slot);
    // The newest result of each pair: what the next pass or frame reads.
    static GLuint StableFieldFramebuffer(const FXBase& fx);
    // The stabilised input's settled alpha, in red.
    static GLuint StableInputAlphaFramebuffer(const FXBase& fx);
    static GLuint RevealFramebuffer(const FXBase& fx);
    static GLuint MotionFramebuffer(const FXBase& fx);
    static GLuint CurrentPhysicsFramebuffer(const FXBase& fx);
    static GLuint CurrentSpringFramebuffer(const FXBase& fx);
    // The newest physics field, on the physics grid.
    static const ffglqs::RenderTarget& CurrentPhysicsField(const FXBase& fx);
    // Switches the main pass's tile culling after set-up (off: the whole
    // quad is drawn, as for an effect that never asked for it).
    static void SetTileCulling(FXBase& fx, bool on);
    // The displacement the look rides on (red, green).
    static const ffglqs::RenderTarget& InertiaField(const FXBase& fx);
    // The wide blur's slope, for an effect that switches it on.
    static const ffglqs::RenderTarget& WideSlope(const FXBase& fx);
    static bool EnsureDebrisTargets(FXBase& fx, int width, int height);
    // The capture target and the ten debris state and atlas targets.
    static std::vector<const ffglqs::RenderTarget*> DebrisTargets(const FXBase& fx);
    static vyx::test::FXBaseMemoryView Memory(const FXBase& fx);
    static vyx::test::FXBaseFamilyTextures FamilyTextures(const FXBase& fx);
    static const ffglqs::RenderTarget& HistoryTarget(const FXBase& fx, int slot);
    static const ffglqs::RenderTarget& PreTarget(const FXBase& fx);
    static const ffglqs::RenderTarget& StateTarget(const FXBase& fx, int slot);
    // The state the main pass reads: the result of the last state pass.
    static const ffglqs::RenderTarget& CurrentStateTarget(const FXBase& fx);
};
