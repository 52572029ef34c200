#pragma once
// The framework's parameters as data: names, kinds, ranges, defaults,
// labels, the groups the host lists them in and when each can change the
// picture. SetupEffect decides which blocks an effect gets; this file only
// says what each parameter is.

#include "sdk/ParameterRegistry.h"

#include <string>
#include <string_view>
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

// The group a performer looks in: each framework parameter's, in runs that
// follow the list's order; the effect's own parameters are its look.
extern const char* const kLookGroup;
std::string FrameworkGroupOf(std::string_view name); // "" for a name not the framework's

// The Material labels a separator is drawn before: "None" and "Auto" each
// stand apart from what follows them.
extern const std::vector<int> kMaterialSeparators;

// Whether the named parameter can change the picture under the current
// choice of Material, Motion_Mode, Mask_Source and Scope, by the same tests
// the frame driver and the shaders make of them; any value of a parameter
// this says no to gives the same picture. Names not listed here (the
// effect's own, Studio_3D, Edge_Smooth, Inertia, Render_Scale, the options
// themselves but Mask_Source) are always shown.
bool FrameworkParameterShown(const ffglqs::ParameterRegistry& params, std::string_view name, int defaultMaterial);

} // namespace vyx
