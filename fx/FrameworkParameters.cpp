#include "fx/FrameworkParameters.h"

#include "fx/TargetSizes.h"
#include "fx/physics/DebrisMaterials.h"

#include <algorithm>
#include <utility>

namespace vyx {

const OptionParamRow kMotionMode = {"Motion_Mode", {"No Motion", "Motion"}};
const std::vector<RangeParamRow> kMotionRanges = {
    {"Motion", 0.0f, 1.0f, 1.0f},
    {"Motion_Sens", 0.0f, 1.0f, 0.6f},
    {"Motion_Decay", 0.0f, 0.99f, 0.92f},
};

const RangeParamRow kStudio3D = {"Studio_3D", 0.0f, 1.0f, 0.0f};

const std::vector<RangeParamRow> kDebrisRanges = {
    {"Debris", 0.0f, 1.0f, 0.35f},
    {"Collide", 0.0f, 1.0f, 1.0f},
    {"Ground", 0.0f, 1.0f, 1.0f},
};

// Label order matters: index 0 switches debris off, 1 picks the effect's own
// material, 2 to 11 are the material rows in order.
const OptionParamRow kMaterial = {
    "Material",
    {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
     "Sparks", "Sand Dust", "Digital"}};

const std::vector<RangeParamRow> kBodyRanges = {
    {"Edge_Smooth", 0.0f, 1.0f, 0.8f},
    {"Inertia", 0.0f, 2.0f, 1.0f},
};

// The label order here and in the next table must match ScopeLabel and MaskSourceLabel.
const OptionParamRow kScope = {"Scope", {"Full Frame", "Person"}};
const OptionParamRow kMaskSource = {"Mask_Source", {"Alpha (Dovrin)", "Luma Key"}};
const RangeParamRow kLumaKey = {"Luma_Key", 0.0f, 1.0f, 0.12f};
// RenderScale switches on the index: 1 gives 1, 2 gives 0.75, 3 gives 0.5, and 0 falls to its
// pixel-count rule.
const OptionParamRow kRenderScale = {"Render_Scale", {"Auto", "Full", "75%", "50%"}};

std::string DisplayNameOf(const std::string& name)
{
    std::string display = name;
    std::replace(display.begin(), display.end(), '_', ' ');
    return display;
}

const char* const kLookGroup = "Look";

std::string FrameworkGroupOf(std::string_view name)
{
    static const std::pair<const char*, const char*> kGroups[] = {
        {"Motion_Mode", "Motion"}, {"Motion", "Motion"},         {"Motion_Sens", "Motion"},
        {"Motion_Decay", "Motion"}, {"Studio_3D", "Studio 3D"}, {"Debris", "Debris"},
        {"Collide", "Debris"},      {"Ground", "Debris"},        {"Material", "Debris"},
        {"Edge_Smooth", "Subject"}, {"Inertia", "Subject"},      {"Scope", "Subject"},
        {"Mask_Source", "Subject"}, {"Luma_Key", "Subject"},     {"Render_Scale", "Render"},
    };
    for (const auto& [parameter, group] : kGroups)
        if (name == parameter)
            return group;
    return std::string();
}

const std::vector<int> kMaterialSeparators = {1, 2};

bool FrameworkParameterShown(const ffglqs::ParameterRegistry& params, std::string_view name, int defaultMaterial)
{
    // The thresholds are the readers' own: the wrapper's "Motion_Mode > 0.5",
    // the frame driver's "Scope < 0.5" for the full frame, the mask field's
    // rounded Mask_Source, DebrisMaterialRow for Material.
    const bool motionMode = params.ValueOr("Motion_Mode", 0.0f) > 0.5f;
    const bool person = params.ValueOr("Scope", 1.0f) >= 0.5f;
    const bool lumaKeyed = RoundHalfAway(params.ValueOr("Mask_Source", 0.0f)) == kMaskLumaKey;
    const int row = DebrisMaterialRow(params.ValueOr("Material", 0.0f), defaultMaterial);
    const bool debris = row >= 0;
    const bool collides = debris && MaterialCollides(kDebrisMaterials[static_cast<size_t>(row)]);
    const bool falls = debris && MaterialFalls(kDebrisMaterials[static_cast<size_t>(row)]);

    // Only the reveal reads Motion. The motion history, which Motion_Sens
    // and Motion_Decay shape, is read by the reveal and by the births of
    // debris, and by nothing the look draws.
    if (name == "Motion")
        return motionMode;
    if (name == "Motion_Sens" || name == "Motion_Decay")
        return motionMode || debris;
    // Debris settings reach only the simulation, which runs with a material.
    if (name == "Debris")
        return debris;
    if (name == "Collide")
        return collides;
    if (name == "Ground")
        return collides && falls;
    // The full frame is the subject whatever the mask source says.
    if (name == "Mask_Source")
        return person;
    if (name == "Luma_Key")
        return person && lumaKeyed;
    return true;
}

} // namespace vyx
