#pragma once
// The frame's time step, from the host time of the set-time call. Every
// temporal effect of the pipeline converts its per-1/60 s constants with it,
// so smoothing, decay and physics behave the same at any frame rate.

namespace vyx {

// Takes this frame's host time in seconds and the host time of the previous
// physics frame (-1 when there was none), returns the step in seconds and
// records `now` for the next frame. Time that stands still, goes backwards
// or is not a finite number gives 1/60 s; a real step is clamped to
// 1/240 .. 1/15 s, so a long gap never makes a huge step.
float AdvanceFrameTime(double& lastPhysicsTime, double now);

} // namespace vyx
