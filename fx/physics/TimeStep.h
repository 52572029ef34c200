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

// The calling pattern, all in one place. Every temporal pass (the
// stabilisers, motion history and reveal, physics, debris, echo and state
// passes) runs only in calls that step the show; the others redraw from
// what those held.
//
// - A call whose host time has moved on steps (by the time that passed).
// - A host that never advances its time steps by 1/60 s at every call.
// - A time that goes back (a seek, a loop) steps as the time-step rule says.
// - Once the host's time has advanced, a call at the time of the last step
//   is first taken as a repeat of that frame: a host draws an instance a few
//   times per frame at most (a preview beside the output, a repeated frame),
//   and stepping each of those by 1/60 s ran the show several times as fast.
//   Up to kRedrawsPerHostTime such calls redraw without stepping.
// - Past them the host's clock counts as stopped (a paused transport over a
//   live camera, a host that stops sending time): each further call at that
//   time steps by 1/60 s, as for a host that never advances, so the show
//   stays on the live input. It counts as stopped until the time moves.
//
// The rule counts calls, never measures how long apart they come: under
// load a slow frame leaves almost no gap between one call and the next.
constexpr int kRedrawsPerHostTime = 3;

// Whether a call at host time `now` steps the show, by the rule above.
// `redrawsAtLastTime` counts the calls at the time of the last step that
// redrew; it is updated here and starts at 0 with a new clock.
bool StepsTheShow(double lastPhysicsTime, bool hostTimeAdvanced, int& redrawsAtLastTime, double now);

// The frame's time step in 60ths of a second, the unit every temporal rule
// is stated in (a part kept per 60th is kept to this power, a rate per 60th
// is taken this many times). A step within a hundred-thousandth of a 60th
// counts as exactly one, so a host at 60 frames a second whose steps round
// a hair either way draws bit for bit what one-60th steps draw.
float Sixtieths(float frameDt);

// True when `now` lies after the time of the last step: the host's time
// advances.
bool HostTimeAdvances(double lastPhysicsTime, double now);

} // namespace vyx
