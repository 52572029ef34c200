// Calls a fuzzing host found to crash, corrupt or disturb the host, each
// kept as a regression test: the built library driven exactly as a host
// drives it, under the strict GL-state check (no GL error may be left).

#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/PluginTestContext.h"
#include "tests/plugin/RawCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vyx::host;
using vyx::test::Mixed;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;

class HostileHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
        std::string error;
        ASSERT_TRUE(driver.Open(VYX_PLUGIN_PATH, error)) << error;
        const CallReport report = driver.Instantiate(kWidth, kHeight);
        ASSERT_TRUE(report.Ok()) << report.Message();
        ASSERT_TRUE(driver.Strict());
        input = RenderTestSubject(3, kWidth, kHeight, 30.0);
    }
    void TearDown() override { driver.Close(); }

    CallReport Frame(Image* out = nullptr, double time = 0.0)
    {
        FrameRequest request;
        request.input = &input;
        request.time = time;
        return driver.ProcessFrame(request, out);
    }

    // Every pixel valid premultiplied colour: no channel above alpha.
    static void ExpectValid(const Image& out, const std::string& what)
    {
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const std::uint8_t* p = out.Pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(p[c], p[3] + 1) << what << " at " << x << "," << y << " channel " << c;
            }
    }

    HostDriver driver;
    Image input;
};

// A viewport whose field or targets would exceed the driver's texture size
// limit (a 1x100000 viewport once crashed the host inside the driver) fails
// the frame cleanly, with no GL error left; a sane size works again after.
TEST_F(HostileHostTest, AViewportBeyondTheTextureLimitFailsTheFrameCleanly)
{
    for (FFUInt32 height : {127u, 100000u}) {
        SCOPED_TRACE("viewport 1x" + std::to_string(height));
        ASSERT_TRUE(driver.Resize({0, 0, 1, height}));
        const CallReport report = Frame();
        EXPECT_FALSE(report.pluginOk);
        EXPECT_TRUE(report.hostError.empty()) << report.hostError;
        EXPECT_TRUE(report.stateErrors.empty()) << report.Message();
    }
    ASSERT_TRUE(driver.Resize({0, 0, kWidth, kHeight}));
    const CallReport report = Frame();
    EXPECT_TRUE(report.Ok()) << report.Message();
}

// Host values are stored as sent, but none reaches a shader outside its
// range: Motion above 1 once made the reveal's blend weight negative and put
// colour above alpha into a successful frame.
TEST_F(HostileHostTest, OutOfRangeAndNonNumberParametersGiveValidPictures)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float values[] = {1.5f, -3.0f, 1e30f, nan, infinity, -infinity};
    ASSERT_TRUE(driver.SetParameter(7, 1.0f)); // Motion_Mode "Motion"
    for (float value : values) {
        SCOPED_TRACE("every parameter at " + std::to_string(value));
        for (FFUInt32 index = 0; index < 21; ++index) {
            if (index == 7)
                continue;
            ASSERT_TRUE(driver.SetParameter(index, value));
        }
        for (int frame = 0; frame < 3; ++frame) {
            Image out;
            const CallReport report = Frame(&out, frame / 30.0);
            ASSERT_TRUE(report.Ok()) << report.Message();
            ExpectValid(out, "frame " + std::to_string(frame));
        }
    }
}

// The case as found: Motion at 1.5 in "Motion" mode on a still subject, all
// else at its default, made the reveal extrapolate past the input.
TEST_F(HostileHostTest, MotionAboveOneDoesNotExtrapolateTheReveal)
{
    ASSERT_TRUE(driver.SetParameter(7, 1.0f)); // Motion_Mode "Motion"
    ASSERT_TRUE(driver.SetParameter(8, 1.5f)); // Motion
    Image out;
    for (int frame = 0; frame < 4; ++frame) {
        const CallReport report = Frame(&out, frame / 30.0);
        ASSERT_TRUE(report.Ok()) << report.Message();
    }
    // A still subject in "Motion" mode: the input itself, within rounding.
    for (size_t i = 0; i < out.rgba.size(); ++i)
        ASSERT_NEAR(out.rgba[i], input.rgba[i], input.rgba[i - i % 4 + 3] <= 5 ? 5 : 1) << "byte " << i;
    EXPECT_EQ(driver.GetParameter(8), 1.5f) << "the host reads back what it sent";
}

// A texture name that is not a texture, or a record without pixels, is no
// input: the frame fails and the host finds no GL error (binding the name
// once left GL_INVALID_OPERATION behind a successful frame).
TEST_F(HostileHostTest, AnInputThatIsNoTextureFailsTheFrameCleanly)
{
    const FFGLTextureStruct records[] = {
        {kWidth, kHeight, kWidth, kHeight, 987654u}, // never generated
        {0, kHeight, kWidth, kHeight, 1u},           // nothing visible
        {kWidth, kHeight, 0, 0, 1u},                 // no storage
    };
    for (const FFGLTextureStruct& record : records) {
        FrameRequest request;
        request.input = &input;
        request.record = record;
        const CallReport report = driver.ProcessFrame(request, nullptr);
        EXPECT_FALSE(report.pluginOk);
        EXPECT_TRUE(report.stateErrors.empty()) << report.Message();
    }
    EXPECT_TRUE(Frame().Ok());
}

// Sizes that lie: a visible size larger than the texture, or a huge one,
// never reads past the texture or makes a target the driver cannot hold.
TEST_F(HostileHostTest, SizesThatLieAreHandledWithoutHarm)
{
    FrameRequest upload;
    upload.input = &input;
    upload.inputPadding = 0;
    ASSERT_TRUE(driver.ProcessFrame(upload, nullptr).Ok());
    const GLuint texture = driver.InputRecord().Handle;
    const FFGLTextureStruct records[] = {
        {kWidth * 4, kHeight * 4, kWidth, kHeight, texture},
        {kWidth, kHeight, 0x80000000u, 0xffffffffu, texture},
    };
    for (const FFGLTextureStruct& record : records) {
        upload.record = record;
        Image out;
        const CallReport report = driver.ProcessFrame(upload, &out);
        EXPECT_TRUE(report.stateErrors.empty()) << report.Message();
        EXPECT_TRUE(report.hostError.empty()) << report.hostError;
        ExpectValid(out, "lying sizes");
    }
}

// The input status index is unsigned: 2^31 and above are no inputs.
TEST_F(HostileHostTest, InputStatusOfAHugeIndexIsNoInput)
{
    EXPECT_EQ(driver.Call(FF_GET_INPUT_STATUS, Mixed(0), driver.Instance()).UIntValue, FF_INPUT_INUSE);
    for (FFUInt32 index : {1u, 0x7fffffffu, 0x80000000u, 0xffffffffu})
        EXPECT_EQ(driver.Call(FF_GET_INPUT_STATUS, Mixed(index), driver.Instance()).UIntValue, FF_FAIL) << index;
}

} // namespace
