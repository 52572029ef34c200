#pragma once
// Bars elapsed, counted from the host's bar phase: a bar is counted when the
// phase falls by more than half a bar from one frame to the next, which is
// how a wrap from near 1 to near 0 shows. A small seek back counts nothing,
// and two wraps within one frame count once.

namespace vyx {

// Takes this frame's bar phase and returns the beat clock for the frame:
// whole bars counted so far plus the phase.
float AdvanceBeatClock(float& barsElapsed, float& lastBarPhase, float barPhase);

} // namespace vyx
