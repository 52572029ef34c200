// FXBase render targets: created on the GL thread when a frame first needs
// them, re-created only when their size changes, released with the context
// or, for a family that serves one switchable feature, once the feature has
// been off for the idle pause.

#include "fx/FXBase.h"

#include "fx/TargetHelpers.h"
#include "fx/passes/StabilisePass.h"
#include "fx/passes/WideSlopePass.h"
#include "fx/physics/DebrisRenderPass.h"
#include "fx/physics/PhysicsPass.h"
#include "sdk/ScopedBindings.h"

using namespace vyxgl;
using vyx::ClearToZero;
using vyx::ReadRedAsAlpha;
using vyx::Recreate;

namespace {

constexpr GLenum kFieldFormat = GL_RGBA32F;

class ViewportKeeper {
public:
    ViewportKeeper() { ffglqs::HostViewport(viewport); }
    ~ViewportKeeper() { ffglqs::SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]); }

private:
    GLint viewport[4] = {0, 0, 0, 0};
};

} // namespace

bool FXBase::FieldSetExists() const
{
    if (!fieldTarget.Exists() || !fieldBlurTarget.Exists() || !flowTargets.Exists() || !inertiaSumsTarget.Exists())
        return false;
    if (wideSlopeEnabled && !wideSlopeTarget.Exists())
        return false;
    for (int s = 0; s < 2; ++s)
        for (int m = 0; m < (motionHistoryEnabled ? 2 : 1); ++m)
            if (!fieldFinishFramebuffers[s][m].Exists())
                return false;
    for (int k = 0; k < 2; ++k) {
        if (!fieldStableTargets[k].Exists() || !wideFieldTargets[k].Exists() ||
            !inertiaFieldTargets[k].Exists() || !physicsFieldTargets[k].Exists() ||
            !springTargets[k].Exists() || !physicsWriteFramebuffers[k].Exists())
            return false;
        if (motionHistoryEnabled && !motionTargets[k].Exists())
            return false;
    }
    return true;
}

bool FXBase::EnsureFieldTargets(int width, int height)
{
    if (width == fieldWidth && height == fieldHeight && FieldSetExists())
        return true;
    return retries.field.Try({width, height}, ClockSeconds(), [&] { return CreateFieldTargets(width, height); });
}

bool FXBase::CreateFieldTargets(int width, int height)
{
    for (auto& row : fieldFinishFramebuffers)
        for (ffglqs::MultiTargetFramebuffer& framebuffer : row)
            framebuffer.Release();
    // The mask field, its blur intermediate and the stabilised pair are full
    // float, not half: the chrome's normal is the wide blur's gradient over
    // one field texel, and half float's steps of 1/2048 near 1.0 turn into
    // jumps of about 0.35 in that normal, seen as stair-stepped rings inside
    // the subject. At 480 texels wide the wider format costs nothing
    // measurable. The wide blur's quarter-size grid is full float for the
    // same reason. Motion and physics stay half float.
    if (!Recreate(fieldTarget, width, height, kFieldFormat) ||
        !Recreate(fieldBlurTarget, width, height, kFieldFormat))
        return false;
    for (ffglqs::RenderTarget& target : fieldStableTargets)
        if (!Recreate(target, width, height, kFieldFormat))
            return false;
    const vyx::Size wideGrid = vyx::WideGridSize({width, height});
    for (ffglqs::RenderTarget& target : wideFieldTargets)
        if (!Recreate(target, wideGrid.width, wideGrid.height, GL_R32F))
            return false;
    // The slope is read as it is, bent into a normal: full float as well.
    const vyx::Size slope = vyx::WideSlopeSize({width, height});
    if (wideSlopeEnabled && !Recreate(wideSlopeTarget, slope.width, slope.height, GL_RG32F))
        return false;
    fieldWidth = width;
    fieldHeight = height;
    fieldStableWarmup = 2;

    // Motion and physics histories start from rest with the new field.
    ViewportKeeper keepViewport;
    if (motionHistoryEnabled) {
        for (ffglqs::RenderTarget& target : motionTargets) {
            if (!Recreate(target, width, height, GL_RGBA16F))
                return false;
            ClearToZero(target);
        }
        motionWarmup = 2;
    }
    // The finishing draw writes the field and this frame's stabilised field
    // (and motion history) together.
    for (int s = 0; s < 2; ++s) {
        if (!motionHistoryEnabled) {
            if (!fieldFinishFramebuffers[s][0].Create({&fieldTarget, &fieldStableTargets[s]}))
                return false;
            continue;
        }
        for (int m = 0; m < 2; ++m)
            if (!fieldFinishFramebuffers[s][m].Create({&fieldTarget, &fieldStableTargets[s], &motionTargets[m]}))
                return false;
    }
    // The physics and the displacement the look rides on live on a grid a
    // quarter of the field's size: the body moves at body scale.
    const vyx::Size grid = vyx::PhysicsGridSize({width, height});
    for (ffglqs::MultiTargetFramebuffer& framebuffer : physicsWriteFramebuffers)
        framebuffer.Release();
    if (!vyx::CreateFlowTargets(flowTargets, grid))
        return false;
    const vyx::Size inertia = vyx::InertiaFieldSize(grid);
    if (!Recreate(inertiaSumsTarget, grid.width, grid.height, GL_RGBA16F) ||
        !Recreate(inertiaFieldTargets[0], inertia.width, grid.height, GL_RGBA16F) ||
        !Recreate(inertiaFieldTargets[1], inertia.width, inertia.height, GL_RGBA16F))
        return false;
    for (ffglqs::RenderTarget& target : inertiaFieldTargets)
        ClearToZero(target);
    for (int k = 0; k < 2; ++k) {
        if (!Recreate(physicsFieldTargets[k], grid.width, grid.height, GL_RGBA16F) ||
            !Recreate(springTargets[k], grid.width, grid.height, GL_RGBA16F) ||
            !physicsWriteFramebuffers[k].Create({&springTargets[k], &physicsFieldTargets[k], &inertiaSumsTarget}))
            return false;
        ClearToZero(physicsFieldTargets[k]);
        ClearToZero(springTargets[k]);
    }
    physicsWarmup = 2;
    lastPhysicsTime = -1.0;
    redrawsAtLastTime = 0;
    return true;
}

bool FXBase::EnsureDebrisTargets(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (width == captureWidth && height == captureHeight && captureTarget.Exists())
        return true;
    return retries.debris.Try({width, height}, ClockSeconds(), [&] { return CreateDebrisTargets(width, height); });
}

bool FXBase::CreateDebrisTargets(int width, int height)
{
    // On failure the size record stays, so a later try makes it again.
    const vyx::DebrisEnvironmentSize environment = vyx::DebrisEnvironmentSizeFor(width, height);
    if (!Recreate(captureTarget, width, height, GL_RGBA8) ||
        !Recreate(debrisEnvironmentTarget, environment.width, environment.height, GL_RGBA8))
        return false;

    // The particle state and the atlas never change size: made once, and
    // made again as a whole if any of the ten is missing after a failure.
    bool complete = true;
    for (int k = 0; k < 2; ++k) {
        for (const ffglqs::RenderTarget (&pair)[2] : debrisStateTargets)
            complete = complete && pair[k].Exists();
        complete = complete && debrisAtlasTargets[k].Exists() && debrisWriteFramebuffers[k].Exists();
    }
    if (!complete) {
        for (int k = 0; k < 2; ++k) {
            debrisWriteFramebuffers[k].Release();
            for (ffglqs::RenderTarget (&pair)[2] : debrisStateTargets)
                if (!Recreate(pair[k], 96, 1, GL_RGBA32F))
                    return false;
            if (!Recreate(debrisAtlasTargets[k], 384, 256, GL_RGBA8) ||
                !debrisWriteFramebuffers[k].Create({&debrisStateTargets[0][k], &debrisStateTargets[1][k],
                                                    &debrisStateTargets[2][k], &debrisStateTargets[3][k]}))
                return false;
        }
        ViewportKeeper keepViewport;
        for (int k = 0; k < 2; ++k) {
            for (ffglqs::RenderTarget (&pair)[2] : debrisStateTargets)
                ClearToZero(pair[k]);
            ClearToZero(debrisAtlasTargets[k]);
        }
    }
    captureWidth = width;
    captureHeight = height;
    return true;
}

bool FXBase::EnsureScaledTarget(vyx::Size size)
{
    if (size.width == scaledWidth && size.height == scaledHeight && scaledTarget.Exists())
        return true;
    return retries.scaled.Try({size.width, size.height}, ClockSeconds(), [&] {
        const bool created = Recreate(scaledTarget, size.width, size.height, GL_RGBA8);
        scaledWidth = created ? size.width : 0;
        scaledHeight = created ? size.height : 0;
        return created;
    });
}

bool FXBase::EnsureInputStableTargets(vyx::Size size)
{
    bool complete = true;
    for (int k = 0; k < 2; ++k)
        complete = complete && inputStableFramebuffers[k].Exists() && inputStableTileTargets[k].Exists();
    if (complete && size.width == inputStableWidth && size.height == inputStableHeight)
        return true;
    return retries.inputStable.Try({size.width, size.height}, ClockSeconds(),
                                   [&] { return CreateInputStableTargets(size); });
}

bool FXBase::CreateInputStableTargets(vyx::Size size)
{
    // The record stays 0 until the whole set exists. The pair is cleared
    // although the warm-up covers its first content: the stabiliser reads
    // the old colour of fading pixels, which must not be garbage.
    inputStableWidth = inputStableHeight = 0;
    ViewportKeeper keepViewport;
    const vyx::TileGrid tiles = vyx::TileGridFor(size);
    for (int k = 0; k < 2; ++k) {
        inputStableTilesKnown[k] = false;
        inputStableFramebuffers[k].Release();
        if (!Recreate(inputStableTargets[k], size.width, size.height, vyx::kInputStableColourFormat) ||
            !Recreate(inputStableAlphaTargets[k], size.width, size.height, vyx::kInputStableAlphaFormat) ||
            !Recreate(inputStableTileTargets[k], tiles.columns, tiles.rows, GL_RGBA8) ||
            !inputStableFramebuffers[k].Create({&inputStableTargets[k], &inputStableAlphaTargets[k]}))
            return false;
        ReadRedAsAlpha(inputStableAlphaTargets[k]);
        ClearToZero(inputStableTargets[k]);
        ClearToZero(inputStableAlphaTargets[k]);
    }
    inputStableWidth = size.width;
    inputStableHeight = size.height;
    inputStableWarmup = 2;
    revealWarmup = 2; // the reveal compares this pair's frames
    return true;
}

// The reveal's pair has the stabilised input's size and exists only while
// Motion mode shows it.
bool FXBase::EnsureRevealTargets(vyx::Size size)
{
    if (revealTargets[0].Exists() && revealTargets[1].Exists() && revealTargets[0].Width() == size.width &&
        revealTargets[0].Height() == size.height)
        return true;
    return retries.reveal.Try({size.width, size.height}, ClockSeconds(), [&] { return CreateRevealTargets(size); });
}

bool FXBase::CreateRevealTargets(vyx::Size size)
{
    // The reveal's trail fades by a few thousandths a frame at high frame
    // rates: in eight bits that rounds back to where it was and the trail
    // stays for ever, and a half float store that truncates fades it faster
    // the more frames there are. It is kept in one full float channel (the
    // same four bytes); only the trail is read from it. Cleared, as the
    // reveal reads its old trail even while warming up.
    ViewportKeeper keepViewport;
    for (ffglqs::RenderTarget& target : revealTargets) {
        if (!Recreate(target, size.width, size.height, GL_R32F)) {
            ReleaseRevealTargets();
            return false;
        }
        ClearToZero(target);
    }
    revealWarmup = 2;
    return true;
}

void FXBase::ReleaseInputStableTargets()
{
    for (int k = 0; k < 2; ++k) {
        inputStableFramebuffers[k].Release();
        inputStableTargets[k].Release();
        inputStableAlphaTargets[k].Release();
        inputStableTileTargets[k].Release();
        inputStableTilesKnown[k] = false;
    }
    inputStableWidth = inputStableHeight = 0;
}

void FXBase::ReleaseRevealTargets()
{
    for (ffglqs::RenderTarget& target : revealTargets)
        target.Release();
}

void FXBase::ReleaseScaledTarget()
{
    scaledTarget.Release();
    scaledWidth = scaledHeight = 0;
}

// The capture, the pieces' state and atlas and the layers: the pieces start
// from none when debris comes back, as on a first use.
void FXBase::ReleaseDebrisTargets()
{
    captureTarget.Release();
    debrisEnvironmentTarget.Release();
    for (int k = 0; k < 2; ++k) {
        debrisWriteFramebuffers[k].Release();
        for (ffglqs::RenderTarget (&pair)[2] : debrisStateTargets)
            pair[k].Release();
        debrisAtlasTargets[k].Release();
    }
    vyx::ReleaseDebrisLayers(debrisLayers);
    captureWidth = captureHeight = 0;
}

// What a frame used is read from what it did: the stabiliser ran (or its
// newest result was read), the reveal with it, the route it took. Nothing
// that exists is asked of GL: a family is released only once, when its
// pause is over.
void FXBase::ReleaseIdleTargets(const FrameState& state)
{
    const double now = ClockSeconds();
    auto settle = [now](vyx::IdleRelease& family, bool used, bool held, auto release) {
        if (used)
            family.Use(now);
        else if (held && family.Expired(now))
            release();
    };
    bool stableHeld = false;
    for (int k = 0; k < 2; ++k)
        stableHeld = stableHeld || inputStableTargets[k].Exists() || inputStableAlphaTargets[k].Exists() ||
                     inputStableTileTargets[k].Exists();
    settle(idle.inputStable, stabilising, stableHeld, [this] { ReleaseInputStableTargets(); });
    settle(idle.reveal, revealing, revealTargets[0].Exists() || revealTargets[1].Exists(),
           [this] { ReleaseRevealTargets(); });
    settle(idle.scaled, state.route == OutputRoute::Scaled, scaledTarget.Exists(), [this] { ReleaseScaledTarget(); });
    bool debrisHeld = captureTarget.Exists() || debrisLayers.shadow.Exists() || debrisLayers.tiles.Exists();
    for (int k = 0; k < 2; ++k) {
        debrisHeld = debrisHeld || debrisAtlasTargets[k].Exists();
        for (const ffglqs::RenderTarget (&pair)[2] : debrisStateTargets)
            debrisHeld = debrisHeld || pair[k].Exists();
    }
    settle(idle.debris, state.route == OutputRoute::Debris, debrisHeld, [this] { ReleaseDebrisTargets(); });
}

// Sets with as many layers hold the same targets (half float at the size
// the pieces are drawn at): a material of the other set only relabels them.
// A reduced render scale draws them at the render size: a piece holds no
// more detail than the effect it broke off from.
bool FXBase::EnsureDebrisLayers(vyx::DebrisLayerSet set, int materialRow, int viewportWidth, int viewportHeight,
                                vyx::Size drawn)
{
    const int scale = vyx::DebrisLayerScale(set, drawn.height);
    if (debrisLayers.Exists() && vyx::DebrisLayerCount(debrisLayers.set) == vyx::DebrisLayerCount(set) &&
        debrisLayers.scale == scale && debrisLayers.Width() == viewportWidth &&
        debrisLayers.Height() == viewportHeight && debrisLayers.drawnWidth == drawn.width &&
        debrisLayers.drawnHeight == drawn.height) {
        debrisLayers.set = set;
        return true;
    }
    const vyx::CreationKey key{viewportWidth, viewportHeight, materialRow};
    return retries.layers.Try(key, ClockSeconds(), [&] {
        return vyx::CreateDebrisLayers(debrisLayers, set, viewportWidth, viewportHeight, scale, drawn);
    });
}

float FXBase::ComputeRenderScale(int viewportWidth, int viewportHeight) const
{
    const ffglqs::ParameterRegistry& params = Parameters();
    const int index = params.IndexOf("Render_Scale");
    const float value = index >= 0 ? params.UsableValue(index) : 0.0f;
    return vyx::RenderScale(index >= 0, value, viewportWidth, viewportHeight);
}

FXBase::TargetBytes FXBase::TargetMemory() const
{
    auto sum = [](std::initializer_list<const ffglqs::RenderTarget*> targets) {
        long long bytes = 0;
        for (const ffglqs::RenderTarget* target : targets)
            bytes += target->Bytes();
        return bytes;
    };
    TargetBytes bytes;
    bytes.fields = sum({&fieldTarget, &fieldBlurTarget, &inertiaSumsTarget, &wideSlopeTarget}) +
                   vyx::FlowTargetBytes(flowTargets);
    for (int k = 0; k < 2; ++k)
        bytes.fields += sum({&fieldStableTargets[k], &wideFieldTargets[k], &motionTargets[k], &physicsFieldTargets[k],
                             &springTargets[k], &inertiaFieldTargets[k]});
    bytes.stabilisation = sum({&inputStableTargets[0], &inputStableTargets[1], &inputStableAlphaTargets[0],
                               &inputStableAlphaTargets[1], &inputStableTileTargets[0], &inputStableTileTargets[1]});
    bytes.reveal = sum({&revealTargets[0], &revealTargets[1]});
    bytes.main = sum({&scaledTarget, &tileOccupancyTarget, &tileLiveTarget, &preTarget, &stateTargets[0],
                      &stateTargets[1]});
    for (const ffglqs::RenderTarget& target : historyTargets)
        bytes.main += target.Bytes();
    bytes.debris = sum({&captureTarget, &debrisEnvironmentTarget, &debrisAtlasTargets[0], &debrisAtlasTargets[1]}) +
                   vyx::DebrisLayerBytes(debrisLayers);
    for (const ffglqs::RenderTarget (&pair)[2] : debrisStateTargets)
        bytes.debris += pair[0].Bytes() + pair[1].Bytes();
    return bytes;
}
