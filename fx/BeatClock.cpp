/*
 * Unwraps a repeating phase, with the caller keeping both counters between frames.
 */
#include "fx/BeatClock.h"

namespace vyx {

float AdvanceBeatClock(float& barsElapsed, float& lastBarPhase, float barPhase)
{
    // 0.95 to 0.05 counts (0.05 < 0.45); 0.6 to 0.4 does not.
    if (barPhase < lastBarPhase - 0.5f)
        barsElapsed += 1.0f;
    lastBarPhase = barPhase;
    return barsElapsed + barPhase;
}

} // namespace vyx
