#pragma once
// The two temporal stabilisers: the input's alpha at input resolution, and
// every channel of the mask field at field resolution (drawn by the mask
// field's finishing draw, fx/passes/field_stable.glsl). Both are
// exponential smoothing stated per 1/60 s that lets large changes through
// at once.

#include "fx/passes/RateRule.h"
#include "fx/passes/TileCullPass.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

// The smallest blend weight toward the new value for Edge_Smooth `edgeSmooth`
// at a frame time step of `frameDt` seconds: 1 - (0.9 E)^(60 dt), so the
// smoothing per second does not depend on the frame rate.
float StabiliseAmin(float edgeSmooth, float frameDt);

// The stabilised input is kept in two stores, drawn at once: six bytes a
// texel instead of the eight of one 16-bit RGBA store. Its alpha is kept in
// 16 bits: at a high frame rate a soft edge settles toward the input in
// steps far below an eight-bit level, which would round back (or, moved by
// a whole level, settle faster than its curve). Its colour is the host's
// eight-bit texel, kept as it came (and kept on where the input fades), from
// which the readers take the straight colour (fxWorkingPM). The alpha store
// is read through its alpha (see vyx::ReadRedAsAlpha), so a reader takes
// the alpha of either store, or of the host's own texture, the same way.
constexpr GLenum kInputStableColourFormat = GL_RGBA8;
constexpr GLenum kInputStableAlphaFormat = GL_R16;

struct InputStableInputs {
    GLuint inputTexture = 0;  // the host's input, premultiplied
    GLuint previousColour = 0; // the colour texel of the previous frame
    GLuint previousAlpha = 0;  // the settled alpha of the previous frame, read as alpha
    // The tiles marked when the previous frame was drawn by
    // DrawInputStableTiled (transparent black on all others), or 0 when it
    // was not drawn so.
    GLuint previousTiles = 0;
    float amin = 1.0f;
    float sixtieths = 1.0f;  // the frame's time step in 60ths of a second
    float warm = 0.0f;       // 0 while the pair fills, then 1
};

// The input stabiliser is drawn with the main programs' tiled vertex shader
// (fx/tiled_vertex.glsl); the pass that finds the tiles of its target that
// can hold anything, with the fixed passes' one. The texts as compiled.
std::string InputStableFragment(RateRule rule = RateRule::Any);
std::string InputStableTilesFragment();
bool CompileInputStableProgram(ffglqs::ShaderProgram& program, RateRule rule = RateRule::Any);
bool CompileInputStableTilesProgram(ffglqs::ShaderProgram& program);

// The program of those made for kRateProgramRules for a frame of this step.
const ffglqs::ShaderProgram& InputStableProgramFor(const ffglqs::ShaderProgram (&programs)[kRatePrograms],
                                                   float sixtieths);

// Each draws into the whole of `target`, which must exist (otherwise
// nothing is drawn): the colour texel into its attachment 0 and the alpha
// into its attachment 1 (into every channel, so a float target of four
// shows it as alpha too). Puts back the framebuffer bindings it found and
// leaves no program bound, the units it used empty and unit 0 active; the
// viewport is left at the target's size.
void DrawInputStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::MultiTargetFramebuffer& target, const InputStableInputs& inputs);

// Marks in `live` (one texel per tile of `target`) the tiles where the
// input or the previous alpha has anything, then draws the stabiliser on
// those tiles only and leaves the others transparent black, which is what
// it would draw there. The result is the same as DrawInputStable's; the
// work is only where the picture is. `live` must have the tile grid's size.
// True when the target was drawn; both stores are then transparent black
// outside the tiles marked in `live`.
bool DrawInputStableTiled(const ffglqs::ShaderProgram& program, const ffglqs::ShaderProgram& tilesProgram,
                          const ffglqs::FullScreenQuad& quad, const ffglqs::MultiTargetFramebuffer& target,
                          const ffglqs::RenderTarget& live, const InputStableInputs& inputs);

} // namespace vyx
