// Properties of the Orvane look, seen through the built library exactly as
// a host sees them: what must stay untouched, where glow and arcs may
// appear, and that every output is valid premultiplied colour.

#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The wide blur reaches 21 field texels: 7 output pixels at this size, as
// the field is 480 texels across 160 pixels. Ten pixels is safely beyond.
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

} // namespace
