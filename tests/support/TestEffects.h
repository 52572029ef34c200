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

} // namespace vyx::test
