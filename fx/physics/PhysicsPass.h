#pragma once
// The physics field: body velocity and an inertial spring on the physics
// grid, so an effect can ride the body with lag and overshoot, and debris
// can take the body's velocity. One draw writes the spring state, the
// physics field and the inertia field's sums together, from this frame's
// flow and the previous frame's textures.

#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

struct PhysicsInputs {
    GLuint signal = 0;        // this frame's (signal, soft mask) on the grid
    GLuint flow = 0;          // this frame's (flow uv/s, confidence) on the grid
    GLuint physicsField = 0;  // the previous frame's (velocity, displacement)
    GLuint springState = 0;   // the previous frame's (spring velocity, signal, soft mask)
    float dt = 1.0f / 60.0f;  // the frame's time step
    float warm = 0.0f;        // 0 for the two frames after a reset
    float inertia = 1.0f;
};

bool CompilePhysicsProgram(ffglqs::ShaderProgram& program);

// Draws into `written`, whose attachment 0 is the spring state, 1 the
// physics field and 2 the inertia field's sums; nothing is drawn when it
// does not exist. Puts back the framebuffer bindings it found and leaves no
// program bound, the units it used empty and unit 0 active; the viewport is
// left at the grid's size.
void DrawPhysics(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                 const ffglqs::MultiTargetFramebuffer& written, const PhysicsInputs& inputs);

} // namespace vyx
