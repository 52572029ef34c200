#pragma once
// The two temporal stabilisers: the input's alpha at input resolution, and
// every channel of the mask field at field resolution (drawn by the mask
// field's finishing draw, fx/passes/field_stable.glsl). Both are
// exponential smoothing stated per 1/60 s that lets large changes through
// at once.

#include "fx/passes/TileCullPass.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

// The smallest blend weight toward the new value for Edge_Smooth `edgeSmooth`
// at a frame time step of `frameDt` seconds: 1 - (0.9 E)^(60 dt), so the
// smoothing per second does not depend on the frame rate.
float StabiliseAmin(float edgeSmooth, float frameDt);

// The stabilised input is kept in 16 bits a channel: at a high frame rate a
// soft edge settles toward the input in steps far below an eight-bit level,
// which would round back (or, moved by a whole level, settle faster than
// its curve).
constexpr GLenum kInputStableFormat = GL_RGBA16;

struct InputStableInputs {
    GLuint inputTexture = 0; // the host's input, premultiplied
    GLuint previous = 0;     // the stabilised input of the previous frame
    // The tiles marked when `previous` was drawn by DrawInputStableTiled
    // (transparent black on all others), or 0 when it was not drawn so.
    GLuint previousTiles = 0;
    float amin = 1.0f;
    float sixtieths = 1.0f;  // the frame's time step in 60ths of a second
    float warm = 0.0f;       // 0 while the pair fills, then 1
};

// The input stabiliser is drawn with the main programs' tiled vertex shader
// (fx/tiled_vertex.glsl); the pass that finds the tiles of its target that
// can hold anything, with the fixed passes' one. The texts as compiled.
std::string InputStableFragment();
std::string InputStableTilesFragment();
bool CompileInputStableProgram(ffglqs::ShaderProgram& program);
bool CompileInputStableTilesProgram(ffglqs::ShaderProgram& program);

// Each draws into the whole of `target`, which must exist (otherwise
// nothing is drawn). Puts back the framebuffer bindings it found and leaves
// no program bound, the units it used empty and unit 0 active; the viewport
// is left at the target's size.
void DrawInputStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& target, const InputStableInputs& inputs);

// Marks in `live` (one texel per tile of `target`) the tiles where the
// input or the previous result has anything, then draws the stabiliser on
// those tiles only and leaves the others transparent black, which is what
// it would draw there. The result is the same as DrawInputStable's; the
// work is only where the picture is. `live` must have the tile grid's size.
// True when the target was drawn; it is then transparent black outside the
// tiles marked in `live`.
bool DrawInputStableTiled(const ffglqs::ShaderProgram& program, const ffglqs::ShaderProgram& tilesProgram,
                          const ffglqs::FullScreenQuad& quad, const ffglqs::RenderTarget& target,
                          const ffglqs::RenderTarget& live, const InputStableInputs& inputs);

} // namespace vyx
