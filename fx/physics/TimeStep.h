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

// Whether a call at host time `now` steps the show: every temporal pass
// (the stabilisers, motion history and reveal, physics, debris, echo and
// state passes) runs only in calls that step; the others redraw from what
// those held. A call at the time of the last step does not step once the
// host's time has advanced at least once (`hostTimeAdvanced`). Stepping
// such a call by 1/60 s, as the time-step rule alone would, is a fault: a
// host that draws an instance twice per frame (a preview beside the output,
// a repeated frame) ran the whole show twice as fast, with twice the debris
// and springs twice as quick. A host that never advances its time still
// steps by 1/60 s at every call, and a time that goes back (a seek, a loop)
// steps as the time-step rule says.
bool StepsTheShow(double lastPhysicsTime, bool hostTimeAdvanced, double now);

// True when `now` lies after the time of the last step: the host's time
// advances.
bool HostTimeAdvances(double lastPhysicsTime, double now);

} // namespace vyx
