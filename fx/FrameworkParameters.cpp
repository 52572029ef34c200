/*
 * Holds the parameter tables as constants: a range row is name, minimum, maximum and default, an
 * option row a name with labels whose position is the option's index. The vectors are built at
 * program start-up, so no global initialiser in another source file may count on finding them
 * filled.
 */
#include "fx/FrameworkParameters.h"

#include <algorithm>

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

} // namespace vyx
