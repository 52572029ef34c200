#pragma once
// The per-pass timer: a profiling aid for the whole process, switched on by
// the environment variable "FX_PASS_TIMES" when the plugin library is
// loaded. It times the eight sections of every frame with GPU time-elapsed
// queries and every 30 frames prints their average cost per frame to the
// standard error stream. Unlike the performance monitor it waits for every
// result at the end of the frame.

#include <cstdio>

namespace vyx {

// The timed sections, in the order of the printed line.
enum PassTimerIndex {
    kPassStab,
    kPassFields,
    kPassHist,
    kPassPre,
    kPassState,
    kPassMain,
    kPassBlit,
    kPassDebris,
    kPassCount
};

bool PassTimerEnabled();

// Starts timing the section `index`; the section before it ends here.
void BeginPassTimer(int index);
// At the end of every rendered frame: collects the times and prints the
// line on every 30th frame counted over all instances.
void ReportPassTimes();

// Replaces the switch read at load and the stream the line goes to, and
// forgets every query and figure (the queries themselves are not deleted:
// the context that made them may be gone).
void ResetPassTimerForTesting(bool enabled, std::FILE* out);

} // namespace vyx
