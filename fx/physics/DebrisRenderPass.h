#pragma once
// The debris picture: the atlas pass captures, for every piece born this
// frame, the patch of the effect it breaks off from; every living piece is
// then drawn as a sprite over what it can touch into four layers (behind
// and in front of the subject, and their glows; the floor shadows as
// sprites of their own), and the compose pass lays the layers under and
// over the effect into the host's framebuffer. The sprite program comes in
// one variant per shape, all compiled at GL set-up.

#include "fx/TargetSizes.h"
#include "fx/physics/DebrisMaterials.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

constexpr int kDebrisShapes = 9;

// The shape variant a material draws with; values outside the table draw as
// the last shape, pixels.
int DebrisShapeVariant(const DebrisMaterial& material);

// Whether a shape's pieces pick up the light around them (and read the
// map of it, DrawDebrisEnvironment): drops always do, in their rim; other
// shapes are lit unless every material row of the shape glows at least
// half, which the render pass does not light (gas).
bool DebrisShapeReadsLight(int shape);

// The forms of the debris picture's fragment text: the shared part
// (debris_render.glsl) and a main of each form's own.
enum class DebrisPass { Plain = 0, Sprite = 1, Shadow = 2, Compose = 3 };
std::string DebrisRenderSource(int shape, DebrisPass pass);

// Which layers a shape's pieces can fill: the colours behind and in front
// of the subject (lit pieces), the glows behind and in front (pieces that
// are all light), or all four (pieces that are partly light). Direct
// pieces, lit and valid premultiplied colour each, fill none: they are
// blended straight into the output, those behind the subject under the
// effect and those in front over it, so no layer is cleared, filled and
// laid over the effect pixel by pixel.
enum class DebrisLayerSet { Solid = 0, Glowing = 1, Both = 2, Direct = 3 };
DebrisLayerSet DebrisLayersOf(int shape);
int DebrisLayerCount(DebrisLayerSet set);
// How many times smaller each way than an output `outputHeight` pixels high
// a set's colour layers are drawn. Gas, soft puffs all through, holds no
// detail that layers of about 270 rows lose, whatever the output's size;
// its four layers would be the largest targets and its overlapping puffs
// the most pixels drawn. The compose pass filters them up.
int DebrisLayerScale(DebrisLayerSet set, int outputHeight);
// The compose pass's text for the Solid or Glowing layers; a Both set is
// resolved into two layers that blending lays on instead.
// `filtered` for colour layers drawn at a reduced render size.
std::string DebrisComposeSource(DebrisLayerSet set, bool filtered);
// The size of the map of the light around each pixel for an effect of a
// size: a quarter of it each way, rounded up.
struct DebrisEnvironmentSize {
    int width, height;
};
DebrisEnvironmentSize DebrisEnvironmentSizeFor(int effectWidth, int effectHeight);
// The shadow layer's rows for an output `height` pixels high: every row
// whose centre lies below 0.08 of the height, where floor shadows fall.
int DebrisShadowRows(int height);
// The sprites' vertex text, for the pieces of a shape or their floor shadows.
std::string DebrisSpriteVertexSource(int shape, bool shadows);

struct DebrisRenderPrograms {
    ffglqs::ShaderProgram sprite[kDebrisShapes];
    ffglqs::ShaderProgram shadow;
    ffglqs::ShaderProgram shadowUnder; // the shadow layer under direct pieces behind the subject
    ffglqs::ShaderProgram markSprites; // which tiles a piece or a shadow touches
    ffglqs::ShaderProgram markShadows;
    ffglqs::ShaderProgram resolve;    // gas's glows under its colours, before they are laid on
    ffglqs::ShaderProgram layTiles;   // which tiles gas's resolved sides touch
    ffglqs::ShaderProgram layUnder;   // gas's side behind the subject, with the shadows, under the effect
    ffglqs::ShaderProgram layOver;    // its side in front, over it
    // By DebrisLayerSet, Solid and Glowing, on those tiles; [*][1] filters
    // up colour layers drawn at a reduced render size, [*][0] reads each
    // pixel's own texel.
    ffglqs::ShaderProgram compose[2][2];
    ffglqs::ShaderProgram copy;       // the effect alone, on the others
    ffglqs::ShaderProgram environment; // the light around each pixel, once a frame
    // The one-pass form, for when the layers cannot be made; a shape whose
    // form did not compile has none (see CompilePlainDebrisPrograms).
    ffglqs::ShaderProgram plain[kDebrisShapes];
};

// The layers the sprites draw into for an output of a size: half float, as
// many as the shape's set needs (behind, in front; then the glows), at the
// size the pieces are drawn at (the output's, or the render size when that
// is reduced) or `scale` times smaller each way (rounded up), and for a
// Both set two more of that size that hold them resolved; the shadow
// layer, which covers only the rows where floor shadows fall, at the
// output's width; and one texel per tile of the output saying whether
// anything was drawn there. A Direct set has the shadow layer only.
struct DebrisLayers {
    DebrisLayerSet set = DebrisLayerSet::Solid;
    ffglqs::RenderTarget colours[4];
    ffglqs::MultiTargetFramebuffer framebuffer; // a Solid or Glowing set's two
    ffglqs::MultiTargetFramebuffer sides[2];    // a Both set's: behind and in front, each its colour and glow
    ffglqs::RenderTarget resolved[2]; // behind and in front, each glow under its colours
    ffglqs::MultiTargetFramebuffer resolvedFramebuffer;
    ffglqs::RenderTarget shadow;
    ffglqs::RenderTarget tiles;
    // A Both set's tiles are those its side behind the subject or a shadow
    // touches; these those its side in front touches.
    ffglqs::RenderTarget frontTiles;
    ffglqs::MultiTargetFramebuffer tilesFramebuffer; // a Both set's tiles and frontTiles, drawn at once
    int width = 0; // the output's size
    int height = 0;
    int drawnWidth = 0; // the size the colour layers stand for
    int drawnHeight = 0;
    int scale = 1;

    bool Exists() const
    {
        if (set == DebrisLayerSet::Direct)
            return shadow.Exists();
        const bool drawn = set == DebrisLayerSet::Both ? sides[0].Exists() && sides[1].Exists() &&
                                                             resolvedFramebuffer.Exists() && tilesFramebuffer.Exists()
                                                       : framebuffer.Exists();
        return drawn && shadow.Exists() && tiles.Exists();
    }
    int Width() const { return width; }
    int Height() const { return height; }
};

// Makes the layers of a set anew for an output's size, the colour layers
// for `drawn` (the output's size when empty) and `scale` times smaller than
// that (false leaves them released).
bool CreateDebrisLayers(DebrisLayers& layers, DebrisLayerSet set, int width, int height, int scale,
                        Size drawn = {});
void ReleaseDebrisLayers(DebrisLayers& layers);
long long DebrisLayerBytes(const DebrisLayers& layers);

struct DebrisPictureInputs {
    GLuint effect = 0;       // this frame's main-pass output (render size)
    // The framebuffer around `effect` when the compose pass may copy the
    // effect to the output with a blit (it has the output's size), else 0.
    GLuint effectFramebuffer = 0;
    GLuint environment = 0;  // the light around each pixel (DrawDebrisEnvironment), for both forms
    GLuint state[4] = {};    // the new S0..S3
    GLuint previousAtlas = 0;
    GLuint atlas = 0;        // the new atlas, for the render pass
    float aspect = 16.0f / 9.0f;
    float lastDt = 1.0f / 60.0f;
    float particleClock = 0.0f;
    DebrisMaterial material{};
};

bool CompileDebrisPicturePrograms(ffglqs::ShaderProgram& atlas, DebrisRenderPrograms& render);
// The one-pass form of every shape, at GL set-up with the other programs.
// A form that fails is reported by its compile and left empty; it is not
// tried again until the next set-up. True when all compiled.
bool CompilePlainDebrisPrograms(DebrisRenderPrograms& render);
void ReleaseDebrisRenderPrograms(DebrisRenderPrograms& render);

// Each offscreen pass draws into the whole of its target, which must exist
// (otherwise nothing is drawn); it puts back the framebuffer bindings found
// and leaves no program bound, the units it used empty and unit 0 active.
void DrawDebrisAtlas(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& written, const DebrisPictureInputs& inputs);
// The light the lit pieces pick up from the effect around each pixel, from
// this frame's effect, into a target of DebrisEnvironmentSizeFor its size.
// Both forms of the picture read it.
void DrawDebrisEnvironment(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                           const ffglqs::RenderTarget& written, const DebrisPictureInputs& inputs);
// Clears the layers and draws every living piece's sprite and floor shadow
// into them, in the pieces' order, with the sprite program of the inputs'
// shape, whose set the layers must have, and marks the tiles they touch;
// a Both set is then resolved; a Direct set gets its floor shadows only.
// The blending state is as found after.
void DrawDebrisLayers(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      const DebrisLayers& layers, const DebrisPictureInputs& inputs);

// A Both set's tiles from its resolved sides: the behind side's are added
// to the marks `tiles` holds (the floor shadows'), the front side's fill
// `frontTiles`. A tile is marked when the filter reads a texel with
// anything in it for one of its pixels. DrawDebrisLayers calls it.
void MarkLaidTiles(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                   const DebrisLayers& layers);

// Both draw into the framebuffer bound now, over the viewport set now,
// whose lower left is (`originX`, `originY`) and size the layers' (or
// `outputWidth` x `outputHeight`); their output replaces what was there.
// They leave no program bound, their units empty and unit 0 active. The
// compose pass copies the effect to the tiles no piece touches, with one
// blit of the whole effect first where the inputs allow it; for a Direct
// set it copies the whole effect and blends the pieces and their shadows
// into it, and for a Both set the two resolved layers on those tiles. The
// blending state is as found after.
void DrawDebrisCompose(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                       const DebrisLayers& layers, int originX, int originY, const DebrisPictureInputs& inputs);
// The one-pass form: the same picture without layers.
void DrawDebrisRender(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad, int originX,
                      int originY, int outputWidth, int outputHeight, const DebrisPictureInputs& inputs);

} // namespace vyx
