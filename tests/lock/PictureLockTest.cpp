// The picture lock: every case rendered by the built plugin must match its
// stored reference within 1/255 per channel, colour and alpha, but for a
// rounding allowance: rewriting a sum in another order is exact in real
// numbers and not in float, and where the body's optical flow is
// ill-conditioned (feet on the floor) the arcs' steep edge turns such
// last-bit changes of the physics into a few levels of a few pixels. Up to
// one channel in 2000 may therefore differ by up to 4/255; a real change of
// the picture moves far more, or by far more.

#include "tests/lock/PictureLock.h"

#include "host/GLContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

using namespace vyx;

namespace {

host::GLContext* gContext = nullptr;

class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        gContext = new host::GLContext;
        if (!gContext->Create(error))
            FAIL() << error;
    }
};

constexpr int kRoundingLevels = 4;
constexpr int kRoundingShare = 2000; // one channel in this many

// Where the rendering departs from the reference: the count of channels off
// by more than one step, the largest difference and its first place.
struct Difference {
    int channelsOff = 0;
    int largest = 0;
    int x = -1, y = -1;
};

Difference Compare(const host::Image& got, const host::Image& want)
{
    Difference d;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int delta = std::abs(got.Pixel(x, y)[c] - want.Pixel(x, y)[c]);
                if (delta <= 1)
                    continue;
                if (d.channelsOff++ == 0)
                    d.x = x, d.y = want.height - 1 - y;
                d.largest = std::max(d.largest, delta);
            }
    return d;
}

class PictureLockTest : public ::testing::TestWithParam<lock::LockCase> {};

} // namespace

namespace vyx::lock {
// Names the case in a failure instead of dumping its bytes.
void PrintTo(const LockCase& lockCase, std::ostream* out) { *out << lockCase.name; }
} // namespace vyx::lock

namespace {

TEST_P(PictureLockTest, MatchesItsReference)
{
    const lock::LockCase& c = GetParam();
    host::Image want;
    std::string error;
    ASSERT_TRUE(host::ReadPng(std::string(VYX_LOCK_FOLDER) + "/" + c.name + ".png", want, error)) << error;
    host::Image got;
    ASSERT_TRUE(lock::RenderCase(VYX_PLUGIN_PATH, c, got, error)) << error;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    const Difference d = Compare(got, want);
    const int channels = want.width * want.height * 4;
    // x beyond the frame's width is the alpha half; y counts kept frames
    // down from the top in steps of the frame height.
    EXPECT_TRUE(d.channelsOff == 0 || (d.largest <= kRoundingLevels && d.channelsOff <= channels / kRoundingShare))
        << d.channelsOff << " channels off by more than 1/255, the largest by " << d.largest
        << "/255, the first at sheet pixel (" << d.x << ", " << d.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureLockTest, ::testing::ValuesIn(lock::LockCases()),
    [](const ::testing::TestParamInfo<lock::LockCase>& info) { return info.param.name; });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);
    return RUN_ALL_TESTS();
}
