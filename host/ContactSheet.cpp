/*
 * Picks which frames to show and tiles them into one opaque picture. The sheet is sized from the
 * cell count and the first frame's shape, filled with a dark grey, and then each frame is
 * resampled to the cell size and blended over its own checkerboard.
 */
#include "host/ContactSheet.h"

#include <algorithm>
#include <cmath>

namespace vyx::host {
namespace {

constexpr int kGap = 8;        // pixels between cells and around the sheet
constexpr int kCheckerSize = 8; // checker squares, in sheet pixels

void FillBackground(Image& sheet)
{
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            std::uint8_t* p = sheet.Pixel(x, y);
            p[0] = p[1] = p[2] = 24;
            p[3] = 255;
        }
    }
}

// Premultiplied "over" onto a checkerboard, so the cell ends up opaque.
void DrawCell(Image& sheet, const Image& cell, int left, int bottom)
{
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            const bool light = ((x / kCheckerSize) + (y / kCheckerSize)) % 2 == 0;
            const unsigned checker = light ? 102 : 64;
            const std::uint8_t* src = cell.Pixel(x, y);
            std::uint8_t* dst = sheet.Pixel(left + x, bottom + y);
            const unsigned uncovered = 255u - src[3];
            // Colour is already multiplied by alpha, so just the checker is weighted, with 127
            // added to round to nearest. A source value of 100 at alpha 128 over the light square
            // gives 100 + 51 = 151. The min stops a colour brighter than its alpha allows from
            // wrapping round in eight bits.
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<std::uint8_t>(std::min(255u, src[c] + (checker * uncovered + 127) / 255));
            dst[3] = 255;
        }
    }
}

} // namespace

std::vector<int> ContactSheetFrames(int frameCount, int maxCells)
{
    std::vector<int> frames;
    if (frameCount <= 0 || maxCells <= 0)
        return frames;
    const int cells = std::min(frameCount, maxCells);
    for (int i = 0; i < cells; ++i) {
        // Dividing by cells - 1 puts the last cell on the last frame: 100 frames in 5 cells give
        // 0, 25, 50, 74 and 99. A single cell would divide by zero, so it takes frame 0.
        const double at = cells == 1 ? 0.0 : static_cast<double>(i) * (frameCount - 1) / (cells - 1);
        frames.push_back(static_cast<int>(std::lround(at)));
    }
    return frames;
}

Image MakeContactSheet(const std::vector<Image>& frames, int columns, int cellWidth)
{
    if (frames.empty() || frames.front().Empty() || columns <= 0 || cellWidth <= 0)
        return Image();
    const Image& first = frames.front();
    const int cellHeight = std::max(1, static_cast<int>(std::lround(
        static_cast<double>(cellWidth) * first.height / first.width)));
    const int count = static_cast<int>(frames.size());
    // Fewer frames than columns narrow the sheet instead of leaving empty cells.
    const int usedColumns = std::min(columns, count);
    const int rows = (count + usedColumns - 1) / usedColumns;
    Image sheet(kGap + usedColumns * (cellWidth + kGap), kGap + rows * (cellHeight + kGap));
    FillBackground(sheet);
    for (int i = 0; i < count; ++i) {
        const int column = i % usedColumns;
        const int rowFromTop = i / usedColumns;
        const int left = kGap + column * (cellWidth + kGap);
        // Rows fill from the top while y counts up from the bottom. With two rows of 100-pixel
        // cells the sheet is 224 high, so the first row starts at 116 and the second at 8.
        const int bottom = sheet.height - (rowFromTop + 1) * (cellHeight + kGap);
        DrawCell(sheet, Resample(frames[static_cast<std::size_t>(i)], cellWidth, cellHeight), left, bottom);
    }
    return sheet;
}

} // namespace vyx::host
