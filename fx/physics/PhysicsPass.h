#pragma once
// The physics field: body velocity and an inertial spring at field
// resolution, so an effect can ride the body with lag and overshoot, and
// debris can take the body's velocity. One draw writes the spring state and
// the physics field together, both from the previous frame's textures.

#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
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

bool CompilePhysicsProgram(ffglqs::ShaderProgram& program);

// Draws into `written`, whose attachment 0 is the spring state and
// attachment 1 the physics field; nothing is drawn when it does not exist.
// Puts back the framebuffer bindings it found and leaves no program bound,
// the units it used empty and unit 0 active; the viewport is left at the
// field's size.
void DrawPhysics(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                 const ffglqs::MultiTargetFramebuffer& written, const PhysicsInputs& inputs);

} // namespace vyx
