#pragma once
// The picture lock: a fixed set of small renders of the built plugin that
// any change to the effect's speed must leave as they are. Each case is a
// few frames of one input with one group of settings at one render scale;
// its reference is a PNG in tests/lock/references, made by
// vyx_make_picture_lock from the code the lock was taken at.
//
// A reference holds the premultiplied frames exactly: one row per kept
// frame, the colour on the left and the alpha as grey on the right, both
// opaque, so the PNG's straight-alpha conversion cannot round them.
//
// The material scenes are rendered the same way but kept nowhere: a
// deliberate change to how debris is drawn renders them with the code
// before and after and compares the two (scripts/compare-pictures.py).

#include "host/Image.h"

#include <string>
#include <utility>
#include <vector>

namespace vyx::lock {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct LockCase {
    std::string name; // also the reference's file name, without ".png"
    bool opaqueInput = false;
    std::vector<std::pair<std::string, float>> settings;
    int width = kWidth;
    int height = kHeight;
    // Rendered up to the last, at 30 frames a second; stored and compared.
    std::vector<int> keptFrames = {1, 3, 5};
};

std::vector<LockCase> LockCases();

// One scene per debris material at Debris 1, at the output size and after
// the frames the section bench runs before it times a material, so the
// pieces fill the scene as on stage.
std::vector<LockCase> MaterialCases();

// Renders a case with the plugin at `pluginPath` into its reference layout.
// False with `error` set when the plugin or a call fails.
bool RenderCase(const std::string& pluginPath, const LockCase& lockCase, host::Image& sheet, std::string& error);

} // namespace vyx::lock
