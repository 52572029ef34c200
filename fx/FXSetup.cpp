// FXBase set-up without GL: the framework parameters appended to the
// effect's own, their display names, groups and visibility, and the
// effect's shader source.

#include "fx/FXBase.h"
#include "fx/FrameworkParameters.h"

#include "shaders/Assembler.h"

#include "EmbeddedText.h"

#include <algorithm>

namespace {

void AddRange(ffglqs::ParameterRegistry& registry, const vyx::RangeParamRow& row)
{
    registry.AddRange(row.name, row.minimum, row.maximum, row.defaultValue);
}

void AddOption(ffglqs::ParameterRegistry& registry, const vyx::OptionParamRow& row, int defaultIndex)
{
    registry.AddOption(row.name, row.labels, defaultIndex);
}

} // namespace

void FXBase::SetupEffect(const std::string& effectBody, bool make3D, int newDefaultMaterial,
                         int subjectPreset)
{
    defaultMaterial = std::clamp(newDefaultMaterial, 0, 9);
    ownParameterCount = Parameters().Count();
    RegisterFrameworkParameters(make3D, subjectPreset);
    SetDisplayNames();
    SetGroupsAndSeparators();
    AssembleSources(effectBody, make3D);
}

void FXBase::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight)
{
    preEnabled = true;
    preScale = scale;
    prePixelBudget = pixelBudget;
    preFixedSize[0] = fixedWidth;
    preFixedSize[1] = fixedHeight;
}

void FXBase::EnableState(float scale, int iterations)
{
    stateEnabled = true;
    stateScale = scale;
    stateIterations = std::max(1, iterations);
}

void FXBase::EnableHistory(int count, float scale, float interval)
{
    historyCount = std::clamp(count, 1, 4);
    historyScale = scale;
    historyInterval = interval;
}

void FXBase::AssembleSources(const std::string& effectBody, bool make3D)
{
    // The brand kit closes the common library that every program carries.
    std::string library(vyx::text::shaders_common);
    library += vyx::text::shaders_brand_kit;
    const std::string_view safeMath = vyx::text::shaders_safe_math;

    // Variant 0 has every feature the effect declares; the others compile
    // out the motion reveal, the volume lighting or both, for the frames
    // that have them off (most frames): a run-time test does not stop a GPU
    // that runs both sides of a branch from paying for them.
    genericInertia = !vyx::BodyHandlesInertia(effectBody);
    const bool volume = Parameters().Contains("Volume_3D");
    const auto assemble = [&](bool reveal, bool lit) {
        return vyx::AssembleMainSource(effectBody, library, vyx::text::shaders_generic_main, safeMath, make3D,
                                       reveal, brandEnabled, lit);
    };
    SetFragmentShader(assemble(motionRevealEnabled, volume));
    for (int reveal = 0; reveal < 2; ++reveal)
        for (int lit = 0; lit < 2; ++lit) {
            // A feature the effect does not declare is never compiled in;
            // such a choice falls back to one made before it.
            const int r = reveal == 1 && motionRevealEnabled ? 1 : 0;
            const int v = lit == 1 && volume ? 1 : 0;
            if (r != reveal || v != lit)
                mainVariantOf[reveal][lit] = mainVariantOf[r][v];
            else if ((r == 1) == motionRevealEnabled && (v == 1) == volume)
                mainVariantOf[reveal][lit] = 0;
            else
                mainVariantOf[reveal][lit] = AddFragmentVariant(assemble(r == 1, v == 1));
        }
    if (preEnabled)
        preSource = vyx::AssembleVariantSource(effectBody, library, vyx::text::shaders_pre_main,
                                               safeMath, vyx::VariantKind::Pre);
    if (stateEnabled)
        stateSource = vyx::AssembleVariantSource(effectBody, library, vyx::text::shaders_state_main,
                                                 safeMath, vyx::VariantKind::State);
}

void FXBase::RegisterFrameworkParameters(bool make3D, int subjectPreset)
{
    ffglqs::ParameterRegistry& registry = Parameters();

    // An effect that brings its own motion sensitivity drives motion itself,
    // so the framework's motion block and its reveal stay out.
    if (!registry.Contains("Motion_Sens")) {
        motionRevealEnabled = true;
        AddOption(registry, vyx::kMotionMode, 0);
        for (const vyx::RangeParamRow& row : vyx::kMotionRanges)
            AddRange(registry, row);
        motionHistoryEnabled = true;
    }
    if (make3D)
        AddRange(registry, vyx::kStudio3D);
    for (const vyx::RangeParamRow& row : vyx::kDebrisRanges)
        AddRange(registry, row);
    AddOption(registry, vyx::kMaterial, 0);
    for (const vyx::RangeParamRow& row : vyx::kBodyRanges)
        AddRange(registry, row);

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

// The effect's own parameters come first and make its look, whatever their
// names; each framework block follows as a group of its own.
void FXBase::SetGroupsAndSeparators()
{
    ffglqs::ParameterRegistry& registry = Parameters();
    for (int i = 0; i < registry.Count(); ++i)
        registry.SetGroup(i, i < ownParameterCount ? vyx::kLookGroup : vyx::FrameworkGroupOf(registry.At(i)->name));
    registry.SetSeparatorsBefore(registry.IndexOf(vyx::kMaterial.name), vyx::kMaterialSeparators);
}

// The effect's own parameters are always shown: a name it shares with the
// framework's motion block (its own Motion_Sens) is still its own.
bool FXBase::ParameterShown(int index) const
{
    const ffglqs::Parameter* p = Parameters().At(index);
    if (p == nullptr || index < ownParameterCount)
        return true;
    return vyx::FrameworkParameterShown(Parameters(), p->name, defaultMaterial);
}
