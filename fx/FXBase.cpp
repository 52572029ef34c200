#include "fx/FXBase.h"

#include "diagnostics/PerfMonitor.h"
#include "fx/passes/FixedPass.h"
#include "fx/passes/MaskFieldPass.h"
#include "fx/passes/MemoryPass.h"
#include "fx/passes/MotionPass.h"
#include "fx/passes/StabilisePass.h"
#include "fx/passes/WideSlopePass.h"
#include "fx/physics/DebrisRenderPass.h"
#include "fx/physics/DebrisSimPass.h"
#include "fx/physics/PhysicsPass.h"

#include "EmbeddedText.h"


using namespace vyxgl;

FXBase::FXBase() = default;

// Frees only CPU memory: the GL objects were released by ReleasePasses with
// the host's context current, and no context may be current now.
FXBase::~FXBase() = default;

// The main programs' vertex shader can draw tile by tile; with its tile
// grid at 0 it draws the whole quad like the SDK's own.
std::string_view FXBase::VertexShaderText() const
{
    return vyx::text::fx_tiled_vertex;
}

FFResult FXBase::InitPasses()
{
    // In this order, stopping at the first program that fails: the SDK then
    // releases everything and the instantiation fails, so no instance ever
    // renders with a missing program.
    const bool compiled =
        vyx::CompileMaskFieldPrograms(maskFieldPrograms) &&
        (!wideSlopeEnabled || vyx::CompileWideSlopeProgram(wideSlopeProgram)) &&
        (!stateEnabled || CompileComposed(stateProgram, stateSource)) &&
        (!preEnabled || CompileComposed(preProgram, preSource)) &&
        (historyCount <= 0 || vyx::CompileHistoryCaptureProgram(historyCaptureProgram)) &&
        vyx::CompileFlowPrograms(flowPrograms) && vyx::CompilePhysicsProgram(physicsProgram) &&
        vyx::CompileInertiaFieldPrograms(inertiaFieldPrograms) &&
        (!tileCullingEnabled || vyx::CompileTileCullPrograms(tileCullPrograms)) &&
        vyx::CompileDebrisSimProgram(debrisSimProgram) &&
        vyx::CompileDebrisPicturePrograms(debrisAtlasProgram, debrisRenderPrograms) &&
        vyx::CompileInputStableProgram(inputStablePrograms[0], vyx::kRateProgramRules[0]) &&
        vyx::CompileInputStableProgram(inputStablePrograms[1], vyx::kRateProgramRules[1]) &&
        vyx::CompileInputStableProgram(inputStablePrograms[2], vyx::kRateProgramRules[2]) &&
        vyx::CompileInputStableTilesProgram(inputStableTilesProgram) &&
        vyx::CompileRevealProgram(revealProgram) &&
        vyx::CompileFixedPass(blitProgram, vyx::text::fx_blit);
    if (!compiled)
        return FF_FAIL;
    // The one-pass debris form stands in only when the layers cannot be
    // made: a form that does not compile is reported here, once, and the
    // frame then shows the effect without debris instead.
    vyx::CompilePlainDebrisPrograms(debrisRenderPrograms);
    preUniforms = preEnabled ? ResolveHostUniforms(preProgram) : HostUniforms();
    stateUniforms = stateEnabled ? ResolveHostUniforms(stateProgram) : HostUniforms();
    return FF_SUCCESS;
}

void FXBase::ReleasePasses()
{
    ffglqs::ShaderProgram* programs[] = {
        &blitProgram,      &historyCaptureProgram, &preProgram,         &stateProgram,
        &debrisSimProgram, &physicsProgram, &wideSlopeProgram,
        &debrisAtlasProgram, &inputStablePrograms[0], &inputStablePrograms[1], &inputStablePrograms[2],
        &inputStableTilesProgram,
        &revealProgram,
    };
    for (ffglqs::ShaderProgram* program : programs)
        program->Release();
    vyx::ReleaseDebrisRenderPrograms(debrisRenderPrograms);
    vyx::ReleaseMaskFieldPrograms(maskFieldPrograms);
    vyx::ReleaseFlowPrograms(flowPrograms);
    vyx::ReleaseFlowTargets(flowTargets);
    vyx::ReleaseInertiaFieldPrograms(inertiaFieldPrograms);
    vyx::ReleaseTileCullPrograms(tileCullPrograms);

    ReleaseInputStableTargets();
    ReleaseRevealTargets();
    ReleaseScaledTarget();
    ReleaseDebrisTargets();
    ffglqs::RenderTarget* singles[] = {&preTarget,      &fieldTarget,       &fieldBlurTarget, &tileOccupancyTarget,
                                       &tileLiveTarget, &inertiaSumsTarget, &wideSlopeTarget};
    for (ffglqs::RenderTarget* target : singles)
        target->Release();
    for (ffglqs::RenderTarget& target : historyTargets)
        target.Release();
    for (auto& row : fieldFinishFramebuffers)
        for (ffglqs::MultiTargetFramebuffer& framebuffer : row)
            framebuffer.Release();
    for (int k = 0; k < 2; ++k) {
        physicsWriteFramebuffers[k].Release();
        stateTargets[k].Release();
        motionTargets[k].Release();
        physicsFieldTargets[k].Release();
        springTargets[k].Release();
        fieldStableTargets[k].Release();
        wideFieldTargets[k].Release();
        inertiaFieldTargets[k].Release();
    }
    vyx::ReleasePerfQueries(perf);

    // Every size record back to zero, so the next set-up re-creates each
    // target on first use.
    fieldWidth = fieldHeight = 0;
    historyWidth = historyHeight = 0;
    preWidth = preHeight = 0;
    stateWidth = stateHeight = 0;
    historyHead = 0;
    lastCaptureTime = -1.0;
    lastStateTime = -1.0;
    stabilising = false;
    revealing = false;
    // A new context may have the memory an old one lacked.
    retries = vyx::CreationRetries();
    idle = vyx::IdleReleases();
}
