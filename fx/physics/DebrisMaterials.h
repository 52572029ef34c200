#pragma once
// The debris materials as data: one row per material, the values the
// simulation and the renderer read as their m* uniforms. The Material option
// picks a row: "None" switches debris off, "Auto" takes the effect's own
// default row, and the labels after it are the rows in order.

#include <array>
#include <cstdint>

namespace vyx {

// 23 four-byte values, in this order. Lengths are in picture heights,
// times in seconds.
struct DebrisMaterial {
    float mG;        // gravity; below 0 pieces rise, 0..0.5 they float
    float mTau;      // air-drag time constant
    float mInherit;  // share of the body's velocity a piece takes
    float mPop;      // outward kick at birth
    float mSpin;     // spin at birth
    float mFlutA;    // flutter amplitude (leaves)
    float mFlutW;    // flutter rate
    float mStretch;  // stretch along the travel
    float mExpand;   // growth over the life (gas)
    float mTwinkle;  // brightness flicker
    float mAdditive; // share of the colour that glows
    float mLife;     // lifetime
    float mSizeMin;  // size range (half-extent)
    float mSizeMax;
    float mSpawn;    // birth rate factor
    float mDrip;     // 1 when pieces drip from the underside
    float mQuant;    // 1 when pieces snap to a pixel grid
    float mTurb;     // turbulence
    std::int32_t mShape;
    float mSizeBy;   // how a violent move changes the size: + bigger, - smaller
    float mRest;     // restitution of bounces
    float mFric;     // friction of bounces and sliding
    float mCollide;  // 0 passes through body, floor and walls
};

static_assert(sizeof(DebrisMaterial) == 23 * 4, "a material row is 23 four-byte values");

constexpr int kDebrisMaterialCount = 10;
extern const std::array<DebrisMaterial, kDebrisMaterialCount> kDebrisMaterials;

// Row names in table order, as the Material option labels them.
extern const std::array<const char*, kDebrisMaterialCount> kDebrisMaterialNames;

// The row for a Material option value (rounded to the nearest index), or -1
// when it switches debris off ("None"). "Auto" gives `defaultMaterial`.
int DebrisMaterialRow(float materialOption, int defaultMaterial);

// What the simulation does with a row, by the tests it makes: pieces meet
// the body, the floor and the frame's sides only when the row collides at
// all (mCollide above 0), and land on the floor only when some of them
// fall (a gravity of 0 or more; below 0 every piece rises).
bool MaterialCollides(const DebrisMaterial& material);
bool MaterialFalls(const DebrisMaterial& material);

} // namespace vyx
