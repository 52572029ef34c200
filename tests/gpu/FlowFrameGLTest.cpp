// The body velocity through the frame driver, from a picture to the physics
// field: a disc moving steadily is measured at its true speed however fast
// it moves, and a disc standing still, even with keying noise, has none.

#include "fx/FXBase.h"
#include "fx/physics/FlowPass.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

using vyx::test::EffectHarness;

namespace {

// 16:9, so the field is 480 x 270 and the grid 120 x 68, as at any 16:9 output.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr double kAspect = static_cast<double>(kWidth) / kHeight;
constexpr double kRadius = 0.2; // of the picture's height

class PlainEffect : public FXBase {
public:
    PlainEffect() { SetupEffect("void main() { fragColor = vec4( 0.0 ); }\n", false, 0, 0); }
};

// A white disc with an edge three pixels soft, its centre at (x, y) in uv,
// premultiplied; `noise` adds to every pixel's alpha (and colour) a random
// step of up to that many 8-bit levels either way, as a key that flickers.
std::vector<std::uint8_t> Disc(double cx, double cy, int noise = 0, std::mt19937* random = nullptr)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4));
    const double radius = kRadius * kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x + 0.5 - cx * kWidth, y + 0.5 - cy * kHeight);
            double a = std::clamp((radius + 1.5 - d) / 3.0, 0.0, 1.0) * 255.0;
            if (noise > 0)
                a = std::clamp(a + static_cast<double>(static_cast<int>((*random)() % (2 * noise + 1)) - noise), 0.0,
                               255.0);
            const auto value = static_cast<std::uint8_t>(std::lround(a));
            std::uint8_t* p = &rgba[static_cast<size_t>((y * kWidth + x) * 4)];
            p[0] = p[1] = p[2] = p[3] = value;
        }
    return rgba;
}

class FlowFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Create(kWidth, kHeight));
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    }
    void TearDown() override
    {
        effect.DeInitGL();
        harness.Release();
    }

    void Frame(const std::vector<std::uint8_t>& picture, double time)
    {
        harness.SetInput(picture, kWidth, kHeight);
        ASSERT_EQ(harness.Process(effect, time), FF_SUCCESS);
    }

    // The body velocity (uv per second) on the grid, red and green.
    std::vector<float> Velocity() const
    {
        const ffglqs::RenderTarget& field = FXBaseInspector::CurrentPhysicsField(effect);
        return EffectHarness::ReadTexture(field.Framebuffer(), field.Width(), field.Height());
    }

    // The mean velocity over the grid texels within `inner` of the disc's
    // radius from its centre.
    struct Mean {
        double x = 0.0, y = 0.0;
        int texels = 0;
    };
    Mean InsideDisc(double cx, double cy, double inner = 0.75) const
    {
        const ffglqs::RenderTarget& field = FXBaseInspector::CurrentPhysicsField(effect);
        const std::vector<float> v = Velocity();
        Mean mean;
        for (int j = 0; j < field.Height(); ++j)
            for (int i = 0; i < field.Width(); ++i) {
                const double u = (i + 0.5) / field.Width();
                const double w = (j + 0.5) / field.Height();
                if (std::hypot((u - cx) * kAspect, w - cy) > inner * kRadius)
                    continue;
                mean.x += v[static_cast<size_t>((j * field.Width() + i) * 4)];
                mean.y += v[static_cast<size_t>((j * field.Width() + i) * 4 + 1)];
                ++mean.texels;
            }
        if (mean.texels > 0) {
            mean.x /= mean.texels;
            mean.y /= mean.texels;
        }
        return mean;
    }

    float LargestSpeed() const
    {
        const std::vector<float> v = Velocity();
        float largest = 0.0f;
        for (size_t i = 0; i < v.size(); i += 4)
            largest = std::max(largest, std::hypot(v[i], v[i + 1]));
        return largest;
    }

    PlainEffect effect;
    EffectHarness harness;
};

struct SpeedCase {
    double fps;
    double speed; // uv per second along x
};

class FlowSpeedTest : public FlowFrameTest, public testing::WithParamInterface<SpeedCase> {};

// A fifth of a second after it starts (at 30 fps two frames of warm-up and
// four to settle), the mean body velocity inside the disc is within a
// quarter of its true velocity, at every speed a dancer's limbs reach and
// at both common frame rates.
TEST_P(FlowSpeedTest, TheBodyVelocityIsTheDiscsVelocity)
{
    const SpeedCase& c = GetParam();
    const double start = 0.2;
    std::printf("%4.0f fps %4.1f uv/s:", c.fps, c.speed);
    for (int frame = 0;; ++frame) {
        const double cx = start + c.speed * frame / c.fps;
        if (cx > 1.0 - kRadius / kAspect - 0.02 || frame > 0.5 * c.fps)
            break;
        Frame(Disc(cx, 0.5), frame / c.fps);
        if (frame < std::lround(0.2 * c.fps))
            continue;
        const Mean mean = InsideDisc(cx, 0.5);
        std::printf("  %.3f", mean.x);
        EXPECT_NEAR(mean.x, c.speed, 0.25 * c.speed) << "frame " << frame;
        EXPECT_NEAR(mean.y, 0.0, 0.25 * c.speed) << "frame " << frame;
    }
    std::printf("\n");
}

const SpeedCase kSpeeds[] = {
    {30.0, 0.1}, {30.0, 0.3}, {30.0, 1.0}, {30.0, 2.0}, {60.0, 0.1}, {60.0, 0.3}, {60.0, 1.0}, {60.0, 2.0},
};

INSTANTIATE_TEST_SUITE_P(Speeds, FlowSpeedTest, testing::ValuesIn(kSpeeds), [](const auto& info) {
    return std::to_string(static_cast<int>(info.param.fps)) + "fps_" +
           std::to_string(static_cast<int>(std::lround(info.param.speed * 10.0))) + "tenths";
});

// A disc standing still has no velocity, neither clean nor under a key that
// flickers by a few levels at every pixel and frame.
class FlowStillTest : public FlowFrameTest, public testing::WithParamInterface<int> {};

TEST_P(FlowStillTest, AStillDiscHasNoVelocity)
{
    std::mt19937 random(7u);
    for (int frame = 0; frame < 30; ++frame) {
        Frame(Disc(0.5, 0.5, GetParam(), &random), frame / 60.0);
        EXPECT_LT(LargestSpeed(), 0.03f) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Noise, FlowStillTest, testing::Values(0, 4),
                         [](const auto& info) { return "noise_" + std::to_string(info.param) + "_levels"; });

// A disc that moved fast and stopped comes to rest.
TEST_F(FlowFrameTest, ADiscThatStopsComesToRest)
{
    for (int frame = 0; frame < 10; ++frame)
        Frame(Disc(0.3 + 1.0 * frame / 30.0, 0.5), frame / 30.0);
    ASSERT_GT(InsideDisc(0.3 + 9.0 / 30.0, 0.5).x, 0.5);
    float speed = 0.0f;
    for (int frame = 10; frame < 40; ++frame) {
        Frame(Disc(0.6, 0.5), frame / 30.0);
        speed = LargestSpeed();
    }
    EXPECT_LT(speed, 0.03f);
}

} // namespace
