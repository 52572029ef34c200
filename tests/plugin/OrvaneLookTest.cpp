// Properties of the Orvane look, seen through the built library exactly as
// a host sees them: what must stay untouched, where glow and arcs may
// appear, and that every output is valid premultiplied colour.

#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace vyx::host;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

// Opens the built library in `host`, instantiated at width x height, with
// each parameter set by name.
void OpenWith(HostDriver& host, int width, int height, const std::map<std::string, float>& settings)
{
    std::string error;
    EXPECT_TRUE(host.Open(VYX_PLUGIN_PATH, error)) << error;
    EXPECT_TRUE(host.Instantiate(width, height).Ok());
    for (const auto& [name, value] : settings) {
        const ParameterDescription* p = host.FindParameter(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(host.SetParameter(p->index, value)) << name;
    }
}

class OrvaneLookTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
        std::string error;
        ASSERT_TRUE(driver.Open(VYX_PLUGIN_PATH, error)) << error;
        const CallReport report = driver.Instantiate(kWidth, kHeight);
        ASSERT_TRUE(report.Ok()) << report.Message();
        input = RenderTestSubject(12, kWidth, kHeight, 30.0);
    }
    void TearDown() override { driver.Close(); }

    void Set(const std::map<std::string, float>& values)
    {
        for (const auto& [name, value] : values) {
            const ParameterDescription* p = driver.FindParameter(name);
            ASSERT_NE(p, nullptr) << name;
            ASSERT_TRUE(driver.SetParameter(p->index, value)) << name;
        }
    }

    Image Frame()
    {
        FrameRequest request;
        request.input = &input;
        Image output;
        const CallReport report = driver.ProcessFrame(request, &output);
        EXPECT_TRUE(report.Ok()) << report.Message();
        return output;
    }

    int InputAlpha(int x, int y) const { return input.Pixel(x, y)[3]; }

    // True when both a mostly covered and a mostly uncovered input pixel lie
    // within `radius` pixels: the point is near the subject's outline.
    bool NearOutline(int x, int y, int radius) const
    {
        bool inside = false;
        bool outside = false;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int sx = std::clamp(x + dx, 0, kWidth - 1);
                const int sy = std::clamp(y + dy, 0, kHeight - 1);
                (InputAlpha(sx, sy) >= 128 ? inside : outside) = true;
            }
        return inside && outside;
    }

    bool FarFromSubject(int x, int y, int radius) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int sx = std::clamp(x + dx, 0, kWidth - 1);
                const int sy = std::clamp(y + dy, 0, kHeight - 1);
                if (InputAlpha(sx, sy) > 0)
                    return false;
            }
        return true;
    }

    HostDriver driver;
    Image input;
};

// The wide blur reaches 48 field texels, 16 output pixels at this size (the
// field is 480 texels across 160 pixels), but past about 30 texels its tail
// is too faint to move the output by one 8-bit step: ten pixels is beyond.
constexpr int kReach = 10;

TEST_F(OrvaneLookTest, TransparentPixelsFarFromTheSubjectStayTransparentBlack)
{
    const Image out = Frame();
    int checked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (FarFromSubject(x, y, kReach)) {
                ++checked;
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(out.Pixel(x, y)[c], 0) << x << "," << y << " channel " << c;
            }
    EXPECT_GT(checked, kWidth * kHeight / 4) << "the subject should leave most of the frame empty";
}

TEST_F(OrvaneLookTest, WithoutArcsAndGlowTheCoverageIsTheInputs)
{
    Set({{"Arcs", 0.0f}, {"Glow", 0.0f}});
    const Image out = Frame();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_NEAR(out.Pixel(x, y)[3], InputAlpha(x, y), 1) << x << "," << y;
}

TEST_F(OrvaneLookTest, GlowAndArcsAppearOnlyNearTheOutline)
{
    Set({{"Glow", 1.0f}, {"Arcs", 1.0f}});
    const Image out = Frame();
    int added = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (out.Pixel(x, y)[3] > InputAlpha(x, y) + 2) {
                ++added;
                ASSERT_TRUE(NearOutline(x, y, kReach)) << "coverage added far from the outline at " << x << "," << y;
            }
    EXPECT_GT(added, 0) << "glow should add coverage around the subject";
}

TEST_F(OrvaneLookTest, OutputIsAlwaysValidPremultipliedColour)
{
    const std::map<std::string, float> settings[] = {
        {},
        {{"Chrome", 1.0f}, {"Glow", 1.0f}, {"Arcs", 1.0f}, {"Hue", 0.05f}},
        {{"Volume_3D", 1.0f}, {"Chrome", 0.0f}},
        {{"Mix", 0.5f}, {"Arc_Speed", 5.0f}},
        {{"Scope", 0.0f}},
        {{"Mask_Source", 1.0f}, {"Luma_Key", 0.0f}},
    };
    for (const auto& values : settings) {
        Set(values);
        const Image out = Frame();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = out.Pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(p[c], p[3] + 1) << x << "," << y << " channel " << c;
            }
    }
}

// Arc shapes and strikes follow time x Arc_Speed; the glow pulses with
// time, so it is off here. Two frames a fifth of a second apart are equal
// only when the arcs are frozen.
TEST_F(OrvaneLookTest, ArcSpeedZeroFreezesTheArcs)
{
    auto twoFramesApart = [this] {
        const Image first = Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Image second = Frame();
        return first.rgba == second.rgba;
    };
    Set({{"Glow", 0.0f}, {"Arc_Speed", 0.0f}});
    EXPECT_TRUE(twoFramesApart());
    Set({{"Arc_Speed", 5.0f}});
    EXPECT_FALSE(twoFramesApart());
}

// The main pass skips the tiles where the look is transparent; on the
// host's own framebuffer those tiles must still end up transparent black,
// whatever the host left there: the picture is the same over an opaque
// magenta framebuffer as over a cleared one.
TEST_F(OrvaneLookTest, SkippedTilesDoNotShowTheHostsOldPicture)
{
    const float cleared[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    // Large enough for tiles far from the subject, which the pass skips.
    constexpr int kWide = 480;
    constexpr int kTall = 270;
    const Image subject = RenderTestSubject(12, kWide, kTall, 30.0);
    for (const float renderScale : {1.0f, 2.0f}) { // "Full", "75%"
        Image outputs[2];
        for (int k = 0; k < 2; ++k) {
            HostDriver host;
            std::string error;
            ASSERT_TRUE(host.Open(VYX_PLUGIN_PATH, error)) << error;
            ASSERT_TRUE(host.Instantiate(kWide, kTall).Ok());
            ASSERT_TRUE(host.SetParameter(host.FindParameter("Render_Scale")->index, renderScale));
            // Arcs and pulse follow each instance's own clock; without them
            // both instances draw the same.
            ASSERT_TRUE(host.SetParameter(host.FindParameter("Arcs")->index, 0.0f));
            ASSERT_TRUE(host.SetParameter(host.FindParameter("Glow")->index, 0.0f));
            FrameRequest request;
            request.input = &subject;
            std::copy(k == 0 ? cleared : magenta, (k == 0 ? cleared : magenta) + 4, request.clearColour);
            const CallReport report = host.ProcessFrame(request, &outputs[k]);
            ASSERT_TRUE(report.Ok()) << report.Message();
            host.Close();
        }
        ASSERT_EQ(outputs[0].rgba.size(), outputs[1].rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < outputs[0].rgba.size(); ++i)
            differing += outputs[0].rgba[i] != outputs[1].rgba[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "Render_Scale " << renderScale;
    }
}

struct RouteCase {
    float renderScale;
    float scope;
    float maskSource;
};

// Every route and mask mode hands the host its GL state back untouched.
TEST_F(OrvaneLookTest, EveryRouteLeavesTheHostStateUntouched)
{
    ASSERT_TRUE(driver.Strict());
    const RouteCase cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}, {3, 1, 0}, {1, 0, 0}};
    for (const RouteCase& c : cases) {
        Set({{"Render_Scale", c.renderScale}, {"Scope", c.scope}, {"Mask_Source", c.maskSource}});
        FrameRequest request;
        request.input = &input;
        const CallReport report = driver.ProcessFrame(request, nullptr);
        EXPECT_TRUE(report.Ok()) << "Render_Scale " << c.renderScale << ": " << report.Message();
    }
}

// "Motion" mode shows the effect only where the picture moves: a still
// subject comes back as it went in, once the reveal has warmed up. Only
// its faintest pixels differ: the input stabilisation gives a pixel below
// 2 % alpha the colour it had when it was visible, or black, so there the
// colour may be off by up to the pixel's own alpha.
TEST_F(OrvaneLookTest, MotionModeOnAStillSubjectGivesTheInputBack)
{
    Set({{"Motion_Mode", 1.0f}, {"Motion", 1.0f}});
    Image out;
    for (int frame = 0; frame < 5; ++frame) {
        FrameRequest request;
        request.input = &input;
        request.time = frame / 30.0;
        const CallReport report = driver.ProcessFrame(request, &out);
        ASSERT_TRUE(report.Ok()) << report.Message();
    }
    for (size_t i = 0; i < input.rgba.size(); i += 4) {
        const int alpha = input.rgba[i + 3];
        const int allowed = alpha <= 5 ? std::max(1, alpha) : 1;
        for (size_t c = 0; c < 4; ++c)
            ASSERT_LE(std::abs(int(input.rgba[i + c]) - int(out.rgba[i + c])), c == 3 ? 1 : allowed)
                << "pixel " << i / 4 << " channel " << c;
    }
}

// Two soft discs, premultiplied light grey: one still on the left, one
// moving right by three pixels a frame.
Image TwoDiscs(int frame)
{
    Image image(kWidth, kHeight);
    auto disc = [&image](float cx, float cy, float radius) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
                const float a = std::clamp(0.5f - d / 2.0f, 0.0f, 1.0f);
                std::uint8_t* p = image.Pixel(x, y);
                p[3] = std::max<std::uint8_t>(p[3], static_cast<std::uint8_t>(std::lround(255 * a)));
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(0.8f * p[3]));
            }
    };
    disc(35.0f, 45.0f, 18.0f);
    disc(95.0f + 3.0f * static_cast<float>(frame), 45.0f, 14.0f);
    return image;
}

// In "Motion" mode the effect shows on the moving disc and leaves the still
// one exactly as it came in.
TEST_F(OrvaneLookTest, MotionModeShowsTheEffectOnlyWhereTheSubjectMoves)
{
    Set({{"Motion_Mode", 1.0f}, {"Motion", 1.0f}});
    Image current, out;
    for (int frame = 0; frame < 8; ++frame) {
        current = TwoDiscs(frame);
        FrameRequest request;
        request.input = &current;
        request.time = frame / 30.0;
        const CallReport report = driver.ProcessFrame(request, &out);
        ASSERT_TRUE(report.Ok()) << report.Message();
    }
    int shownOnTheMovingDisc = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int difference = 0;
            for (int c = 0; c < 4; ++c)
                difference = std::max(difference, std::abs(int(out.Pixel(x, y)[c]) - int(current.Pixel(x, y)[c])));
            if (x < 70)
                ASSERT_LE(difference, 1) << "the still disc changed at " << x << "," << y;
            else if (difference > 8)
                ++shownOnTheMovingDisc;
        }
    EXPECT_GT(shownOnTheMovingDisc, 200);
}

// One soft disc, premultiplied light grey, centred at (x, y).
Image DiscAt(int width, int height, float x, float y, float radius)
{
    Image image(width, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            const float d = std::hypot(px + 0.5f - x, py + 0.5f - y) - radius;
            std::uint8_t* p = image.Pixel(px, py);
            p[3] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(0.5f - d / 2.0f, 0.0f, 1.0f)));
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(0.8f * p[3]));
        }
    return image;
}

float AlphaCentroidX(const Image& image)
{
    double sum = 0.0, weighted = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            sum += image.Pixel(x, y)[3];
            weighted += image.Pixel(x, y)[3] * (x + 0.5);
        }
    return sum > 0.0 ? static_cast<float>(weighted / sum) : 0.0f;
}

// The effect rides the body with inertia: a disc that moves right 4 pixels a
// frame for 36 frames and stops leaves its look lagging behind while it
// moves, swinging past it after it stops, and settling back onto it within a
// second. Without Inertia the look stays on the disc. Glow and arcs are off
// so the output's coverage is the displaced disc itself, and so is edge
// smoothing, whose own lag of the soft edge is not the body's inertia.
TEST(OrvaneInertiaTest, TheLookLagsOvershootsAndSettles)
{
    constexpr int kW = 320;
    constexpr int kH = 180;
    constexpr double kFps = 30.0;
    static constexpr int kMoving = 36;
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    struct Track {
        float largestOffset = 0.0f; // |look - disc| at any frame
        float mostBehind = 0.0f;    // most negative (look - disc) x while moving
        float mostAhead = 0.0f;     // most positive (look - disc) x after the stop
        float settled = 0.0f;       // largest |look - disc| from a second after the stop
    };
    auto run = [](float inertia) {
        HostDriver host;
        OpenWith(host, kW, kH, {{"Inertia", inertia}, {"Glow", 0.0f}, {"Arcs", 0.0f}, {"Edge_Smooth", 0.0f}});
        Track track;
        for (int frame = 0; frame <= kMoving + 40; ++frame) {
            const Image disc = DiscAt(kW, kH, 80.0f + 4.0f * static_cast<float>(std::min(frame, kMoving)), 90.0f, 24.0f);
            FrameRequest request;
            request.input = &disc;
            request.time = frame / kFps;
            Image out;
            const CallReport report = host.ProcessFrame(request, &out);
            EXPECT_TRUE(report.Ok()) << report.Message();
            const float offset = AlphaCentroidX(out) - AlphaCentroidX(disc);
            track.largestOffset = std::max(track.largestOffset, std::fabs(offset));
            if (frame <= kMoving)
                track.mostBehind = std::min(track.mostBehind, offset);
            else
                track.mostAhead = std::max(track.mostAhead, offset);
            if (frame >= kMoving + 30)
                track.settled = std::max(track.settled, std::fabs(offset));
        }
        host.Close();
        return track;
    };
    const Track rigid = run(0.0f);
    EXPECT_LE(rigid.largestOffset, 0.15f);

    const Track riding = run(1.0f);
    EXPECT_LE(riding.mostBehind, -1.0f) << "the look lags behind the moving disc";
    EXPECT_GE(riding.mostAhead, 1.5f) << "and swings past it after the stop";
    EXPECT_LE(riding.settled, 0.25f) << "then settles back within a second";
    std::printf("Inertia 1: behind %.2f px, ahead %.2f px, settled within %.2f px\n", riding.mostBehind,
                riding.mostAhead, riding.settled);
}

// The body rides as one piece: on the built-in subject swinging its limbs
// (960 x 540, 24 frames a second, frames 8 to 28 every second frame), the
// look at Inertia 1 and 2 keeps the outline and the inside of the Inertia 0
// look. A look that rode each spring on its own tore the figure: ragged
// holes and smears inside the body and a torn outline. Measured on the
// covered region (alpha above one half): its perimeter, and the mean
// |Laplacian| of premultiplied luma inside the Inertia 0 figure shrunk by
// 3 pixels, each at most a little above Inertia 0's in the worst frame.
TEST(OrvaneInertiaTest, TheBodyRidesAsOnePiece)
{
    constexpr int kW = 960;
    constexpr int kH = 540;
    constexpr double kFps = 24.0;
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    auto render = [](float inertia) {
        HostDriver host;
        OpenWith(host, kW, kH, {{"Inertia", inertia}, {"Glow", 0.0f}, {"Arcs", 0.0f}});
        std::vector<Image> kept;
        for (int frame = 0; frame <= 28; ++frame) {
            const Image input = RenderTestSubject(frame, kW, kH, kFps);
            FrameRequest request;
            request.input = &input;
            request.time = frame / kFps;
            Image out;
            const CallReport report = host.ProcessFrame(request, &out);
            EXPECT_TRUE(report.Ok()) << report.Message();
            if (frame >= 8 && frame % 2 == 0)
                kept.push_back(std::move(out));
        }
        host.Close();
        return kept;
    };
    auto covered = [](const Image& image, int x, int y) { return image.Pixel(x, y)[3] > 127; };
    auto perimeter = [&covered](const Image& image) {
        int edges = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                edges += x + 1 < kW && covered(image, x, y) != covered(image, x + 1, y) ? 1 : 0;
                edges += y + 1 < kH && covered(image, x, y) != covered(image, x, y + 1) ? 1 : 0;
            }
        return static_cast<double>(edges);
    };
    // Inside `shape`'s covered region, at least 3 pixels from its edge.
    auto roughness = [&covered](const Image& image, const Image& shape) {
        auto luma = [&image](int x, int y) {
            const std::uint8_t* p = image.Pixel(x, y);
            return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        };
        double sum = 0.0;
        int count = 0;
        for (int y = 4; y < kH - 4; ++y)
            for (int x = 4; x < kW - 4; ++x) {
                bool inside = true;
                for (int d = -3; d <= 3 && inside; ++d)
                    inside = covered(shape, x + d, y) && covered(shape, x, y + d);
                if (!inside)
                    continue;
                sum += std::fabs(luma(x - 1, y) + luma(x + 1, y) + luma(x, y - 1) + luma(x, y + 1) - 4.0 * luma(x, y));
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const std::vector<Image> still = render(0.0f);
    for (const float inertia : {1.0f, 2.0f}) {
        const std::vector<Image> riding = render(inertia);
        ASSERT_EQ(riding.size(), still.size());
        double worstPerimeter = 0.0, worstRoughness = 0.0;
        for (size_t k = 0; k < still.size(); ++k) {
            worstPerimeter = std::max(worstPerimeter, perimeter(riding[k]) / perimeter(still[k]));
            worstRoughness = std::max(worstRoughness, roughness(riding[k], still[k]) / roughness(still[k], still[k]));
        }
        EXPECT_LE(worstPerimeter, 1.15) << "Inertia " << inertia << ": the outline's length against Inertia 0";
        EXPECT_LE(worstRoughness, 1.3) << "Inertia " << inertia << ": the roughness inside the body against Inertia 0";
        std::printf("Inertia %.0f: perimeter %.3fx, roughness %.3fx\n", inertia, worstPerimeter, worstRoughness);
    }
}

// Debris through the built plugin, as a host runs it: with "Auto" the
// swinging subject throws sparks well away from its outline, beyond the
// reach of the glow; with "None" nothing shows out there.
TEST_F(OrvaneLookTest, AutoMaterialThrowsPiecesOffTheMovingSubject)
{
    ASSERT_TRUE(driver.Strict());
    auto far = [this](float material) {
        Set({{"Material", material}, {"Debris", 1.0f}});
        Image out;
        for (int frame = 0; frame < 12; ++frame) {
            input = RenderTestSubject(frame, kWidth, kHeight, 30.0);
            FrameRequest request;
            request.input = &input;
            request.time = frame / 30.0;
            const CallReport report = driver.ProcessFrame(request, &out);
            EXPECT_TRUE(report.Ok()) << report.Message();
        }
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (FarFromSubject(x, y, kReach) && out.Pixel(x, y)[3] > 8)
                    ++count;
        return count;
    };
    EXPECT_EQ(far(0.0f), 0) << "\"None\" throws nothing";
    EXPECT_GT(far(1.0f), 20) << "\"Auto\" throws sparks off the outline";
}

// A soft disc of radius 6, premultiplied light grey, centred at x in a
// strip 480 x 16 (the analysis field is then as small as it gets, 480 x 16,
// cheap to run for thousands of frames).
constexpr int kStripWidth = 480;
constexpr int kStripHeight = 16;

Image StripDisc(float x)
{
    return DiscAt(kStripWidth, kStripHeight, x, 8.0f, 6.0f);
}

struct LongShow {
    HostDriver host;
    double fps = 60.0;
    int frame = 0;

    LongShow(double rate, const std::map<std::string, float>& settings) : fps(rate)
    {
        OpenWith(host, kStripWidth, kStripHeight, settings);
    }
    ~LongShow() { host.Close(); }

    // The output is read back only when asked for.
    Image Next(const Image& input, bool read = true)
    {
        FrameRequest request;
        request.input = &input;
        request.time = frame++ / fps;
        Image out;
        const CallReport report = host.ProcessFrame(request, read ? &out : nullptr);
        EXPECT_TRUE(report.Ok()) << report.Message();
        return out;
    }
};

// With the strongest edge smoothing, a soft subject that vanishes leaves
// nothing behind: two seconds later the output is exactly transparent, at
// 60 and at 120 frames a second. The stabilised alpha used to stop short of
// the input and kept the soft edge's ghost for ever.
TEST(OrvaneLongShowTest, AVanishedSubjectLeavesNothingBehind)
{
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    for (const double fps : {60.0, 120.0}) {
        LongShow show(fps, {{"Edge_Smooth", 1.0f}});
        const Image subject = StripDisc(240.0f);
        const Image nothing(kStripWidth, kStripHeight);
        for (int k = 0; k < static_cast<int>(fps); ++k)
            show.Next(subject, false);
        for (int k = 1; k < static_cast<int>(2.0 * fps); ++k)
            show.Next(nothing, false);
        const Image out = show.Next(nothing);
        int left = 0;
        for (std::uint8_t value : out.rgba)
            left += value != 0 ? 1 : 0;
        EXPECT_EQ(left, 0) << "channels not transparent black at " << fps << " frames a second";
    }
}

// In Motion mode with the longest trail (Motion_Decay 0.99), a subject that
// moves and then stands still comes back exactly as it went in once its
// trail has faded, at 60, 120 and 240 frames a second. The trail used to
// stick at a level where the effect still showed (about 0.29 of it at 60
// frames a second, 0.86 at 120). Only the faintest pixels may differ, by up
// to their own alpha: the stabilised input gives a pixel below 2 % alpha the
// colour it had when it was visible.
TEST(OrvaneLongShowTest, AMotionTrailEndsAndTheStillSubjectComesBack)
{
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    for (const double fps : {60.0, 120.0, 240.0}) {
        LongShow show(fps, {{"Motion_Mode", 1.0f}, {"Motion", 1.0f}, {"Motion_Decay", 0.99f}});
        const int moving = static_cast<int>(0.5 * fps);
        // 120 pixels a second for half a second, then still for 8 seconds:
        // the trail's curve takes about 6.5 seconds to reach 0.02.
        for (int k = 0; k < moving; ++k)
            show.Next(StripDisc(160.0f + 120.0f * static_cast<float>(k / fps)), false);
        const Image input = StripDisc(160.0f + 120.0f * static_cast<float>(moving / fps));
        for (int k = 0; k < static_cast<int>(8.0 * fps); ++k)
            show.Next(input, false);
        const Image out = show.Next(input);
        for (size_t i = 0; i < input.rgba.size(); i += 4) {
            const int alpha = input.rgba[i + 3];
            const int allowed = alpha <= 5 ? std::max(1, alpha) : 1;
            for (size_t c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(int(input.rgba[i + c]) - int(out.rgba[i + c])), c == 3 ? 1 : allowed)
                    << fps << " frames a second, pixel " << i / 4 << " channel " << c;
        }
    }
}

// An opaque dark green picture with one 3 x 3 white speck, luma-keyed: the
// speck is a subject far smaller than the field's texels are apart at this
// size. Around it the look must be a soft round blob: a wide blur that
// aliased (taps three field texels apart over the raw mask) drew a square
// of dots about 60 pixels across here, each dot a ring in the chrome. The
// measure is the mean |Laplacian| of the output's luma over an 80-pixel
// window around the speck, outside its own 16 x 16 core, against the same
// window of the picture without the speck.
TEST(OrvaneSpeckTest, ASmallSubjectGivesASoftBlobNotALatticeOfDots)
{
    constexpr int kW = 640;
    constexpr int kH = 360;
    constexpr int kCx = 320;
    constexpr int kCy = 180;
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    auto render = [](bool speck) {
        Image picture(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool white = speck && std::abs(x - kCx) <= 1 && std::abs(y - kCy) <= 1;
                std::uint8_t* p = picture.Pixel(x, y);
                p[0] = white ? 255 : 31;
                p[1] = white ? 255 : 61;
                p[2] = white ? 255 : 31;
                p[3] = 255;
            }
        HostDriver host;
        OpenWith(host, kW, kH,
                 {{"Mask_Source", 1.0f}, {"Luma_Key", 0.5f}, {"Arcs", 0.0f}, {"Glow", 0.0f}, {"Inertia", 0.0f}});
        Image out;
        for (int frame = 0; frame < 3; ++frame) {
            FrameRequest request;
            request.input = &picture;
            request.time = frame / 30.0;
            const CallReport report = host.ProcessFrame(request, &out);
            EXPECT_TRUE(report.Ok()) << report.Message();
        }
        host.Close();
        return out;
    };
    auto meanLaplacian = [](const Image& image) {
        auto luma = [&image](int x, int y) {
            const std::uint8_t* p = image.Pixel(x, y);
            return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        };
        double sum = 0.0;
        int count = 0;
        for (int y = kCy - 40; y < kCy + 40; ++y)
            for (int x = kCx - 40; x < kCx + 40; ++x) {
                if (std::abs(x - kCx) < 8 && std::abs(y - kCy) < 8)
                    continue;
                sum += std::fabs(luma(x - 1, y) + luma(x + 1, y) + luma(x, y - 1) + luma(x, y + 1) - 4.0 * luma(x, y));
                ++count;
            }
        return sum / count;
    };
    const double plain = meanLaplacian(render(false));
    const double speck = meanLaplacian(render(true));
    EXPECT_LE(speck, plain + 6.0) << "plain background " << plain;
}

} // namespace
