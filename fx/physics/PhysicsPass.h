#pragma once
// The physics field: body velocity and an inertial spring at field
// resolution, so an effect can ride the body with lag and overshoot, and
// debris can take the body's velocity. A first draw puts the optical flow's
// terms at every texel into a target of their own; the second writes the
// spring state and the physics field together, both from the previous
// frame's textures.

#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

struct PhysicsInputs {
    GLuint maskField = 0;     // the stabilised mask field
    GLuint physicsField = 0;  // the previous frame's (velocity, displacement)
    GLuint springState = 0;   // the previous frame's (spring velocity, signal)
    float dt = 1.0f / 60.0f;  // the frame's time step
    float warm = 0.0f;        // 0 for the two frames after a reset
    float inertia = 1.0f;
};

struct PhysicsPrograms {
    ffglqs::ShaderProgram terms;   // the flow's terms
    ffglqs::ShaderProgram physics; // velocity, spring and field
};

bool CompilePhysicsPrograms(PhysicsPrograms& programs);
void ReleasePhysicsPrograms(PhysicsPrograms& programs);

// The flow terms target of a field: three texels wider on every side, full
// float (gradients per uv unit reach the hundreds).
bool CreateFlowTermsTarget(ffglqs::RenderTarget& target, int fieldWidth, int fieldHeight);

// Draws the terms into `terms`, then into `written`, whose attachment 0 is
// the spring state and attachment 1 the physics field; nothing is drawn
// when either does not exist. Puts back the framebuffer bindings it found
// and leaves no program bound, the units it used empty and unit 0 active;
// the viewport is left at the field's size.
void DrawPhysics(const PhysicsPrograms& programs, const ffglqs::FullScreenQuad& quad,
                 const ffglqs::RenderTarget& terms, const ffglqs::MultiTargetFramebuffer& written,
                 const PhysicsInputs& inputs);

} // namespace vyx
