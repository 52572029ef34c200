#pragma once
// CPU versions of the physics grid's passes, in float with GLSL's
// semantics, so GPU tests can compare what the passes draw with an
// independent calculation: the flow's pyramid, terms and solve, and the
// body velocity with its spring. Textures are read the way GL reads them
// here: bilinear filtering, clamp to edge, at the very coordinates the
// shader computes, with a texel's centre at ((x + 1/2) / width, (y + 1/2) /
// height). Pictures are stored as GL stores them (see MaskFieldReference.h).

#include "tests/reference/MaskFieldReference.h"

namespace vyx::ref {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// What a linear, clamp-to-edge sampler returns at texture coordinate (u, v).
Rgba SampleLinear(const Picture& picture, float u, float v);

// ---- The flow ---------------------------------------------------------------

// The grid's (signal, soft mask, 0, 0) from the mask field: a tent over the
// 8 x 8 field texels around each grid texel's centre, in 16 linear reads,
// then smoothed by 1 2 1 each way in four linear reads.
Picture FlowGrid(const Picture& field, int width, int height);
// A level of half the size: the tent over 8 x 8 texels of the level below.
Picture FlowDownsample(const Picture& level, int width, int height);
// (gradient per texel, the change since the previous frame at the place
// the prior flow says averaged 1 2 1 along x, the same along y); `prior` is
// the coarser level's flow, or nullptr.
Picture FlowTerms(const Picture& signal, const Picture& previous, const Picture* prior, float dt);

struct FlowTexel {
    float structure = 0.0f; // the trace of the window's structure tensor, per texel squared
    Vec2 move;              // this level's regularised solution, texels per frame
    Vec2 flow;              // the prior plus the move as far as the level has structure, uv/s, clamped
    float confidence = 0.0f;
};
FlowTexel FlowSolveAt(const Picture& terms, const Picture* prior, float dt, int x, int y);
// (flow, confidence, structure) over the whole level.
Picture FlowSolve(const Picture& terms, const Picture* prior, float dt);

// ---- The body velocity and the spring ---------------------------------------

// This frame's grid signal and flow, the previous frame's physics field
// and spring state, and the uniforms. All four pictures have one size.
struct PhysicsFrame {
    const Picture* signal = nullptr;  // (signal, soft mask)
    const Picture* flow = nullptr;    // (flow uv/s, confidence, structure)
    const Picture* physics = nullptr; // (velocity, displacement)
    const Picture* spring = nullptr;  // (spring velocity, signal, soft mask)
    float dt = 1.0f / 60.0f;
    float warm = 1.0f;
    float inertia = 1.0f;
};

// One texel's result and the values on the way to it, so a test can tell
// why an output is what it is.
struct PhysicsTexel {
    Vec2 flow;               // after the dead zone
    float confidence = 0.0f; // how far the flow is trusted, times warm
    Vec2 neighbour;          // the ring's weighted previous velocity
    float keep = 0.0f;       // this frame's persistence
    Vec2 velocity;
    Vec2 acceleration;       // after its clamp
    Rgba springOut;          // attachment 0
    Rgba fieldOut;           // attachment 1
    Rgba sumsOut;            // attachment 2
};

PhysicsTexel PhysicsAt(const PhysicsFrame& frame, int x, int y);

struct PhysicsOutputs {
    Picture spring;
    Picture physics;
    Picture sums;
};

PhysicsOutputs PhysicsPass(const PhysicsFrame& frame);

} // namespace vyx::ref
