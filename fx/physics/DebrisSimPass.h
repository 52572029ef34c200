#pragma once
// The debris simulation: 96 pieces whose whole state lives in four 96 x 1
// float textures (S0..S3). One draw updates every piece at once into the
// other texture of each pair, all from the same previous state and seed.

#include "fx/physics/DebrisMaterials.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/ShaderProgram.h"

#include <cstdint>

namespace vyx {

constexpr int kDebrisPieces = 96;

// Advances the particle clock (seconds, wrapped at 4096 so it keeps its
// precision) by `frameDt` and the debris frame counter by one, once per frame
// in which debris runs, and returns that frame's seed: a number in 1..2
// that does not repeat within the counter's 2^32 frames.
float AdvanceDebrisClock(float& particleClock, std::uint32_t& debrisFrame, float frameDt);

struct DebrisSimInputs {
    GLuint effect = 0;       // this frame's main-pass output, premultiplied
    GLuint state[4] = {};    // the current S0..S3
    GLuint physicsField = 0; // body velocity after this frame's physics pass
    GLuint maskField = 0;    // the stabilised mask field
    GLuint motionField = 0;  // the motion history, or 0 when there is none
    float dt = 1.0f / 60.0f;
    float amount = 0.35f;    // Debris
    float inertia = 1.0f;
    float collide = 1.0f;    // Collide
    float ground = 1.0f;     // Ground
    float seed = 1.0f;
    float aspect = 16.0f / 9.0f; // of the effect's picture
    DebrisMaterial material{};
};

bool CompileDebrisSimProgram(ffglqs::ShaderProgram& program);

// Draws into `written` (attachments S0..S3 of the other half of each pair);
// nothing is drawn when it does not exist. Puts back the framebuffer
// bindings it found and leaves no program bound, the units it used empty and
// unit 0 active; the viewport is left at 96 x 1.
void DrawDebrisSim(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                   const ffglqs::MultiTargetFramebuffer& written, const DebrisSimInputs& inputs);

} // namespace vyx
