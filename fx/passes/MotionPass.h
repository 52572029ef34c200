#pragma once
// Where the picture moves. The motion history, at field resolution: per
// field texel the luma change since the previous frame and a fading trail
// of it, bound as motionField. The motion reveal, at the stabilised input's
// size: a sharper mask of changed pixels with a soft trail, bound as
// revealField, which shows the effect only where the subject moves.

#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

// The part of a trail kept this frame, for a Motion_Decay `d` stated per
// 1/60 s: clamp(d, 0, 0.999)^(60 dt), so a trail always fades and fades at
// the same speed at any frame rate.
float MotionDecay(float motionDecay, float frameDt);

// The reveal's smallest change that counts, from Motion_Sens.
float RevealThreshold(float motionSens);

struct MotionHistoryInputs {
    GLuint inputTexture = 0; // the working input, premultiplied
    GLuint previous = 0;     // the motion field of the previous frame
    float maxU = 1.0f;       // share of the input texture that holds the picture
    float maxV = 1.0f;
    float sens = 0.5f;       // Motion_Sens as it is
    float decay = 0.9f;      // from MotionDecay
    float warm = 0.0f;       // 0 while a freshly cleared history fills
};

struct RevealInputs {
    GLuint current = 0;  // the newest stabilised input
    GLuint previous = 0; // the stabilised input of the previous frame
    GLuint history = 0;  // the reveal mask of the previous frame
    float threshold = 0.074f;
    float decay = 0.92f;
    float warm = 0.0f;
};

bool CompileMotionProgram(ffglqs::ShaderProgram& program);
bool CompileRevealProgram(ffglqs::ShaderProgram& program);

// Each draws into the whole of `target`, which must exist (otherwise
// nothing is drawn); the reveal's texel follows the target's size. Leaves
// the framebuffer bindings it found and leaves no program bound, the units
// it used empty and unit 0 active; the viewport is left at the target's size.
void DrawMotionHistory(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                       const ffglqs::RenderTarget& target, const MotionHistoryInputs& inputs);
void DrawReveal(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                const ffglqs::RenderTarget& target, const RevealInputs& inputs);

} // namespace vyx
