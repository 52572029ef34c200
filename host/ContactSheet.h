#pragma once
// A contact sheet: evenly spaced frames of a render side by side, shrunk, on
// a checkerboard so transparent parts of the output stay visible.

#include "host/Image.h"

#include <vector>

namespace vyx::host {

// Which of `frameCount` frames a sheet of at most `maxCells` shows: the
// first and the last, and evenly spaced ones between.
std::vector<int> ContactSheetFrames(int frameCount, int maxCells);

// Lays the frames out row by row from the top, each scaled to `cellWidth`
// pixels wide (keeping the first frame's aspect), composited over a
// checkerboard. The result is opaque.
Image MakeContactSheet(const std::vector<Image>& frames, int columns, int cellWidth);

} // namespace vyx::host
