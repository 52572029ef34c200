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
constexpr int kUnitState = 8;
constexpr int kUnitEcho = 9; // to 12, newest first
// Above the memory units, which keep their places whether or not an effect
// switches the slope on, and the working input's alpha, bound in every frame,
// on the last unit a call binds.
constexpr int kUnitWideSlope = 13;
constexpr int kUnitInputAlpha = 14; // the working input's alpha (see FrameState::workingAlpha)

} // namespace vyx
