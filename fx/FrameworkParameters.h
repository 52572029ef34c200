#pragma once
// The framework's parameters as data: names, kinds, ranges, defaults and
// labels. SetupEffect decides which blocks an effect gets; this file only
// says what each parameter is.

#include <string>
#include <vector>

namespace vyx {

struct RangeParamRow {
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

struct OptionParamRow {
    const char* name;
    std::vector<std::string> labels;
};

// Registered only when the effect has no "Motion_Sens" of its own.
extern const OptionParamRow kMotionMode;
extern const std::vector<RangeParamRow> kMotionRanges; // Motion, Motion_Sens, Motion_Decay

// Registered only for effects that ask for the 3D conversion.
extern const RangeParamRow kStudio3D;

extern const std::vector<RangeParamRow> kDebrisRanges; // Debris, Collide, Ground
extern const OptionParamRow kMaterial;
extern const std::vector<RangeParamRow> kBodyRanges; // Edge_Smooth, Inertia
extern const OptionParamRow kScope;
extern const OptionParamRow kMaskSource;
extern const RangeParamRow kLumaKey;
extern const OptionParamRow kRenderScale;

// Label indices the set-up and the frame driver refer to.
enum ScopeLabel { kScopeFullFrame = 0, kScopePerson = 1 };
enum MaskSourceLabel { kMaskAlpha = 0, kMaskLumaKey = 1 };

// The name the host shows: every underscore becomes a space.
std::string DisplayNameOf(const std::string& name);

} // namespace vyx
