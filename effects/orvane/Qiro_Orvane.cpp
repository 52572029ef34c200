#include "effects/orvane/Qiro_Orvane.h"

#include "EmbeddedText.h"

namespace {

struct EffectParam {
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

// The effect's own parameters, in the order the host lists them.
const EffectParam kOrvaneParams[] = {
    {"Chrome", 0.0f, 1.0f, 0.9f},  {"Arcs", 0.0f, 1.0f, 1.0f}, {"Arc_Speed", 0.0f, 5.0f, 1.5f},
    {"Glow", 0.0f, 1.0f, 0.7f},    {"Hue", 0.0f, 1.0f, 0.6f},  {"Volume_3D", 0.0f, 1.0f, 0.0f},
    {"Mix", 0.0f, 1.0f, 1.0f},
};

// "Sparks": sparks suit electric arcs when the host leaves Material on Auto.
constexpr int kSparksMaterial = 7;
constexpr int kPersonByAlpha = 0;

} // namespace

Qiro_Orvane::Qiro_Orvane()
{
    for (const EffectParam& p : kOrvaneParams)
        AddRangeParam(p.name, p.minimum, p.maximum, p.defaultValue);
    // Chrome, arcs and glow all scale with the input's alpha or the outline
    // band of the wide blur, and the glow is cut where the wide blur is below
    // kFaintWideBlur, so the look is transparent black wherever the alpha is
    // zero and the wide blur that faint: the main pass skips those tiles.
    EnableTileCulling();
    // The chrome's normal follows the wide blur's slope, smooth at the
    // field's size: worked out there once.
    EnableWideSlope();
    SetupEffect(std::string(vyx::text::effects_orvane_orvane), false, kSparksMaterial, kPersonByAlpha);
}

Qiro_Orvane::~Qiro_Orvane() = default;
