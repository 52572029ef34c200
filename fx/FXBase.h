#pragma once
// The effect framework every effect derives from. It owns the framework
// parameters, the assembly of the effect's shader, every GL object of the
// frame pipeline and the frame driver. GL objects exist only between GL
// set-up (InitPasses, and the frame driver's lazy target creation) and GL
// release (ReleasePasses); constructor and destructor make no GL call.

#include "diagnostics/PerfState.h"
#include "fx/CreationRetry.h"
#include "fx/IdleRelease.h"
#include "fx/TargetSizes.h"
#include "fx/passes/MaskFieldPass.h"
#include "fx/passes/TileCullPass.h"
#include "fx/physics/DebrisRenderPass.h"
#include "fx/physics/FlowPass.h"
#include "fx/physics/InertiaFieldPass.h"
#include "fx/physics/PhysicsPass.h"
#include "sdk/FFGLEffect.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <cstdint>
#include <string>

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override;

    // The framework's per-effect set-up, called once from the effect's
    // constructor after it registered its own parameters.
    void SetupEffect(const std::string& effectBody, bool make3D, int defaultMaterial,
                     int subjectPreset);

    int DefaultMaterial() const { return defaultMaterial; }

    // The bytes of the render targets that exist now, by family: the
    // analysis fields (mask field, its wide blur's slope, motion, physics),
    // the input's stabilisation, the motion reveal, the main pass's own
    // (scaled target, tiles, effect memory) and debris (effect capture,
    // pieces, atlas, layers). For the benchmarks' reports and the lifetime
    // tests.
    struct TargetBytes {
        long long fields = 0;
        long long stabilisation = 0;
        long long reveal = 0;
        long long main = 0;
        long long debris = 0;
    };
    TargetBytes TargetMemory() const;
    bool MotionRevealEnabled() const { return motionRevealEnabled; }
    bool MotionHistoryEnabled() const { return motionHistoryEnabled; }
    const std::string& PreSource() const { return preSource; }
    const std::string& StateSource() const { return stateSource; }
    bool PreProgramReady() const { return preProgram.IsReady(); }
    bool StateProgramReady() const { return stateProgram.IsReady(); }

    // ffglqs hooks.
    FFResult InitPasses() override;
    FFResult Render(const ProcessOpenGLStruct& frame) override;
    int ChooseFragmentVariant() const override;
    int TextureUnitsUsed() const override;
    std::string_view VertexShaderText() const override;
    void ReleasePasses() override;

protected:
    // Hidden while it can do nothing under the current options.
    bool ParameterShown(int index) const override;

    // Optional effect memory, switched on by an effect's constructor before
    // SetupEffect so the variant programs are assembled with the main one.
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0,
                   int fixedHeight = 0);
    void EnableState(float scale = 1.0f, int iterations = 1);
    // Keeps the last `count` (1..4) frames of the working input at `scale`
    // of the viewport, one captured every `interval` seconds unless the
    // effect has a Delay parameter, which then sets the interval.
    void EnableHistory(int count, float scale = 0.5f, float interval = 0.1f);
    // Compiles the brand overlay into the main shader; the effect then feeds
    // the brand uniforms from OnBrandUniforms.
    void EnableBrand() { brandEnabled = true; }
    // The effect promises to draw transparent black wherever the working
    // input's alpha is exactly 0 and the mask field's wide blur (blue) is
    // below vyx::kFaintWideBlur at the place it reads, which the generic
    // wrapper's displacement moves by up to 0.02 Inertia. The main pass then
    // draws only on the tiles where that does not hold.
    void EnableTileCulling() { tileCullingEnabled = true; }
    // The frame works out the slope of the mask field's wide blur once, at
    // the field's size, with the field; the effect reads it with wideGrad,
    // one filtered tap in place of fieldGrad( p, 2 )'s four.
    void EnableWideSlope() { wideSlopeEnabled = true; }

    // How the main pass reaches the host's framebuffer.
    enum class OutputRoute { Direct, Scaled, Debris };

    // Values shared by the whole frame, read once at its start.
    struct FrameState {
        float maxU = 1.0f; // share of the input texture that holds the picture
        float maxV = 1.0f;
        GLuint hostInput = 0;
        vyx::Size inputHardware; // the allocated size of the host's input texture
        GLuint workingInput = 0; // what the passes read as inputTexture
        GLuint workingAlpha = 0; // what they read as its alpha: the stabilised alpha, or workingInput
        GLuint workingInputTiles = 0; // its tiles that may hold anything, when known
        int viewport[4] = {0, 0, 0, 0}; // the live viewport
        float renderScale = 1.0f;
        vyx::Size renderSize;
        int unclampedRenderHeight = 0; // before the 16-pixel floor, for the pre-pass
        vyx::Size field;
        float maskMode = 0.0f; // the Mask_Source index, or 2 for the full frame
        float lumaKey = 0.12f;
        float edgeSmooth = 0.8f;
        float amin = 1.0f; // the stabilisers' smallest blend weight
        float beatClock = 0.0f;
        OutputRoute route = OutputRoute::Direct;
        int materialRow = -1; // the debris material, -1 for none
        // The call steps every temporal pass; otherwise it redraws from
        // what the last stepping call left (see vyx::StepsTheShow).
        bool steps = true;
    };

    // The frame in the order Render runs it, callable one by one so a
    // benchmark can time each section.
    bool BeginFrame(const ProcessOpenGLStruct& frame, FrameState& state);
    void RunStabSection(FrameState& state);
    void RunFieldsSection(FrameState& state);
    void RunHistSection(const FrameState& state);
    void RunPreSection(const FrameState& state);
    void RunStateSection(const FrameState& state);
    void RunMainSection(FrameState& state);
    void RunBlitSection(const FrameState& state);
    void RunDebrisSection(const FrameState& state);
    void EndFrame(const FrameState& state);
    // Starts the per-pass timer's section `index` when the timer is on.
    void TimeSection(int index) const;

    // Render targets, created on first use and re-created on a size change.
    bool EnsureFieldTargets(int width, int height);
    bool EnsureDebrisTargets(int width, int height);
    bool EnsureScaledTarget(vyx::Size size);
    bool EnsureInputStableTargets(vyx::Size size);
    bool EnsureRevealTargets(vyx::Size size);
    bool EnsureDebrisLayers(vyx::DebrisLayerSet set, int materialRow, int viewportWidth, int viewportHeight,
                            vyx::Size drawn);
    float ComputeRenderScale(int viewportWidth, int viewportHeight) const;

    // Points in the frame where an effect may act; all empty here.
    virtual void OnBeforeMainDraw() {}
    virtual void OnAfterMainDraw() {}
    virtual void OnAnalysisDone() {}
    virtual void OnBrandUniforms(GLuint mainProgram) { (void)mainProgram; }
    virtual void OnBrandDone() {}

private:
    void RegisterFrameworkParameters(bool make3D, int subjectPreset);
    void SetDisplayNames();
    void SetGroupsAndSeparators();
    void AssembleSources(const std::string& effectBody, bool make3D);
    void StabiliseInput(FrameState& state);
    void UseHeldStableInput(FrameState& state) const;
    void StepDebris(const vyx::DebrisMaterial& material, float aspect);
    void RevealMotion();
    void DrawField(const FrameState& state);
    void DrawWideSlope(const FrameState& state);
    void UpdatePhysics();
    bool MotionRevealOn() const;
    vyx::Size MainTargetSize(const FrameState& state) const;
    vyx::TileGrid PrepareTiles(const FrameState& state, vyx::Size target);
    void DrawMainQuad(const FrameState& state, vyx::TileGrid tiles) const;
    void BindMemoryInputs(const ffglqs::ShaderProgram& program, const HostUniforms& uniforms,
                          const FrameState& state) const;
    // Makes the echo ring anew when its size changed or a slot is missing;
    // true when it did (even if that failed: the size record is then 0).
    bool EnsureHistoryTargets(vyx::Size size);
    bool PreUsable() const { return preEnabled && preWidth > 0; }
    bool StateUsable() const { return stateEnabled && stateWidth > 0; }
    bool HistoryUsable() const { return historyCount > 0 && historyWidth > 0; }
    void ChooseOutputRoute(FrameState& state);
    void SetMainPassUniforms(const FrameState& state);
    void RestoreViewport(const FrameState& state) const;
    void DrawToHost(const ffglqs::RenderTarget& source) const;
    bool FieldSetExists() const;
    // The sets made anew: each returns whether the whole set exists after.
    bool CreateFieldTargets(int width, int height);
    bool CreateDebrisTargets(int width, int height);
    bool CreateInputStableTargets(vyx::Size size);
    bool CreateRevealTargets(vyx::Size size);
    // The families a feature switches: each released as a whole, its size
    // record back to 0 so the next use makes it anew.
    void ReleaseInputStableTargets();
    void ReleaseRevealTargets();
    void ReleaseScaledTarget();
    void ReleaseDebrisTargets();
    // At the end of a frame: marks the families it used, releases those
    // that have been idle for the pause.
    void ReleaseIdleTargets(const FrameState& state);

    // Setup results.
    std::int32_t defaultMaterial = 0;
    // The effect's own parameters, registered before the framework's.
    std::int32_t ownParameterCount = 0;
    bool brandEnabled = false;
    bool tileCullingEnabled = false;
    bool wideSlopeEnabled = false;
    bool motionHistoryEnabled = false;
    bool stateEnabled = false;
    bool stabilising = false;
    bool revealing = false;

    // Output scaling.
    ffglqs::ShaderProgram blitProgram;
    ffglqs::RenderTarget scaledTarget;
    std::int32_t scaledWidth = 0;
    std::int32_t scaledHeight = 0;

    // Performance monitor.
    vyx::PerfState perf;

    // Echo history.
    std::int32_t historyCount = 0;
    float historyScale = 0.5f;
    float historyInterval = 0.1f; // seconds
    ffglqs::RenderTarget historyTargets[4];
    ffglqs::ShaderProgram historyCaptureProgram;
    std::int32_t historyHead = 0;
    std::int32_t historyWidth = 0;
    std::int32_t historyHeight = 0;
    double lastCaptureTime = -1.0;
    double captureTimes[4] = {0.0, 0.0, 0.0, 0.0};

    // Pre-pass.
    bool preEnabled = false;
    float preScale = 0.5f;
    double prePixelBudget = 1036800.0;
    std::int32_t preFixedSize[2] = {0, 0};
    std::string preSource;
    ffglqs::ShaderProgram preProgram;
    HostUniforms preUniforms;
    ffglqs::RenderTarget preTarget;
    std::int32_t preWidth = 0;
    std::int32_t preHeight = 0;

    // State passes.
    float stateScale = 1.0f;
    std::int32_t stateIterations = 1;
    std::string stateSource;
    ffglqs::ShaderProgram stateProgram;
    HostUniforms stateUniforms;
    ffglqs::RenderTarget stateTargets[2];
    std::int32_t stateIndex = 0;
    std::int32_t stateWidth = 0;
    std::int32_t stateHeight = 0;
    double lastStateTime = -1.0;
    float stateTimeStep = 1.0f / 60.0f;

    bool motionRevealEnabled = false;
    bool genericInertia = false; // the wrapper, not the effect, rides the body
    vyx::TileCullPrograms tileCullPrograms;
    ffglqs::RenderTarget tileOccupancyTarget;
    ffglqs::RenderTarget tileLiveTarget;
    // The main program variant for [reveal on][volume on].
    int mainVariantOf[2][2] = {{0, 0}, {0, 0}};

    // Motion history, drawn by the mask field's finishing draw.
    ffglqs::RenderTarget motionTargets[2];
    std::int32_t motionIndex = 0;
    std::int32_t motionWarmup = 0;

    // Physics, on the grid a quarter of the field's size: the flow's
    // pyramid, a field pair and a spring-state pair sharing one index.
    vyx::FlowPrograms flowPrograms;
    vyx::FlowTargets flowTargets;
    ffglqs::ShaderProgram physicsProgram;
    ffglqs::RenderTarget physicsFieldTargets[2];
    ffglqs::RenderTarget springTargets[2];
    // The sums the inertia field is blurred from, on the grid.
    ffglqs::RenderTarget inertiaSumsTarget;
    // Slot k draws into springTargets[k], physicsFieldTargets[k] and
    // inertiaSumsTarget at once.
    ffglqs::MultiTargetFramebuffer physicsWriteFramebuffers[2];
    std::int32_t physicsIndex = 0;
    std::int32_t physicsWarmup = 0;
    // The displacement the look rides on, low-passed from the physics
    // pass's sums each frame at half the grid's size; [1] holds the result.
    vyx::InertiaFieldPrograms inertiaFieldPrograms;
    ffglqs::RenderTarget inertiaFieldTargets[2];
    double lastPhysicsTime = -1.0;
    bool hostTimeAdvanced = false; // ever, in this instance's life
    int redrawsAtLastTime = 0;     // calls that redrew at the time of the last step

    // Debris: four state pairs and an atlas pair; the pieces are drawn as
    // sprites into layers that the compose pass lays over the effect.
    ffglqs::ShaderProgram debrisSimProgram;
    vyx::DebrisRenderPrograms debrisRenderPrograms;
    vyx::DebrisLayers debrisLayers; // at the viewport's size, drawn at the render size
    ffglqs::RenderTarget captureTarget;
    ffglqs::RenderTarget debrisEnvironmentTarget; // the light around each pixel, following the capture's size
    ffglqs::RenderTarget debrisStateTargets[4][2];
    ffglqs::RenderTarget debrisAtlasTargets[2];
    // Slot k draws into debrisStateTargets[0..3][k] at once.
    ffglqs::MultiTargetFramebuffer debrisWriteFramebuffers[2];
    float particleClock = 0.0f;
    ffglqs::ShaderProgram debrisAtlasProgram;
    std::int32_t debrisIndex = 0;
    std::int32_t captureWidth = 0;
    std::int32_t captureHeight = 0;
    float frameDt = 1.0f / 60.0f;
    std::uint32_t debrisFrame = 0;

    // Input and field analysis.
    ffglqs::ShaderProgram inputStablePrograms[vyx::kRatePrograms]; // by vyx::kRateProgramRules
    ffglqs::ShaderProgram inputStableTilesProgram;
    // Each of the pair is its colour texel and its settled alpha, drawn at
    // once through its framebuffer (see vyx::kInputStableColourFormat).
    ffglqs::RenderTarget inputStableTargets[2];
    ffglqs::RenderTarget inputStableAlphaTargets[2];
    ffglqs::MultiTargetFramebuffer inputStableFramebuffers[2];
    // One texel per tile of each of the pair, marked where it was drawn; a
    // target is known to be transparent black elsewhere only while its
    // marks are known (drawn together, and nothing else drew it since).
    ffglqs::RenderTarget inputStableTileTargets[2];
    bool inputStableTilesKnown[2] = {false, false};
    ffglqs::RenderTarget fieldStableTargets[2];
    std::int32_t inputStableIndex = 0;
    std::int32_t fieldStableIndex = 0;
    std::int32_t inputStableWidth = 0;
    std::int32_t inputStableHeight = 0;
    std::int32_t inputStableWarmup = 2;
    std::int32_t fieldStableWarmup = 2;
    ffglqs::ShaderProgram revealProgram;
    ffglqs::RenderTarget revealTargets[2];
    std::int32_t revealIndex = 0;
    std::int32_t revealWarmup = 2;
    vyx::MaskFieldPrograms maskFieldPrograms;
    ffglqs::RenderTarget fieldTarget;
    ffglqs::RenderTarget fieldBlurTarget;
    // The mask field's finishing draw into fieldTarget, the stabilised
    // field [s] and, with the motion history, its target [m].
    ffglqs::MultiTargetFramebuffer fieldFinishFramebuffers[2][2];
    ffglqs::RenderTarget wideFieldTargets[2]; // the wide blur's quarter-size grid
    // The wide blur's slope at the field's size, for an effect that reads it.
    ffglqs::ShaderProgram wideSlopeProgram;
    ffglqs::RenderTarget wideSlopeTarget;
    float barsElapsed = 0.0f;
    float lastBarPhase = 0.0f;
    std::int32_t fieldWidth = 0;
    std::int32_t fieldHeight = 0;

    // Sets that could not be made, so they are not tried on every frame.
    vyx::CreationRetries retries;
    // When each switchable family last served a frame.
    vyx::IdleReleases idle;

    // White-box tests read the pipeline's targets and counters.
    friend struct FXBaseInspector;
};
