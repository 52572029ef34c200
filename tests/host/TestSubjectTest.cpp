// The built-in test subject: deterministic, moving, a soft but narrow alpha
// edge on a transparent background, valid premultiplied colour, and a figure
// that stays in the picture at any size or aspect.

#include "host/TestSubject.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vyx::host;

namespace {

int AlphaAt(const Image& image, int x, int y)
{
    return image.Pixel(x, y)[3];
}

int CountAlpha(const Image& image, int low, int high)
{
    int count = 0;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        count += image.rgba[i] >= low && image.rgba[i] <= high ? 1 : 0;
    return count;
}

float Luma(const std::uint8_t* p)
{
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
}

} // namespace

TEST(TestSubject, SameFrameGivesSamePixelsAndFramesDiffer)
{
    const Image a = RenderTestSubject(12, 160, 90, 30);
    const Image b = RenderTestSubject(12, 160, 90, 30);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_NE(RenderTestSubject(13, 160, 90, 30).rgba, a.rgba);
    // Time, not the frame number, drives the motion.
    EXPECT_NE(RenderTestSubject(12, 160, 90, 60).rgba, a.rgba);
    EXPECT_EQ(RenderTestSubject(24, 160, 90, 60).rgba, a.rgba);
}

TEST(TestSubject, MovesAcrossASecond)
{
    // Over a second the figure walks and swings: a sizeable share of its
    // pixels changes coverage.
    const Image first = RenderTestSubject(0, 192, 108, 30);
    const Image later = RenderTestSubject(15, 192, 108, 30);
    int changed = 0;
    for (std::size_t i = 3; i < first.rgba.size(); i += 4)
        changed += std::abs(first.rgba[i] - later.rgba[i]) > 64 ? 1 : 0;
    EXPECT_GT(changed, CountAlpha(first, 255, 255) / 20);
}

TEST(TestSubject, TransparentCornersOpaqueCoreValidPremultiplied)
{
    const Image image = RenderTestSubject(5, 320, 180, 30);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 179}, {319, 179}})
        EXPECT_EQ(AlphaAt(image, x, y), 0) << x << "," << y;
    // A solid body, not a wireframe: a few percent of the picture is opaque.
    EXPECT_GT(CountAlpha(image, 255, 255), 320 * 180 / 25);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(image.rgba[i + c], image.rgba[i + 3]) << "pixel " << i / 4;
}

TEST(TestSubject, EdgeIsSoftButAboutTwoPixelsWide)
{
    // Along the row through the torso's middle, alpha climbs from 0 to 255
    // over one to three pixels at the figure's outer edges.
    const Image image = RenderTestSubject(0, 640, 360, 30);
    const int y = 180;
    int firstCovered = -1;
    int firstOpaque = -1;
    for (int x = 0; x < image.width && firstOpaque < 0; ++x) {
        if (firstCovered < 0 && AlphaAt(image, x, y) > 0)
            firstCovered = x;
        if (AlphaAt(image, x, y) == 255)
            firstOpaque = x;
    }
    ASSERT_GE(firstCovered, 0);
    EXPECT_GE(firstOpaque - firstCovered, 1);
    EXPECT_LE(firstOpaque - firstCovered, 3);
}

TEST(TestSubject, BodyHasColourAndLumaVariation)
{
    const Image image = RenderTestSubject(3, 320, 180, 30);
    float lowest = 1;
    float highest = 0;
    int reddish = 0;
    int bluish = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            if (p[3] != 255)
                continue;
            lowest = std::min(lowest, Luma(p));
            highest = std::max(highest, Luma(p));
            reddish += p[0] > p[2] + 60 ? 1 : 0;
            bluish += p[2] > p[0] + 60 ? 1 : 0;
        }
    }
    EXPECT_GT(highest - lowest, 0.3f);
    EXPECT_GT(reddish, 50);
    EXPECT_GT(bluish, 50);
}

TEST(TestSubject, OpaqueBackgroundIsDarkUnderABrighterFigure)
{
    // The same figure twice: its own alpha tells figure from background.
    const Image figure = RenderTestSubject(5, 320, 180, 30);
    TestSubjectOptions options;
    options.opaqueBackground = true;
    const Image image = RenderTestSubject(5, 320, 180, 30, options);
    EXPECT_EQ(CountAlpha(image, 255, 255), 320 * 180);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int alpha = AlphaAt(figure, x, y);
            if (alpha == 0) {
                ASSERT_LT(Luma(image.Pixel(x, y)), 0.12f) << x << "," << y;
            } else if (alpha == 255) {
                ASSERT_GT(Luma(image.Pixel(x, y)), 0.25f) << x << "," << y;
            }
        }
    }
}

TEST(TestSubject, FitsPortraitAndTinyPictures)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{90, 160}, Case{360, 640}, Case{24, 16}, Case{16, 48}}) {
        for (int frame : {0, 40, 75, 100}) {
            const Image image = RenderTestSubject(frame, c.width, c.height, 30);
            ASSERT_EQ(image.width, c.width);
            ASSERT_EQ(image.height, c.height);
            EXPECT_GT(CountAlpha(image, 1, 255), 0) << c.width << "x" << c.height << " frame " << frame;
            // Nothing of the figure touches the picture's border.
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(AlphaAt(image, x, 0) + AlphaAt(image, x, c.height - 1), 0) << c.width << "x" << c.height << " frame " << frame;
            for (int y = 0; y < c.height; ++y)
                ASSERT_EQ(AlphaAt(image, 0, y) + AlphaAt(image, c.width - 1, y), 0) << c.width << "x" << c.height << " frame " << frame;
        }
    }
}
