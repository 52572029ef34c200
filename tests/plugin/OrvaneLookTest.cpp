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
#include <cstdlib>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace vyx::host;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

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

// One soft disc, premultiplied light grey, radius 14, centred at x.
Image DiscAt(float x)
{
    Image image(kWidth, kHeight);
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const float d = std::hypot(px + 0.5f - x, py + 0.5f - 45.0f) - 14.0f;
            std::uint8_t* p = image.Pixel(px, py);
            p[3] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(0.5f - d / 2.0f, 0.0f, 1.0f)));
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(0.8f * p[3]));
        }
    return image;
}

float AlphaCentroidX(const Image& image)
{
    double sum = 0.0, weighted = 0.0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            sum += image.Pixel(x, y)[3];
            weighted += image.Pixel(x, y)[3] * (x + 0.5);
        }
    return sum > 0.0 ? static_cast<float>(weighted / sum) : 0.0f;
}

// The effect rides the body with inertia: a disc that moves right and stops
// leaves its look lagging behind while it moves, swinging past it after it
// stops, and settling back onto it. Glow and arcs are off so the output's
// coverage is the displaced disc itself.
TEST_F(OrvaneLookTest, InertiaLetsTheLookLagOvershootAndSettle)
{
    struct Track {
        float minLag = 0.0f;   // most negative (look - disc) x while moving
        float maxAhead = 0.0f; // most positive (look - disc) x after the stop
        float finalOffset = 0.0f;
    };
    // 30 frames per second: the disc moves 4 pixels a frame for 12 frames;
    // the spring (about 1.6 Hz) has rung down about a second after the stop.
    auto run = [this](float inertia, int frames) {
        Set({{"Inertia", inertia}, {"Glow", 0.0f}, {"Arcs", 0.0f}});
        Track track;
        Image out;
        for (int frame = 0; frame < frames; ++frame) {
            const int moving = std::min(frame, 12);
            const Image disc = DiscAt(50.0f + 4.0f * static_cast<float>(moving));
            FrameRequest request;
            request.input = &disc;
            request.time = frame / 30.0;
            const CallReport report = driver.ProcessFrame(request, &out);
            EXPECT_TRUE(report.Ok()) << report.Message();
            const float offset = AlphaCentroidX(out) - AlphaCentroidX(disc);
            if (frame <= 12)
                track.minLag = std::min(track.minLag, offset);
            else
                track.maxAhead = std::max(track.maxAhead, offset);
            track.finalOffset = offset;
        }
        return track;
    };
    const Track rigid = run(0.0f, 16);
    EXPECT_NEAR(rigid.minLag, 0.0f, 0.3f);
    EXPECT_NEAR(rigid.maxAhead, 0.0f, 0.3f);

    const Track loose = run(2.0f, 44);
    EXPECT_LT(loose.minLag, -1.5f) << "the look lags behind the moving disc";
    EXPECT_GT(loose.maxAhead, 1.0f) << "and swings past it after the stop";
    EXPECT_NEAR(loose.finalOffset, 0.0f, 0.3f) << "then settles back";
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

} // namespace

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
        std::string error;
        EXPECT_TRUE(host.Open(VYX_PLUGIN_PATH, error)) << error;
        EXPECT_TRUE(host.Instantiate(kW, kH).Ok());
        const std::map<std::string, float> settings = {
            {"Mask_Source", 1.0f}, {"Luma_Key", 0.5f}, {"Arcs", 0.0f}, {"Glow", 0.0f}, {"Inertia", 0.0f}};
        for (const auto& [name, value] : settings)
            EXPECT_TRUE(host.SetParameter(host.FindParameter(name)->index, value)) << name;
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
