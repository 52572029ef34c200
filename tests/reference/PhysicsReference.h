#pragma once
// CPU version of the physics pass, in float with GLSL's semantics, so GPU
// tests can compare what the pass draws with an independent calculation.
// Textures are read the way GL reads them here: bilinear filtering, clamp to
// edge, at the very coordinates the shader computes. Pictures are stored as
// GL stores them (see MaskFieldReference.h).

#include "tests/reference/MaskFieldReference.h"

namespace vyx::ref {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// What a linear, clamp-to-edge sampler returns at texture coordinate (u, v).
Rgba SampleLinear(const Picture& picture, float u, float v);

// The previous frame's textures and this frame's uniforms. All three
// pictures have the size of the target, which sets the texel step.
struct PhysicsFrame {
    const Picture* field = nullptr;   // the stabilised mask field
    const Picture* physics = nullptr; // (velocity, displacement)
    const Picture* spring = nullptr;  // (spring velocity, previous signal)
    float dt = 1.0f / 60.0f;
    float warm = 1.0f;
    float inertia = 1.0f;
};

// One texel's result and the values on the way to it, so a test can tell
// why an output is what it is (for instance that the flow was clamped).
struct PhysicsTexel {
    float structure = 0.0f;  // the trace of the flow's structure tensor
    Vec2 unclampedFlow;      // the regularised solution before the clamp
    Vec2 flow;               // after the clamp and the dead zone
    float confidence = 0.0f; // how far the flow is trusted, 0..1
    Vec2 neighbour;          // the ring's weighted previous velocity
    float keep = 0.0f;       // this frame's persistence
    Vec2 velocity;
    Vec2 acceleration;       // after its clamp
    Rgba springOut;          // attachment 0
    Rgba fieldOut;           // attachment 1
};

PhysicsTexel PhysicsAt(const PhysicsFrame& frame, int x, int y);

// Both outputs over the whole target.
struct PhysicsOutputs {
    Picture spring;
    Picture physics;
};

PhysicsOutputs PhysicsPass(const PhysicsFrame& frame);

} // namespace vyx::ref
