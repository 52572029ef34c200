// FXBase set-up without GL: the framework parameters appended to the
// effect's own, their display names, and the effect's shader source.

#include "fx/FXBase.h"
#include "fx/FrameworkParameters.h"

#include "EmbeddedText.h"

#include <algorithm>

namespace {

void AddRange(ffglqs::ParameterRegistry& registry, const vyx::RangeParamSpec& spec)
{
    registry.AddRange(spec.name, spec.minimum, spec.maximum, spec.defaultValue);
}

void AddOption(ffglqs::ParameterRegistry& registry, const vyx::OptionParamSpec& spec, int defaultIndex)
{
    registry.AddOption(spec.name, spec.labels, defaultIndex);
}

} // namespace

void FXBase::SetupEffect(const std::string& effectBody, bool make3D, int newDefaultMaterial,
                         int subjectPreset)
{
    defaultMaterial = std::clamp(newDefaultMaterial, 0, 9);
    RegisterFrameworkParameters(make3D, subjectPreset);
    SetDisplayNames();
    (void)effectBody; // the assembled effect replaces this copy once its parts exist
    SetFragmentShader(std::string(vyx::text::fx_interim_copy));
}

void FXBase::RegisterFrameworkParameters(bool make3D, int subjectPreset)
{
    ffglqs::ParameterRegistry& registry = Parameters();

    // An effect that brings its own motion sensitivity drives motion itself,
    // so the framework's motion block and its reveal stay out.
    if (!registry.Contains("Motion_Sens")) {
        motionRevealEnabled = true;
        AddOption(registry, vyx::kMotionMode, 0);
        for (const vyx::RangeParamSpec& spec : vyx::kMotionRanges)
            AddRange(registry, spec);
        motionHistoryEnabled = true;
    }
    if (make3D)
        AddRange(registry, vyx::kStudio3D);
    for (const vyx::RangeParamSpec& spec : vyx::kDebrisRanges)
        AddRange(registry, spec);
    AddOption(registry, vyx::kMaterial, 0);
    for (const vyx::RangeParamSpec& spec : vyx::kBodyRanges)
        AddRange(registry, spec);

    // Preset 0 is a person keyed by alpha, 1 a person keyed by luma, 2 the
    // whole frame; anything else behaves like 0.
    AddOption(registry, vyx::kScope, subjectPreset == 2 ? vyx::kScopeFullFrame : vyx::kScopePerson);
    AddOption(registry, vyx::kMaskSource, subjectPreset == 1 ? vyx::kMaskLumaKey : vyx::kMaskAlpha);
    AddRange(registry, vyx::kLumaKey);
    AddOption(registry, vyx::kRenderScale, 0);
}

void FXBase::SetDisplayNames()
{
    ffglqs::ParameterRegistry& registry = Parameters();
    for (int i = 0; i < registry.Count(); ++i)
        registry.SetDisplayName(i, vyx::DisplayNameOf(registry.At(i)->name));
}
