#include "fx/FrameworkParameters.h"

#include <algorithm>

namespace vyx {

const OptionParamSpec kMotionMode = {"Motion_Mode", {"No Motion", "Motion"}};
const std::vector<RangeParamSpec> kMotionRanges = {
    {"Motion", 0.0f, 1.0f, 1.0f},
    {"Motion_Sens", 0.0f, 1.0f, 0.6f},
    {"Motion_Decay", 0.0f, 0.99f, 0.92f},
};

const RangeParamSpec kStudio3D = {"Studio_3D", 0.0f, 1.0f, 0.0f};

const std::vector<RangeParamSpec> kDebrisRanges = {
    {"Debris", 0.0f, 1.0f, 0.35f},
    {"Collide", 0.0f, 1.0f, 1.0f},
    {"Ground", 0.0f, 1.0f, 1.0f},
};

// Label order matters: index 0 switches debris off, 1 picks the effect's own
// material, 2 to 11 are the material rows in order.
const OptionParamSpec kMaterial = {
    "Material",
    {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
     "Sparks", "Sand Dust", "Digital"}};

const std::vector<RangeParamSpec> kBodyRanges = {
    {"Edge_Smooth", 0.0f, 1.0f, 0.8f},
    {"Inertia", 0.0f, 2.0f, 1.0f},
};

const OptionParamSpec kScope = {"Scope", {"Full Frame", "Person"}};
const OptionParamSpec kMaskSource = {"Mask_Source", {"Alpha (Dovrin)", "Luma Key"}};
const RangeParamSpec kLumaKey = {"Luma_Key", 0.0f, 1.0f, 0.12f};
const OptionParamSpec kRenderScale = {"Render_Scale", {"Auto", "Full", "75%", "50%"}};

std::string DisplayNameOf(const std::string& name)
{
    std::string display = name;
    std::replace(display.begin(), display.end(), '_', ' ');
    return display;
}

} // namespace vyx
