#pragma once
// The debris picture: the atlas pass captures, for every piece born this
// frame, the patch of the effect it breaks off from; the tile pass lists per
// 16 x 16 pixel tile the pieces that can show there; the render pass draws
// the effect and the living pieces into the host's framebuffer. The render
// program comes in one variant per shape, all compiled at GL set-up.

#include "fx/physics/DebrisMaterials.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

constexpr int kDebrisShapes = 9;
constexpr int kDebrisTilePixels = 16;

// The shape variant a material draws with; values outside the table draw as
// the last shape, pixels.
int DebrisShapeVariant(const DebrisMaterial& material);

// The render pass's fragment text for one shape, visiting only the pieces
// its tile lists (`tiled`) or all 96 at every pixel (the plain form, kept so
// tests can show both give the same pixels).
std::string DebrisRenderSource(int shape, bool tiled);
std::string DebrisTileSource();

// The tile list's size for an output of `width` x `height` pixels.
int DebrisTileCount(int pixels);

struct DebrisPictureInputs {
    GLuint effect = 0;       // this frame's main-pass output (render size)
    GLuint state[4] = {};    // the new S0..S3
    GLuint previousAtlas = 0;
    GLuint atlas = 0;        // the new atlas, for the render pass
    GLuint tiles = 0;        // the tile list, for the render pass
    float aspect = 16.0f / 9.0f;
    float lastDt = 1.0f / 60.0f;
    float particleClock = 0.0f;
    DebrisMaterial material{};
};

bool CompileDebrisPicturePrograms(ffglqs::ShaderProgram& atlas, ffglqs::ShaderProgram& tiles,
                                  ffglqs::ShaderProgram (&render)[kDebrisShapes]);

// Each offscreen pass draws into the whole of its target, which must exist
// (otherwise nothing is drawn); it puts back the framebuffer bindings found
// and leaves no program bound, the units it used empty and unit 0 active.
void DrawDebrisAtlas(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& written, const DebrisPictureInputs& inputs);
void DrawDebrisTiles(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& tiles, int outputWidth, int outputHeight,
                     const DebrisPictureInputs& inputs);

// Draws into the framebuffer bound now, over the viewport set now, which is
// `outputWidth` x `outputHeight`; its output replaces what was there. Leaves
// no program bound, its units empty and unit 0 active.
void DrawDebrisRender(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                      int outputWidth, int outputHeight, const DebrisPictureInputs& inputs);

} // namespace vyx
