#pragma once
// The two temporal stabilisers: the input's alpha at input resolution, and
// every channel of the mask field at field resolution. Both are exponential
// smoothing stated per 1/60 s that lets large changes through at once.

#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

// The smallest blend weight toward the new value for Edge_Smooth `edgeSmooth`
// at a frame time step of `frameDt` seconds: 1 - (0.9 E)^(60 dt), so the
// smoothing per second does not depend on the frame rate.
float StabiliseAmin(float edgeSmooth, float frameDt);

struct InputStableInputs {
    GLuint inputTexture = 0; // the host's input, premultiplied
    GLuint previous = 0;     // the stabilised input of the previous frame
    float amin = 1.0f;
    float warm = 0.0f;       // 0 while the pair fills, then 1
};

struct FieldStableInputs {
    GLuint current = 0;  // this frame's finished mask field
    GLuint previous = 0; // the stabilised field of the previous frame
    float amin = 1.0f;
    float warm = 0.0f;
};

bool CompileInputStableProgram(ffglqs::ShaderProgram& program);
bool CompileFieldStableProgram(ffglqs::ShaderProgram& program);

// Each draws into the whole of `target`, which must exist (otherwise
// nothing is drawn). Puts back the framebuffer bindings it found and leaves
// no program bound, the units it used empty and unit 0 active; the viewport
// is left at the target's size.
void DrawInputStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& target, const InputStableInputs& inputs);
void DrawFieldStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& target, const FieldStableInputs& inputs);

} // namespace vyx
