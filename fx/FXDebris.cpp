// The "debris" section: after the main pass has drawn the effect into the
// capture target, the pieces are simulated, the newly born ones capture
// their patch of the effect, the pieces are drawn as sprites into layers,
// and the compose pass lays them under and over the effect in the host's
// framebuffer over its viewport.

#include "fx/FXBase.h"

#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/DebrisRenderPass.h"
#include "fx/physics/DebrisSimPass.h"

void FXBase::RunDebrisSection(const FrameState& state)
{
    if (state.route != OutputRoute::Debris)
        return;
    const vyx::DebrisMaterial& material = vyx::kDebrisMaterials[static_cast<size_t>(state.materialRow)];
    const float aspect = captureHeight >= 1 ? static_cast<float>(captureWidth) / static_cast<float>(captureHeight)
                                            : 1.7778f;
    if (state.steps)
        StepDebris(material, aspect);

    // From here on the newest state: a call that steps nothing draws the
    // pieces where the last one left them.
    vyx::DebrisPictureInputs picture;
    picture.effect = captureTarget.Texture();
    picture.environment = debrisEnvironmentTarget.Texture();
    for (int s = 0; s < 4; ++s)
        picture.state[s] = debrisStateTargets[s][debrisIndex].Texture();
    picture.atlas = debrisAtlasTargets[debrisIndex].Texture();
    picture.aspect = aspect;
    picture.lastDt = frameDt;
    picture.particleClock = particleClock;
    picture.material = material;

    const int width = state.viewport[2];
    const int height = state.viewport[3];
    const int shape = vyx::DebrisShapeVariant(material);
    const vyx::DebrisLayerSet set = vyx::DebrisLayersOf(shape);
    // The effect is drawn anew by every call, so the light around it is too;
    // pieces that glow pick none up.
    if (vyx::DebrisShapeReadsLight(shape))
        vyx::DrawDebrisEnvironment(debrisRenderPrograms, Quad(), debrisEnvironmentTarget, picture);
    const vyx::Size drawn = state.renderScale < 0.999f ? state.renderSize : vyx::Size{width, height};
    if (EnsureDebrisLayers(set, state.materialRow, width, height, drawn)) {
        vyx::DrawDebrisLayers(debrisRenderPrograms, Quad(), debrisLayers, picture);
        RestoreViewport(state);
        // A blit writes into any colour framebuffer a host binds, multisampled
        // or not; it does not scale as the linear filter does.
        if (captureWidth == width && captureHeight == height)
            picture.effectFramebuffer = captureTarget.Framebuffer();
        vyx::DrawDebrisCompose(debrisRenderPrograms, Quad(), debrisLayers, state.viewport[0], state.viewport[1],
                               picture);
        return;
    }
    // Without its layers (their targets could not be made) the picture is
    // drawn in one pass that visits every piece at every pixel: slower, the
    // same picture (at a reduced render scale the pieces come out sharper,
    // drawn at the viewport's size). Should that program not have compiled,
    // the effect alone.
    RestoreViewport(state);
    if (debrisRenderPrograms.plain[shape].IsReady())
        vyx::DrawDebrisRender(debrisRenderPrograms.plain[shape], Quad(), state.viewport[0], state.viewport[1], width,
                              height, picture);
    else
        DrawToHost(captureTarget);
}

// The pieces move on by the frame's step; then those born in it capture
// their patch of the effect, so a piece shows its own patch in the frame
// it is born.
void FXBase::StepDebris(const vyx::DebrisMaterial& material, float aspect)
{
    const ffglqs::ParameterRegistry& params = Parameters();
    const int written = debrisIndex ^ 1;
    vyx::DebrisSimInputs sim;
    sim.effect = captureTarget.Texture();
    for (int s = 0; s < 4; ++s)
        sim.state[s] = debrisStateTargets[s][debrisIndex].Texture();
    sim.physicsField = physicsFieldTargets[physicsIndex].Texture();
    sim.maskField = fieldStableTargets[fieldStableIndex].Texture();
    sim.motionField = motionHistoryEnabled ? motionTargets[motionIndex].Texture() : 0;
    sim.dt = frameDt;
    sim.amount = params.ValueOr("Debris", 0.0f);
    sim.inertia = params.ValueOr("Inertia", 1.0f);
    sim.collide = params.ValueOr("Collide", 1.0f);
    sim.ground = params.ValueOr("Ground", 1.0f);
    sim.seed = vyx::AdvanceDebrisClock(particleClock, debrisFrame, frameDt);
    sim.aspect = aspect;
    sim.material = material;
    vyx::DrawDebrisSim(debrisSimProgram, Quad(), debrisWriteFramebuffers[written], sim);

    vyx::DebrisPictureInputs picture;
    picture.effect = captureTarget.Texture();
    for (int s = 0; s < 4; ++s)
        picture.state[s] = debrisStateTargets[s][written].Texture();
    picture.previousAtlas = debrisAtlasTargets[debrisIndex].Texture();
    picture.atlas = debrisAtlasTargets[written].Texture();
    picture.aspect = aspect;
    picture.lastDt = frameDt;
    picture.particleClock = particleClock;
    picture.material = material;
    vyx::DrawDebrisAtlas(debrisAtlasProgram, Quad(), debrisAtlasTargets[written], picture);
    debrisIndex = written;
}
