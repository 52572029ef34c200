// The frame driver: every pass of the pipeline in its fixed order, from the
// host's input texture to the host's framebuffer. Each offscreen pass binds
// its target through a scoped binding, so the host's framebuffer is back in
// place after every pass; the host gets its viewport, texture unit 0 and no
// program back when Render returns.

#include "fx/FXBase.h"

#include "diagnostics/PassTimer.h"
#include "diagnostics/PerfMonitor.h"
#include "fx/BeatClock.h"
#include "fx/TargetHelpers.h"
#include "fx/TextureUnits.h"
#include "fx/passes/MemoryPass.h"
#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/TimeStep.h"
#include "sdk/ScopedBindings.h"

#include <algorithm>
#include <optional>

using namespace vyxgl;
using namespace vyx;

FFResult FXBase::Render(const ProcessOpenGLStruct& frame)
{
    FrameState state;
    if (!BeginFrame(frame, state))
        return FF_FAIL;
    TimeSection(vyx::kPassStab);
    RunStabSection(state);
    TimeSection(vyx::kPassFields);
    RunFieldsSection(state);
    TimeSection(vyx::kPassHist);
    RunHistSection(state);
    TimeSection(vyx::kPassPre);
    RunPreSection(state);
    TimeSection(vyx::kPassState);
    RunStateSection(state);
    TimeSection(vyx::kPassMain);
    RunMainSection(state);
    TimeSection(vyx::kPassBlit);
    RunBlitSection(state);
    TimeSection(vyx::kPassDebris);
    RunDebrisSection(state);
    EndFrame(state);
    return FF_SUCCESS;
}

// The variant with only the work this frame's settings use, by the same
// tests the shader makes of the same values.
int FXBase::ChooseFragmentVariant() const
{
    const bool lit = Parameters().ValueOr("Volume_3D", 0.0f) > 0.001f;
    return mainVariantOf[MotionRevealOn() ? 1 : 0][lit ? 1 : 0];
}

// The passes bind units 0 to 7 (the main pass's inputs, and at most eight
// inputs of any fixed pass); the state passes add unit 8, the echo history
// units 9 to 12, the wide blur's slope unit 13 and the working input's alpha
// unit 14. The host's bindings are saved up to the highest unit a call
// binds, unused ones below it included.
int FXBase::TextureUnitsUsed() const
{
    // The working input's alpha is bound in every frame, on the last unit.
    return kUnitInputAlpha + 1;
}

// The wrapper's motion reveal shows this frame: "Motion" mode with some
// Motion, as the wrapper itself tests it.
bool FXBase::MotionRevealOn() const
{
    const ffglqs::ParameterRegistry& params = Parameters();
    return motionRevealEnabled && params.ValueOr("Motion_Mode", 0.0f) > 0.5f && params.ValueOr("Motion", 1.0f) > 0.001f;
}

bool FXBase::BeginFrame(const ProcessOpenGLStruct& frame, FrameState& state)
{
    // No input: failure, and nothing is drawn, counted or timed. A name that
    // is not a texture, or a picture with no pixels, is no input either:
    // binding such a name would leave a GL error for the host.
    if (frame.numInputTextures == 0 || !frame.inputTextures || !frame.inputTextures[0])
        return false;
    const FFGLTextureStruct& input = *frame.inputTextures[0];
    if (input.Width == 0 || input.Height == 0 || input.HardwareWidth == 0 || input.HardwareHeight == 0 ||
        !glIsTexture(input.Handle))
        return false;
    // A visible size beyond the allocated one would read past the texture.
    state.maxU = std::min(1.0f, static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth));
    state.maxV = std::min(1.0f, static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight));
    state.hostInput = input.Handle;
    constexpr FFUInt32 kLargest = 1u << 30; // far beyond any GL texture, and still an int
    state.inputHardware = {static_cast<int>(std::min(input.HardwareWidth, kLargest)),
                           static_cast<int>(std::min(input.HardwareHeight, kLargest))};
    state.workingInput = input.Handle;
    state.workingAlpha = input.Handle;

    // The field follows the viewport the SDK holds; without it no pass runs.
    const FFGLViewportStruct& sdkViewport = Viewport();
    state.field = vyx::FieldSize(static_cast<int>(sdkViewport.width), static_cast<int>(sdkViewport.height));
    if (!EnsureFieldTargets(state.field.width, state.field.height))
        return false;
    // After the field set, whose re-creation restarts the physics clock.
    state.steps = vyx::StepsTheShow(lastPhysicsTime, hostTimeAdvanced, redrawsAtLastTime, HostTime());

    const ffglqs::ParameterRegistry& params = Parameters();
    state.maskMode = params.ValueOr("Mask_Source", 0.0f);
    if (params.ValueOr("Scope", 1.0f) < 0.5f)
        state.maskMode = 2.0f; // the full frame is the subject
    state.lumaKey = params.ValueOr("Luma_Key", 0.12f);

    ffglqs::HostViewport(state.viewport);
    vyx::BeginPerfFrame(perf);
    state.renderScale = ComputeRenderScale(state.viewport[2], state.viewport[3]);
    const vyx::RenderSize render = vyx::ScaledRenderSize(state.viewport[2], state.viewport[3], state.renderScale);
    state.renderSize = render.size;
    state.unclampedRenderHeight = render.unclampedHeight;

    state.beatClock = vyx::AdvanceBeatClock(barsElapsed, lastBarPhase, BarPhase());
    return true;
}

// Debris needs the effect in a target of its own; otherwise a reduced
// render scale draws small and the blit scales it up.
void FXBase::ChooseOutputRoute(FrameState& state)
{
    const ffglqs::ParameterRegistry& params = Parameters();
    state.route = OutputRoute::Direct;
    state.materialRow = vyx::DebrisMaterialRow(params.ValueOr("Material", 0.0f), defaultMaterial);
    if (state.materialRow >= 0 && params.ValueOr("Debris", 0.0f) > 0.001f &&
        EnsureDebrisTargets(state.renderSize.width, state.renderSize.height))
        state.route = OutputRoute::Debris;
    else if (state.renderScale < 0.999f && EnsureScaledTarget(state.renderSize))
        state.route = OutputRoute::Scaled;
}

void FXBase::SetMainPassUniforms(const FrameState& state)
{
    const ffglqs::ShaderProgram& program = MainProgram();
    program.SetSampler("inputTexture", kUnitInput);
    program.SetSampler("inputAlpha", kUnitInputAlpha);
    program.SetVec2("maxUV", state.maxU, state.maxV);
    program.SetVec2("fieldTexel", 1.0f / static_cast<float>(state.field.width),
                    1.0f / static_cast<float>(state.field.height));
    if (state.route != OutputRoute::Direct)
        program.SetVec2("resolution", static_cast<float>(state.renderSize.width),
                        static_cast<float>(state.renderSize.height));
    program.SetSampler("maskField", kUnitMaskField);
    program.SetFloat("beatClock", state.beatClock);
    if (motionHistoryEnabled)
        program.SetSampler("motionField", kUnitMotion);
    program.SetSampler("physField", kUnitPhysics);
    program.SetSampler("inertiaField", kUnitInertia);
    if (wideSlopeEnabled)
        program.SetSampler("wideSlope", kUnitWideSlope);
    if (motionRevealEnabled && revealTargets[revealIndex].Exists())
        program.SetSampler("revealField", kUnitReveal);
    if (PreUsable()) {
        program.SetSampler("preTex", kUnitPre);
        program.SetVec2("preTexel", 1.0f / static_cast<float>(preWidth), 1.0f / static_cast<float>(preHeight));
    }
    if (StateUsable()) {
        program.SetSampler("stateTex", kUnitState);
        program.SetVec2("stateTexel", 1.0f / static_cast<float>(stateWidth), 1.0f / static_cast<float>(stateHeight));
        program.SetFloat("stateDt", stateTimeStep);
    }
    if (HistoryUsable()) {
        static const char* const samplers[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
        float ages[4];
        for (int i = 0; i < 4; ++i) {
            program.SetSampler(samplers[i], kUnitEcho + i);
            const int slot = vyx::EchoSlot(historyHead, historyCount, i);
            ages[i] = static_cast<float>(std::max(HostTime() - captureTimes[slot], 0.0));
        }
        program.SetVec4("echoAge", ages[0], ages[1], ages[2], ages[3]);
        program.SetInt("echoCount", historyCount);
    }
}

// The size of what the main pass draws into: its own target, or the
// host's viewport.
vyx::Size FXBase::MainTargetSize(const FrameState& state) const
{
    if (state.route == OutputRoute::Direct)
        return {state.viewport[2], state.viewport[3]};
    const ffglqs::RenderTarget& target = state.route == OutputRoute::Debris ? captureTarget : scaledTarget;
    return {target.Width(), target.Height()};
}

// The tiles the look may draw on this frame, or an empty grid when the
// whole quad is drawn. Leaves the viewport to the caller.
vyx::TileGrid FXBase::PrepareTiles(const FrameState& state, vyx::Size target)
{
    if (!tileCullingEnabled || !genericInertia || brandEnabled || target.width <= 0 || target.height <= 0)
        return {};
    const vyx::TileGrid grid = vyx::TileGridFor(target);
    if (grid.columns != tileLiveTarget.Width() || grid.rows != tileLiveTarget.Height() || !tileLiveTarget.Exists()) {
        const bool created = retries.tiles.Try({grid.columns, grid.rows}, ClockSeconds(), [&] {
            return vyx::Recreate(tileOccupancyTarget, grid.columns, grid.rows, GL_RGBA8) &&
                   vyx::Recreate(tileLiveTarget, grid.columns, grid.rows, GL_RGBA8);
        });
        if (!created)
            return {};
    }
    vyx::TileCullInputs inputs;
    inputs.workingAlpha = state.workingAlpha;
    inputs.workingInputTiles = state.workingInputTiles;
    inputs.maskField = fieldStableTargets[fieldStableIndex].Texture();
    inputs.inertiaField = inertiaFieldTargets[1].Texture();
    inputs.maxU = state.maxU;
    inputs.maxV = state.maxV;
    inputs.target = target;
    inputs.inertia = Parameters().ValueOr("Inertia", 1.0f);
    vyx::DrawTileLiveness(tileCullPrograms, Quad(), tileOccupancyTarget, tileLiveTarget, inputs);
    return grid;
}

void FXBase::RunMainSection(FrameState& state)
{
    ChooseOutputRoute(state);
    const vyx::Size targetSize = MainTargetSize(state);
    const vyx::TileGrid tiles = PrepareTiles(state, targetSize);
    RestoreViewport(state);
    std::optional<ffglqs::ScopedFBOBinding> bindTarget;
    if (state.route != OutputRoute::Direct) {
        const ffglqs::RenderTarget& target = state.route == OutputRoute::Debris ? captureTarget : scaledTarget;
        bindTarget.emplace(target.Framebuffer());
        ffglqs::SetViewport(0, 0, target.Width(), target.Height());
        vyx::ClearBoundToZero();
    }

    ffglqs::ScopedShaderBinding bindMain(MainProgram().Handle());
    SetMainPassUniforms(state);
    vyx::SetTileUniforms(MainProgram(), tiles, targetSize, kUnitTiles, true);
    // Bound in unit order and released in reverse when the scope ends.
    ffglqs::ScopedUnitTextureBinding input(kUnitInput, state.workingInput);
    ffglqs::ScopedUnitTextureBinding maskField(kUnitMaskField, fieldStableTargets[fieldStableIndex].Texture());
    std::optional<ffglqs::ScopedUnitTextureBinding> tileLiveness;
    if (tiles.Count() > 0)
        tileLiveness.emplace(kUnitTiles, tileLiveTarget.Texture());
    std::optional<ffglqs::ScopedUnitTextureBinding> motion;
    if (motionHistoryEnabled)
        motion.emplace(kUnitMotion, motionTargets[motionIndex].Texture());
    std::optional<ffglqs::ScopedUnitTextureBinding> reveal;
    if (motionRevealEnabled && revealTargets[revealIndex].Exists())
        reveal.emplace(kUnitReveal, revealTargets[revealIndex].Texture());
    ffglqs::ScopedUnitTextureBinding physics(kUnitPhysics, physicsFieldTargets[physicsIndex].Texture());
    ffglqs::ScopedUnitTextureBinding inertia(kUnitInertia, inertiaFieldTargets[1].Texture());
    ffglqs::ScopedUnitTextureBinding inputAlpha(kUnitInputAlpha, state.workingAlpha);
    std::optional<ffglqs::ScopedUnitTextureBinding> slope;
    if (wideSlopeEnabled)
        slope.emplace(kUnitWideSlope, wideSlopeTarget.Texture());
    // Scopes end in reverse: units 4, 8, 9 to 12, then the slope's 13 and
    // the units bound before it. The array's last element ends first, so it
    // holds unit 9.
    std::optional<ffglqs::ScopedUnitTextureBinding> echoes[4];
    if (HistoryUsable())
        for (int k = 0; k < 4; ++k) {
            const int i = 3 - k;
            echoes[k].emplace(kUnitEcho + i, historyTargets[vyx::EchoSlot(historyHead, historyCount, i)].Texture());
        }
    std::optional<ffglqs::ScopedUnitTextureBinding> memory;
    if (StateUsable())
        memory.emplace(kUnitState, stateTargets[stateIndex].Texture());
    std::optional<ffglqs::ScopedUnitTextureBinding> pre;
    if (PreUsable())
        pre.emplace(kUnitPre, preTarget.Texture());

    if (brandEnabled)
        OnBrandUniforms(MainProgram().Handle());
    OnBeforeMainDraw();
    DrawMainQuad(state, tiles);
    OnAfterMainDraw();
    if (brandEnabled)
        OnBrandDone();
}

// The whole quad, or the live tiles. On the host's framebuffer, whose old
// content must not show through, the viewport is cleared first: a clear
// fills the other tiles with transparent black for a fraction of what
// drawing the same zeros costs.
void FXBase::DrawMainQuad(const FrameState& state, vyx::TileGrid tiles) const
{
    if (tiles.Count() == 0) {
        Quad().Draw();
        return;
    }
    if (state.route == OutputRoute::Direct)
        ffglqs::ClearRectToZero(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    Quad().DrawInstanced(tiles.Count());
}

void FXBase::RunBlitSection(const FrameState& state)
{
    if (state.route != OutputRoute::Scaled)
        return;
    RestoreViewport(state);
    DrawToHost(scaledTarget);
}

// `source` over the whole viewport of the bound (host's) framebuffer.
void FXBase::DrawToHost(const ffglqs::RenderTarget& source) const
{
    ffglqs::ScopedShaderBinding bindBlit(blitProgram.Handle());
    blitProgram.SetSampler("src", 0);
    ffglqs::ScopedUnitTextureBinding bindSource(0, source.Texture());
    Quad().Draw();
}

void FXBase::EndFrame(const FrameState& state)
{
    ReleaseIdleTargets(state);
    glActiveTexture(GL_TEXTURE0);
    vyx::ReportPassTimes();
    vyx::EndPerfFrame(perf, state.viewport[2], state.viewport[3], state.renderScale);
}

void FXBase::TimeSection(int index) const
{
    if (vyx::PassTimerEnabled())
        vyx::BeginPassTimer(index);
}

void FXBase::RestoreViewport(const FrameState& state) const
{
    ffglqs::SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
}
