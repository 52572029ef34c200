// Effect memory, for effects that switch it on: "hist" keeps a ring of past
// input frames, "pre" draws the smooth, expensive part of a look once at a
// reduced size, "state" updates a texture from its own previous value. Each
// does nothing, not even a binding, for an effect that leaves it off.

#include "fx/FXBase.h"

#include "fx/TargetHelpers.h"
#include "fx/TextureUnits.h"
#include "fx/passes/MemoryPass.h"
#include "sdk/ScopedBindings.h"

#include <algorithm>
#include <optional>

using namespace vyxgl;
using namespace vyx;

// Each section makes its targets when a frame first needs them, and a recorded width of 0 stops it
// before anything is bound. History copies the working input into a ring slot, the pre-pass draws
// into its own target, and the state passes may read that result, so pre has to run before state.
// History and state move on only in frames that step the show, while the pre-pass is redrawn every
// frame. The main pass later reads what they leave behind through historyHead, stateIndex and the
// recorded sizes.
bool FXBase::EnsureHistoryTargets(vyx::Size size)
{
    bool complete = size.width == historyWidth && size.height == historyHeight;
    // Only the slots in use count: with a historyCount of 2, slots 2 and 3 stay empty and must not
    // force a re-creation.
    for (int slot = 0; slot < historyCount; ++slot)
        complete = complete && historyTargets[slot].Exists();
    if (complete)
        return false; // nothing new
    const vyx::CreationKey key{size.width, size.height};
    if (!retries.history.Allows(key, ClockSeconds()))
        return false; // held back: the record stays 0, so nothing is captured
    for (ffglqs::RenderTarget& target : historyTargets)
        target.Release();
    // The size is recorded only once every slot exists, so a failure part way leaves 0 here and
    // the caller captures nothing.
    historyWidth = historyHeight = 0;
    bool created = true;
    for (int slot = 0; slot < historyCount && created; ++slot)
        created = Recreate(historyTargets[slot], size.width, size.height, GL_RGBA8);
    retries.history.Record(created, key, ClockSeconds());
    if (created) {
        historyWidth = size.width;
        historyHeight = size.height;
    }
    // True means the old contents are gone, even if creation failed; the caller tells the two
    // apart by historyWidth.
    return true;
}

void FXBase::RunHistSection(const FrameState& state)
{
    // A frame that does not step the show leaves the ring and its capture times as they are.
    if (historyCount <= 0 || !state.steps)
        return;
    const bool recreated = EnsureHistoryTargets(
        vyx::CappedFractionalSize(state.viewport[2], state.viewport[3], historyScale));
    if (historyWidth <= 0)
        return; // not created: skipped this frame, tried again next frame
    const ffglqs::ParameterRegistry& params = Parameters();
    const double now = HostTime();
    // Whether Delay exists is passed beside its value, so an effect without it is told apart from
    // one whose Delay is 0.
    const double interval =
        vyx::EchoInterval(params.Contains("Delay"), params.ValueOr("Delay", 0.0f), historyInterval);
    const bool restart = vyx::EchoRestarts(lastCaptureTime, now, recreated);
    if (!restart && now - lastCaptureTime < interval)
        return;

    // A restart fills every slot with this frame; otherwise the oldest slot
    // takes it.
    const int first = restart ? 0 : historyHead;
    const int last = restart ? historyCount - 1 : historyHead;
    // With four slots, a restart draws 0 to 3; a normal capture with the head at 2 draws slot 2
    // alone.
    for (int slot = first; slot <= last; ++slot) {
        vyx::DrawHistoryCapture(historyCaptureProgram, Quad(), historyTargets[slot], state.workingInput,
                                state.maxU, state.maxV);
        // The main pass subtracts this from the host time to get each echo's age, so after a
        // restart all slots start at age 0.
        captureTimes[slot] = now;
    }
    // The head is the slot to overwrite next: of four, 3 is followed by 0. After a restart all
    // slots are equally old, so it begins at 0.
    historyHead = restart ? 0 : (historyHead + 1) % historyCount;
    // The next interval counts from the actual capture, so a late frame is not followed by extra
    // captures to catch up.
    lastCaptureTime = now;
    RestoreViewport(state);
}

// What the memory passes see besides their own target, on the units the
// main pass uses: the working input, the mask field, the motion history,
// the physics field and, for the state passes, the pre-pass result.
void FXBase::BindMemoryInputs(const ffglqs::ShaderProgram& program, const HostUniforms& uniforms,
                              const FrameState& state) const
{
    // Despite the name, only uniforms are set here. Both callers bind the program first, then hold
    // the textures on these units in scoped bindings of their own, which have to last until the
    // draw.
    SetHostUniforms(uniforms);
    program.SetSampler("inputTexture", kUnitInput);
    program.SetVec2("maxUV", state.maxU, state.maxV);
    program.SetSampler("maskField", kUnitMaskField);
    program.SetVec2("fieldTexel", 1.0f / static_cast<float>(state.field.width),
                    1.0f / static_cast<float>(state.field.height));
    program.SetFloat("beatClock", state.beatClock);
    // The motion targets are created under this same flag, and the callers test it again before
    // binding them.
    if (motionHistoryEnabled)
        program.SetSampler("motionField", kUnitMotion);
    program.SetSampler("physField", kUnitPhysics);
    program.SetSampler("inertiaField", kUnitInertia);
}

void FXBase::RunPreSection(const FrameState& state)
{
    if (!preEnabled)
        return;
    const bool fixed = preFixedSize[0] > 0;
    // A fixed width given without a height means one row: 256 and 0 make a 256 by 1 target.
    const vyx::Size size = fixed ? vyx::Size{preFixedSize[0], std::max(1, preFixedSize[1])}
                                 : vyx::PreTargetSize(state.renderSize, state.unclampedRenderHeight, preScale,
                                                      prePixelBudget);
    if (size.width != preWidth || size.height != preHeight || !preTarget.Exists()) {
        retries.pre.Try({size.width, size.height}, ClockSeconds(), [&] {
            // A fixed-size target is full float, 16 bytes a texel; one that follows the render
            // size is half float, 8 bytes.
            const bool created = Recreate(preTarget, size.width, size.height, fixed ? GL_RGBA32F : GL_RGBA16F);
            // A size of 0 after a failure differs from any wanted size, so a later frame tries
            // again, and the state passes see that there is no result to read.
            preWidth = created ? size.width : 0;
            preHeight = created ? size.height : 0;
            return created;
        });
    }
    if (preWidth <= 0)
        return;

    ffglqs::ScopedFBOBinding bindTarget(preTarget.Framebuffer());
    ffglqs::SetViewport(0, 0, preWidth, preHeight);
    ffglqs::ScopedShaderBinding bindProgram(preProgram.Handle());
    BindMemoryInputs(preProgram, preUniforms, state);
    // The look's resolution is the main pass's, whatever size the pre-pass has.
    preProgram.SetVec2("resolution", static_cast<float>(state.renderSize.width),
                       static_cast<float>(state.renderSize.height));
    preProgram.SetVec2("preTexel", 1.0f / static_cast<float>(preWidth), 1.0f / static_cast<float>(preHeight));
    ffglqs::ScopedUnitTextureBinding input(kUnitInput, state.workingInput);
    ffglqs::ScopedUnitTextureBinding maskField(kUnitMaskField, fieldStableTargets[fieldStableIndex].Texture());
    std::optional<ffglqs::ScopedUnitTextureBinding> motion;
    if (motionHistoryEnabled)
        motion.emplace(kUnitMotion, motionTargets[motionIndex].Texture());
    ffglqs::ScopedUnitTextureBinding physics(kUnitPhysics, physicsFieldTargets[physicsIndex].Texture());
    ffglqs::ScopedUnitTextureBinding inertia(kUnitInertia, inertiaFieldTargets[1].Texture());
    Quad().Draw();
    // The viewport is not part of the framebuffer binding, so the scoped binding would not bring
    // it back.
    RestoreViewport(state);
}

void FXBase::RunStateSection(const FrameState& state)
{
    // lastStateTime is left alone as well, so the next stepping frame measures its time from the
    // last real update.
    if (!stateEnabled || !state.steps)
        return;
    const vyx::Size size = vyx::CappedFractionalSize(state.viewport[2], state.viewport[3], stateScale);
    bool recreated = false;
    if (size.width != stateWidth || size.height != stateHeight || !stateTargets[0].Exists() ||
        !stateTargets[1].Exists()) {
        // A new pair has no defined contents, so its creation is passed on to AdvanceStateTime,
        // which decides on a restart.
        recreated = retries.state.Try({size.width, size.height}, ClockSeconds(), [&] {
            const bool created = Recreate(stateTargets[0], size.width, size.height, GL_RGBA16F) &&
                                 Recreate(stateTargets[1], size.width, size.height, GL_RGBA16F);
            stateWidth = created ? size.width : 0;
            stateHeight = created ? size.height : 0;
            return created;
        });
    }
    const double now = HostTime();
    const vyx::StateStep step = vyx::AdvanceStateTime(lastStateTime, now, recreated);
    lastStateTime = now; // also when the targets could not be made
    if (stateWidth <= 0)
        return;
    // Kept as a member because the main pass hands the same step to its own shader.
    stateTimeStep = step.dt;
    if (step.restart) {
        // Both are cleared, so it does not matter which one stateIndex names as the first to be
        // read.
        ClearToZero(stateTargets[0]);
        ClearToZero(stateTargets[1]);
    }

    const bool withPre = preEnabled && preWidth > 0;
    // The pair swaps roles each time: three iterations starting from stateIndex 0 write targets 1,
    // 0 and 1, and leave stateIndex at 1.
    for (int iteration = 0; iteration < stateIterations; ++iteration) {
        // The draw goes to the target that is not being sampled, since reading a texture while
        // rendering into it is undefined in GL.
        ffglqs::ScopedFBOBinding bindTarget(stateTargets[stateIndex ^ 1].Framebuffer());
        ffglqs::SetViewport(0, 0, stateWidth, stateHeight);
        ffglqs::ScopedShaderBinding bindProgram(stateProgram.Handle());
        BindMemoryInputs(stateProgram, stateUniforms, state);
        // The state's resolution is the viewport's, not its own or the render size.
        stateProgram.SetVec2("resolution", static_cast<float>(state.viewport[2]),
                             static_cast<float>(state.viewport[3]));
        stateProgram.SetInt("stateIter", iteration);
        stateProgram.SetSampler("stateTex", kUnitState);
        stateProgram.SetVec2("stateTexel", 1.0f / static_cast<float>(stateWidth),
                             1.0f / static_cast<float>(stateHeight));
        // Every iteration gets the frame's whole step, not a share of it.
        stateProgram.SetFloat("stateDt", stateTimeStep);
        if (withPre) {
            stateProgram.SetSampler("preTex", kUnitPre);
            stateProgram.SetVec2("preTexel", 1.0f / static_cast<float>(preWidth),
                                 1.0f / static_cast<float>(preHeight));
        }
        ffglqs::ScopedUnitTextureBinding input(kUnitInput, state.workingInput);
        ffglqs::ScopedUnitTextureBinding maskField(kUnitMaskField, fieldStableTargets[fieldStableIndex].Texture());
        std::optional<ffglqs::ScopedUnitTextureBinding> motion;
        if (motionHistoryEnabled)
            motion.emplace(kUnitMotion, motionTargets[motionIndex].Texture());
        std::optional<ffglqs::ScopedUnitTextureBinding> pre;
        if (withPre)
            pre.emplace(kUnitPre, preTarget.Texture());
        ffglqs::ScopedUnitTextureBinding physics(kUnitPhysics, physicsFieldTargets[physicsIndex].Texture());
        ffglqs::ScopedUnitTextureBinding inertia(kUnitInertia, inertiaFieldTargets[1].Texture());
        ffglqs::ScopedUnitTextureBinding current(kUnitState, stateTargets[stateIndex].Texture());
        Quad().Draw();
        // Flipped only after the draw, so stateIndex names the newest result for the next
        // iteration and for the main pass.
        stateIndex ^= 1;
    }
    RestoreViewport(state);
}
