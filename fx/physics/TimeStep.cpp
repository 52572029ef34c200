#include "fx/physics/TimeStep.h"

#include <algorithm>
#include <cmath>

namespace vyx {

float AdvanceFrameTime(double& lastPhysicsTime, double now)
{
    constexpr double kStill = 1.0 / 60.0;
    if (!std::isfinite(now)) {
        // A host time that is no number restarts the clock rather than
        // leaving it stuck on a value nothing compares greater than.
        lastPhysicsTime = -1.0;
        return static_cast<float>(kStill);
    }
    double dt = kStill;
    if (lastPhysicsTime >= 0.0 && lastPhysicsTime < now)
        dt = std::clamp(now - lastPhysicsTime, 1.0 / 240.0, 1.0 / 15.0);
    lastPhysicsTime = now;
    return static_cast<float>(dt);
}

bool StepsTheShow(double lastPhysicsTime, bool hostTimeAdvanced, int& redrawsAtLastTime, double now)
{
    const bool atLastTime = hostTimeAdvanced && lastPhysicsTime >= 0.0 && now == lastPhysicsTime;
    if (!atLastTime) {
        redrawsAtLastTime = 0;
        return true;
    }
    if (redrawsAtLastTime < kRedrawsPerHostTime) {
        ++redrawsAtLastTime;
        return false;
    }
    return true; // the host's clock has stopped
}

float Sixtieths(float frameDt)
{
    const float sixtieths = 60.0f * frameDt;
    return std::fabs(sixtieths - 1.0f) < 1e-5f ? 1.0f : sixtieths;
}

bool HostTimeAdvances(double lastPhysicsTime, double now)
{
    return lastPhysicsTime >= 0.0 && now > lastPhysicsTime;
}

} // namespace vyx
