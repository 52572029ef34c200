#pragma once
// A render target that could not be made is not asked for again on every
// frame: a driver out of memory can take long to say no, and says it again
// at the same size. It is tried again when what is wanted changes (its
// size, the material, the settings that decide what it holds: the caller's
// key) or after a pause, in case memory came free meanwhile.

namespace vyx {

struct CreationKey {
    int width = 0;
    int height = 0;
    int variant = 0; // what else decides the set: a layer count, a material

    bool operator==(const CreationKey& other) const
    {
        return width == other.width && height == other.height && variant == other.variant;
    }
};

class CreationRetry {
public:
    static constexpr double kPauseSeconds = 2.0;

    // Whether to try making the set described by `key` at `now` (seconds on
    // a monotonic clock).
    bool Allows(const CreationKey& key, double now) const
    {
        return !failed || !(key == failedKey) || now - failedAt >= kPauseSeconds || now < failedAt;
    }
    // The outcome of a try.
    void Record(bool created, const CreationKey& key, double now)
    {
        failed = !created;
        failedKey = key;
        failedAt = now;
    }
    // Runs `create` (returning whether the set now exists) when allowed,
    // and records its outcome; false when held back.
    template <typename Create>
    bool Try(const CreationKey& key, double now, Create create)
    {
        if (!Allows(key, now))
            return false;
        const bool created = create();
        Record(created, key, now);
        return created;
    }

private:
    bool failed = false;
    CreationKey failedKey;
    double failedAt = 0.0;
};

// One record per set of targets the frame driver makes on first use.
struct CreationRetries {
    CreationRetry field, debris, scaled, inputStable, reveal, layers, tiles, history, pre, state;
};

} // namespace vyx
