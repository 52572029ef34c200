#pragma once
// Small effects built on FXBase for tests: one for every combination of the
// framework's shader switches, plus the pre and state variants.

#include "fx/FXBase.h"

#include <string>
#include <vector>

namespace vyx::test {

struct SwitchCombo {
    bool genericInertia; // false: the body handles inertia itself
    bool make3D;
    bool motionReveal;   // false: the effect brings its own Motion_Sens
    bool brand;
    std::string Name() const;
};

// All sixteen combinations.
std::vector<SwitchCombo> AllSwitchCombos();

class SwitchEffect : public FXBase {
public:
    explicit SwitchEffect(const SwitchCombo& combo, bool withPre = false, bool withState = false);
};

// An effect that keeps all three kinds of memory, as a future effect of the
// product might: a pre-pass of the soft mask, a state trail of the subject
// that fades by Trail per 1/60 s, and an echo of past frames. Its picture
// shows the trail in red and the oldest echo in green behind the input.
// State texel: (trail, the pass of this frame that wrote it, stateDt, 1).
class MemoryEffect : public FXBase {
public:
    struct Settings {
        int historyCount = 4;    // 0: no echo history
        float historyScale = 0.5f;
        bool withDelay = true;   // a Delay parameter sets the echo interval
        bool pre = true;
        int fixedPreWidth = 0;   // above 0: a fixed-size full-float pre target
        int fixedPreHeight = 0;
        bool state = true;
        int stateIterations = 1;
    };
    explicit MemoryEffect(const Settings& settings);
    MemoryEffect() : MemoryEffect(Settings{}) {}
};

} // namespace vyx::test
