#include "fx/physics/DebrisMaterials.h"

#include <algorithm>
#include <cmath>

namespace vyx {

// clang-format off
const std::array<DebrisMaterial, kDebrisMaterialCount> kDebrisMaterials = {{
//    mG     mTau  mInherit mPop  mSpin mFlutA mFlutW mStretch mExpand mTwinkle mAdditive mLife mSizeMin mSizeMax mSpawn mDrip mQuant mTurb mShape mSizeBy mRest mFric mCollide
    { 0.03f, 0.3f,  2.0f,  0.13f, 3.5f, 0.0f,  0.0f,  0.0f,    0.0f,   0.0f,    0.0f,     1.8f, 0.012f,  0.034f,  1.0f,  0.0f, 0.0f,  0.0f,  0,     0.3f,  0.25f, 0.4f,  1.0f }, // Fragment
    { 4.9f,  2.5f,  1.2f,  0.35f, 6.0f, 0.0f,  0.0f,  0.0f,    0.0f,   0.0f,    0.0f,     2.2f, 0.012f,  0.03f,   1.0f,  0.0f, 0.0f,  0.0f,  1,     1.0f,  0.45f, 0.3f,  1.0f }, // Solid
    { 4.9f,  0.09f, 1.4f,  0.2f,  1.5f, 0.28f, 5.0f,  0.0f,    0.0f,   0.0f,    0.0f,     3.0f, 0.016f,  0.032f,  1.0f,  0.0f, 0.0f,  0.0f,  2,     0.5f,  0.1f,  0.6f,  1.0f }, // Leaf Paper
    { 4.9f,  1.5f,  1.3f,  0.45f, 0.0f, 0.0f,  0.0f,  0.12f,   0.0f,   0.0f,    0.0f,     1.4f, 0.004f,  0.012f,  2.2f,  1.0f, 0.0f,  0.0f,  3,    -1.0f,  0.05f, 0.25f, 1.0f }, // Water
    { 4.9f,  0.9f,  0.9f,  0.15f, 0.0f, 0.0f,  0.0f,  0.25f,   0.0f,   0.0f,    0.0f,     1.6f, 0.008f,  0.022f,  1.0f,  1.0f, 0.0f,  0.0f,  3,    -0.5f,  0.0f,  0.9f,  1.0f }, // Viscous
    {-0.9f,  0.45f, 0.8f,  0.1f,  0.8f, 0.0f,  0.0f,  0.0f,    2.2f,   0.0f,    0.5f,     2.0f, 0.02f,   0.045f,  1.2f,  0.0f, 0.0f,  0.25f, 4,     1.0f,  0.0f,  0.05f, 1.0f }, // Gas Fire
    { 0.0f,  0.35f, 0.7f,  0.08f, 0.0f, 0.0f,  0.0f,  0.0f,    0.0f,   1.0f,    1.0f,     1.0f, 0.006f,  0.016f,  1.6f,  0.0f, 0.0f,  0.05f, 5,     0.0f,  0.0f,  0.0f,  0.0f }, // Light
    { 2.2f,  0.7f,  1.6f,  0.3f,  0.0f, 0.0f,  0.0f,  0.35f,   0.0f,   0.3f,    1.0f,     0.9f, 0.004f,  0.01f,   2.0f,  0.0f, 0.0f,  0.0f,  6,    -0.3f,  0.5f,  0.2f,  1.0f }, // Sparks
    { 4.9f,  0.22f, 1.1f,  0.15f, 0.0f, 0.0f,  0.0f,  0.05f,   0.0f,   0.0f,    0.0f,     1.6f, 0.003f,  0.007f,  3.0f,  0.0f, 0.0f,  0.02f, 7,     0.0f,  0.2f,  0.5f,  1.0f }, // Sand Dust
    { 3.0f,  0.6f,  1.0f,  0.12f, 0.0f, 0.0f,  0.0f,  0.0f,    0.0f,   0.0f,    0.0f,     1.2f, 0.008f,  0.02f,   1.2f,  0.0f, 1.0f,  0.0f,  8,     0.5f,  0.3f,  0.3f,  1.0f }, // Digital
}};
// clang-format on

const std::array<const char*, kDebrisMaterialCount> kDebrisMaterialNames = {
    "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"};

int DebrisMaterialRow(float materialOption, int defaultMaterial)
{
    const double rounded = std::round(static_cast<double>(materialOption));
    if (!(rounded > 0.0))
        return -1; // "None", and values that are no number
    if (rounded < 1.5)
        return std::clamp(defaultMaterial, 0, kDebrisMaterialCount - 1);
    return static_cast<int>(std::min(rounded - 2.0, static_cast<double>(kDebrisMaterialCount - 1)));
}

bool MaterialCollides(const DebrisMaterial& material)
{
    return material.mCollide > 0.0f;
}

// A row with mG from 0 to 0.5 gives its pieces a gravity of 0.02 to 0.14,
// one of 0.5 or more 0.8 to 1.2 times mG: either way some of them pass the
// floor's test (above 0.05). A negative mG gives every piece a negative one.
bool MaterialFalls(const DebrisMaterial& material)
{
    return material.mG >= 0.0f;
}

} // namespace vyx
