// The analysis sections of the frame: "stab" steadies the input's alpha
// over time (and finds where it moves, for the motion reveal), "fields"
// turns the working input into the mask field, steadies it, updates the
// motion history and the physics. Every pass here draws through a scoped
// binding of its own target, so the host's framebuffer is back after each.

#include "fx/FXBase.h"

#include "fx/passes/FixedPass.h"
#include "fx/passes/MaskFieldPass.h"
#include "fx/passes/MotionPass.h"
#include "fx/passes/StabilisePass.h"
#include "fx/passes/WideSlopePass.h"
#include "fx/physics/PhysicsPass.h"
#include "fx/physics/TimeStep.h"

void FXBase::RunStabSection(FrameState& state)
{
    if (!state.steps) {
        UseHeldStableInput(state);
        return;
    }
    const ffglqs::ParameterRegistry& params = Parameters();
    state.edgeSmooth = params.ValueOr("Edge_Smooth", 0.8f);
    // frameDt is still the previous frame's step: the physics pass sets
    // this frame's at the end of "fields".
    state.amin = vyx::StabiliseAmin(state.edgeSmooth, frameDt);
    const bool reveal = MotionRevealOn();
    const bool person = params.ValueOr("Scope", 1.0f) >= 0.5f;

    if (!((person && state.edgeSmooth > 0.001f) || reveal)) {
        stabilising = false;
        revealing = false;
        return;
    }
    // Switched on after a frame without: both pairs fill again first.
    if (!stabilising) {
        inputStableWarmup = 2;
        revealWarmup = 2;
    }
    if (reveal && !revealing)
        revealWarmup = 2;
    stabilising = true;
    revealing = reveal;

    const vyx::Size size = vyx::InputStableSize(state.inputHardware.width, state.inputHardware.height,
                                                state.renderScale, state.renderSize);
    if (!EnsureInputStableTargets(size))
        return; // the host's input stays the working input this frame
    StabiliseInput(state);
    if (reveal && EnsureRevealTargets(size))
        RevealMotion();
}

void FXBase::StabiliseInput(FrameState& state)
{
    const int previous = inputStableIndex;
    const int next = previous ^ 1;
    vyx::InputStableInputs inputs;
    inputs.inputTexture = state.hostInput;
    inputs.previousColour = inputStableTargets[previous].Texture();
    inputs.previousAlpha = inputStableAlphaTargets[previous].Texture();
    inputs.previousTiles = inputStableTilesKnown[previous] ? inputStableTileTargets[previous].Texture() : 0;
    inputs.amin = state.amin;
    inputs.sixtieths = vyx::Sixtieths(frameDt);
    inputs.warm = vyx::TakeWarmUp(inputStableWarmup);
    const ffglqs::ShaderProgram& program = vyx::InputStableProgramFor(inputStablePrograms, inputs.sixtieths);
    inputStableTilesKnown[next] = vyx::DrawInputStableTiled(program, inputStableTilesProgram, Quad(),
                                                            inputStableFramebuffers[next],
                                                            inputStableTileTargets[next], inputs);
    inputStableIndex = next;
    state.workingInput = inputStableTargets[next].Texture();
    state.workingAlpha = inputStableAlphaTargets[next].Texture();
    if (inputStableTilesKnown[next])
        state.workingInputTiles = inputStableTileTargets[next].Texture();
}

// A call that steps nothing reads the newest stabilised input, as the call
// that made it did.
void FXBase::UseHeldStableInput(FrameState& state) const
{
    if (!stabilising || inputStableWidth <= 0)
        return;
    state.workingInput = inputStableTargets[inputStableIndex].Texture();
    state.workingAlpha = inputStableAlphaTargets[inputStableIndex].Texture();
    if (inputStableTilesKnown[inputStableIndex])
        state.workingInputTiles = inputStableTileTargets[inputStableIndex].Texture();
}

void FXBase::RevealMotion()
{
    const ffglqs::ParameterRegistry& params = Parameters();
    vyx::RevealInputs inputs;
    inputs.currentColour = inputStableTargets[inputStableIndex].Texture();
    inputs.currentAlpha = inputStableAlphaTargets[inputStableIndex].Texture();
    inputs.previousColour = inputStableTargets[inputStableIndex ^ 1].Texture();
    inputs.previousAlpha = inputStableAlphaTargets[inputStableIndex ^ 1].Texture();
    inputs.history = revealTargets[revealIndex].Texture();
    inputs.threshold = vyx::RevealThreshold(params.ValueOr("Motion_Sens", 0.6f), frameDt);
    inputs.decay = vyx::MotionDecay(params.ValueOr("Motion_Decay", 0.92f), frameDt);
    inputs.spread = vyx::RevealSpread(frameDt);
    // Real motion needs two real stabilised frames and a filled reveal pair.
    inputs.warm = revealWarmup <= 0 && inputStableWarmup <= 0 ? 1.0f : 0.0f;
    vyx::DrawReveal(revealProgram, Quad(), revealTargets[revealIndex ^ 1], inputs);
    revealIndex ^= 1;
    if (revealWarmup > 0)
        --revealWarmup;
}

void FXBase::RunFieldsSection(FrameState& state)
{
    if (!state.steps)
        return; // the fields, motion and physics are held as they are
    DrawField(state);
    DrawWideSlope(state);
    UpdatePhysics();
    RestoreViewport(state);
    OnAnalysisDone();
}

// The mask field from the working input, and with it this frame's
// stabilised field and motion history.
void FXBase::DrawField(const FrameState& state)
{
    const ffglqs::ParameterRegistry& params = Parameters();
    vyx::MaskFieldInputs inputs;
    inputs.inputTexture = state.workingInput;
    inputs.inputAlpha = state.workingAlpha;
    inputs.maxU = state.maxU;
    inputs.maxV = state.maxV;
    inputs.maskMode = vyx::RoundHalfAway(state.maskMode);
    inputs.lumaKey = state.lumaKey;
    inputs.previousStable = fieldStableTargets[fieldStableIndex].Texture();
    inputs.amin = state.edgeSmooth > 0.001f ? state.amin : 1.0f;
    inputs.sixtieths = vyx::Sixtieths(frameDt);
    inputs.stableWarm = vyx::TakeWarmUp(fieldStableWarmup);
    if (motionHistoryEnabled) {
        inputs.previousMotion = motionTargets[motionIndex].Texture();
        inputs.motionSens = params.ValueOr("Motion_Sens", 0.5f);
        inputs.motionDecay = vyx::MotionDecay(params.ValueOr("Motion_Decay", 0.9f), frameDt);
        inputs.motionWarm = vyx::TakeWarmUp(motionWarmup);
    }
    const int stableNext = fieldStableIndex ^ 1;
    const int motionNext = motionHistoryEnabled ? motionIndex ^ 1 : 0;
    vyx::DrawMaskField(maskFieldPrograms, Quad(), fieldTarget, fieldBlurTarget, wideFieldTargets,
                       fieldFinishFramebuffers[stableNext][motionNext], inputs);
    fieldStableIndex = stableNext;
    if (motionHistoryEnabled)
        motionIndex = motionNext;
}

// The slope of this frame's stabilised field, for an effect that reads it.
void FXBase::DrawWideSlope(const FrameState& state)
{
    if (!wideSlopeEnabled)
        return;
    vyx::WideSlopeInputs inputs;
    inputs.stableField = fieldStableTargets[fieldStableIndex].Texture();
    inputs.fieldWidth = state.field.width;
    inputs.fieldHeight = state.field.height;
    vyx::DrawWideSlope(wideSlopeProgram, Quad(), wideSlopeTarget, inputs);
}

void FXBase::UpdatePhysics()
{
    // The physics pass owns the frame's time step; every pass before it
    // used the previous frame's.
    hostTimeAdvanced = hostTimeAdvanced || vyx::HostTimeAdvances(lastPhysicsTime, HostTime());
    frameDt = vyx::AdvanceFrameTime(lastPhysicsTime, HostTime());
    const int written = physicsIndex ^ 1;
    vyx::FlowInputs flow;
    flow.maskField = fieldStableTargets[fieldStableIndex].Texture();
    flow.written = written;
    flow.dt = frameDt;
    vyx::DrawFlow(flowPrograms, Quad(), flowTargets, flow);

    vyx::PhysicsInputs inputs;
    inputs.signal = flowTargets.signal[0][written].Texture();
    inputs.flow = flowTargets.flow[0].Texture();
    inputs.physicsField = physicsFieldTargets[physicsIndex].Texture();
    inputs.springState = springTargets[physicsIndex].Texture();
    inputs.dt = frameDt;
    inputs.warm = vyx::TakeWarmUp(physicsWarmup);
    inputs.inertia = Parameters().ValueOr("Inertia", 1.0f);
    vyx::DrawPhysics(physicsProgram, Quad(), physicsWriteFramebuffers[written], inputs);
    physicsIndex = written;
    // The look rides the springs' mask-weighted, low-passed mean, not each
    // spring: next to each other they swing out of step and tore the body.
    vyx::DrawInertiaField(inertiaFieldPrograms, Quad(), inertiaSumsTarget, inertiaFieldTargets);
}
