#pragma once
// A family of targets that serves one feature (the stabilised input, the
// motion reveal, the reduced-size target, debris) is made when the feature
// first needs it and given back once the feature has been off for a few
// seconds of the effect's clock: at 3840x2160 each holds tens of megabytes,
// and a VJ runs several layers on one card. Switching off and on again
// within the pause keeps the targets, so a quick toggle costs nothing.
// Pure bookkeeping: deciding costs no GL call, only the release itself.

namespace vyx {

class IdleRelease {
public:
    static constexpr double kIdleSeconds = 3.0;

    // The family served the frame at `now` (seconds on the effect's clock,
    // which never goes back).
    void Use(double now) { lastUse = now; }
    // Whether a family that did not serve the frame at `now` has been idle
    // long enough to be released.
    bool Expired(double now) const { return now - lastUse >= kIdleSeconds; }

private:
    double lastUse = 0.0;
};

struct IdleReleases {
    IdleRelease inputStable, reveal, scaled, debris;
};

} // namespace vyx
