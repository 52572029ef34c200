#pragma once
// The texture units of the main pass's inputs, the same in every pass that
// binds them (the memory passes see the main pass's units).

namespace vyx {

constexpr int kUnitInput = 0;
constexpr int kUnitMaskField = 1;
constexpr int kUnitTiles = 2;
constexpr int kUnitMotion = 3;
constexpr int kUnitPre = 4;
constexpr int kUnitPhysics = 5;
constexpr int kUnitReveal = 6;
constexpr int kUnitInertia = 7;
constexpr int kUnitWideSlope = 8; // for an effect that switches the slope on
constexpr int kUnitState = 9;
constexpr int kUnitEcho = 10; // to 13, newest first

} // namespace vyx
