#pragma once
// Where the picture moves. The motion history, at field resolution: per
// field texel the luma change since the previous frame and a fading trail
// of it, bound as motionField, drawn by the mask field's finishing draw
// (fx/passes/motion.glsl). The motion reveal, at the stabilised input's
// size: a sharper mask of changed pixels with a soft trail, bound as
// revealField, which shows the effect only where the subject moves.

#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

// The part of a trail kept this frame, for a Motion_Decay `d` stated per
// 1/60 s: clamp(d, 0, 0.999)^(60 dt), so a trail always fades and fades at
// the same speed at any frame rate.
float MotionDecay(float motionDecay, float frameDt);

// How far the reveal's trail spreads in a frame of `frameDt` seconds, as a
// share of the five-tap cross it is blurred with: 1 for a 60th of a second,
// in proportion to the frame's time, so the trail spreads as wide each
// second at any frame rate. Up to 2 (30 frames a second), where the cross
// leaves nothing at its centre; slower frames spread as a 30th does.
float RevealSpread(float frameDt);

// The reveal's smallest change between two frames that counts, from
// Motion_Sens: 0.14 - 0.11 s for a 60th of a second, in proportion to the
// frame's time, since a frame twice as long sees the same move change a
// pixel twice as much.
float RevealThreshold(float motionSens, float frameDt);

struct RevealInputs {
    // The newest stabilised input and that of the previous frame, each its
    // colour texel and its settled alpha (see fxWorkingPM).
    GLuint currentColour = 0;
    GLuint currentAlpha = 0;
    GLuint previousColour = 0;
    GLuint previousAlpha = 0;
    GLuint history = 0;  // the reveal mask of the previous frame
    float threshold = 0.074f;
    float decay = 0.92f;
    float spread = 1.0f; // see RevealSpread
    float warm = 0.0f;
};

// The reveal's fragment text as compiled.
std::string RevealFragment();
bool CompileRevealProgram(ffglqs::ShaderProgram& program);

// Draws into the whole of `target`, which must exist (otherwise nothing is
// drawn); the reveal's texel follows the target's size. Leaves the
// framebuffer bindings it found and leaves no program bound, the units it
// used empty and unit 0 active; the viewport is left at the target's size.
void DrawReveal(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                const ffglqs::RenderTarget& target, const RevealInputs& inputs);

} // namespace vyx
