#pragma once
// CPU versions of the temporal passes (input and field stabilisation, motion
// history, motion reveal), in float with GLSL's semantics, so GPU tests can
// compare what the driver draws with an independent calculation. Pictures
// are stored as GL stores them (see MaskFieldReference.h).

#include "tests/reference/MaskFieldReference.h"

namespace vyx::ref {

float Smoothstep(float edge0, float edge1, float x);

// Luma of a colour as stored, premultiplied, without dividing by alpha.
float StoredLuma(const Rgba& premultiplied);

// The stabilisers' blend weight for a gap between the new and the held
// value, with the catch-up rising from `lo` to `hi`, for a frame of
// `sixtieths` 60ths of a second whose smallest weight is `amin`.
float StableWeight(float amin, float gap, float lo, float hi, float sixtieths);

// One texel of the stabilised input from the host's input and the previous
// stabilised input, both premultiplied.
Rgba StabiliseInputTexel(const Rgba& input, const Rgba& previous, float amin, float warm, float sixtieths = 1.0f);

// What the passes read of one texel of the stabilised input, kept as its
// colour texel and its settled alpha: the texel's straight colour (black
// where its alpha is 0) over the settled alpha.
Rgba WorkingTexel(const Rgba& colour, float alpha);

// What the passes read at texture coordinate (u, v) of the stabilised input
// kept as the pictures `colour` and `alpha` (the alpha in each texel's
// alpha): the four texels around it, each read as WorkingTexel, blended as
// linear filtering clamped to the edge blends them.
Rgba WorkingSample(const Picture& colour, const Picture& alpha, float u, float v);

// One texel of the stabilised mask field, every channel on its own.
Rgba StabiliseFieldTexel(const Rgba& current, const Rgba& previous, float amin, float warm, float sixtieths = 1.0f);

// The motion field, (history, raw, luma, 1), from the mask field (its
// alpha is the luma) and the previous motion field, both of one size;
// neighbour reads beyond an edge repeat the edge texel.
Picture MotionHistory(const Picture& maskField, const Picture& previous, float sens, float decay, float warm,
                      float sixtieths = 1.0f);

// The reveal mask, (trail, raw, 0, 1), from the two newest stabilised inputs
// and the previous mask, all of the target's size; reads beyond an edge
// repeat the edge texel.
Picture Reveal(const Picture& current, const Picture& previous, const Picture& history, float thr,
               float decay, float warm);

} // namespace vyx::ref
