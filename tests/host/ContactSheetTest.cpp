// Contact sheets: which frames are shown, where they land, and that
// transparent output shows the checkerboard.

#include "host/ContactSheet.h"
#include "host/BenchStats.h"

#include <gtest/gtest.h>

using namespace vyx::host;

TEST(ContactSheet, PicksFirstLastAndEvenlySpacedFrames)
{
    EXPECT_EQ(ContactSheetFrames(60, 12), (std::vector<int>{0, 5, 11, 16, 21, 27, 32, 38, 43, 48, 54, 59}));
    EXPECT_EQ(ContactSheetFrames(5, 12), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ContactSheetFrames(1, 12), (std::vector<int>{0}));
    EXPECT_TRUE(ContactSheetFrames(0, 12).empty());
}

TEST(ContactSheet, LaysFramesOutFromTheTopLeftOverACheckerboard)
{
    // Three 40x20 frames in two columns: an opaque red one first, a
    // transparent one second, an opaque green one alone on the second row.
    Image red(40, 20);
    Image clear(40, 20);
    Image green(40, 20);
    for (std::size_t i = 0; i < red.rgba.size(); i += 4) {
        red.rgba[i] = 255;
        red.rgba[i + 3] = 255;
        green.rgba[i + 1] = 255;
        green.rgba[i + 3] = 255;
    }
    const Image sheet = MakeContactSheet({red, clear, green}, 2, 40);
    ASSERT_EQ(sheet.width, 8 + 2 * (40 + 8));
    ASSERT_EQ(sheet.height, 8 + 2 * (20 + 8));
    for (std::size_t i = 3; i < sheet.rgba.size(); i += 4)
        ASSERT_EQ(sheet.rgba[i], 255);
    // Rows count from the bottom: the first row of cells is at the top.
    const std::uint8_t* topLeft = sheet.Pixel(8 + 20, sheet.height - 8 - 10);
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[1], 0);
    const std::uint8_t* bottomLeft = sheet.Pixel(8 + 20, 8 + 10);
    EXPECT_EQ(bottomLeft[1], 255);
    EXPECT_EQ(bottomLeft[0], 0);
    // The transparent frame shows two different checker greys.
    const int left = 8 + 48;
    const int bottom = sheet.height - 8 - 20;
    EXPECT_NE(sheet.Pixel(left + 1, bottom + 1)[0], sheet.Pixel(left + 9, bottom + 1)[0]);
}

TEST(BenchStats, MedianAndNearestRankPercentile)
{
    std::vector<double> samples;
    for (int i = 20; i >= 1; --i)
        samples.push_back(i * 0.001);
    const TimeSummary summary = Summarise(samples);
    EXPECT_EQ(summary.samples, 20);
    EXPECT_DOUBLE_EQ(summary.median, 0.0105);
    EXPECT_DOUBLE_EQ(summary.percentile95, 0.019);
    EXPECT_DOUBLE_EQ(Summarise({0.004}).percentile95, 0.004);
}
