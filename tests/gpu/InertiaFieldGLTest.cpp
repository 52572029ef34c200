// The displacement the look rides on: the pass on crafted fields against a
// CPU reference, and through the frame driver on the built-in moving
// subject, where the picture it moves must never fold over itself.

#include "fx/FXBase.h"
#include "fx/physics/InertiaFieldPass.h"
#include "host/TestSubject.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/reference/PhysicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace vyxgl;
using vyx::ref::Picture;
using vyx::ref::Rgba;
using vyx::test::EffectHarness;

namespace {

// The pass as the field set draws it, in double: the physics pass's sums
// (m D, m) on the grid, a Gaussian of sigma 13 grid texels over the 68
// grid texels nearest each texel of the half-size output along x (reads
// clamped to the grid), then the same along y, and the sums' ratio with
// 0.05 more mask.
std::vector<double> ReferenceInertiaField(const Picture& sums)
{
    const int width = sums.width;
    const int height = sums.height;
    std::vector<double> values(static_cast<size_t>(width * height * 3));
    for (size_t k = 0; k < sums.texels.size(); ++k) {
        values[3 * k] = sums.texels[k].r;
        values[3 * k + 1] = sums.texels[k].g;
        values[3 * k + 2] = sums.texels[k].b;
    }
    // Along one axis of `in` (w x h, three channels), at place x (in texels,
    // a centre at k + 1/2) of row or column `line`: the 33 texel centres on
    // either side, each weighted by its distance.
    auto blurAt = [](const std::vector<double>& in, int w, int h, bool alongX, double x, int line, int c) {
        const int n = alongX ? w : h;
        const int k0 = static_cast<int>(std::floor(x - 0.5));
        double sum = 0.0, weights = 0.0;
        for (int k = k0 - 33; k <= k0 + 34; ++k) {
            const double d = k + 0.5 - x;
            const double wgt = std::exp(-d * d / 338.0);
            const int at = std::clamp(k, 0, n - 1);
            const int i = alongX ? at : line, j = alongX ? line : at;
            sum += wgt * in[static_cast<size_t>((j * w + i) * 3 + c)];
            weights += wgt;
        }
        return sum / weights;
    };
    const vyx::Size half = vyx::InertiaFieldSize({width, height});
    std::vector<double> across(static_cast<size_t>(half.width * height * 3));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < half.width; ++i)
            for (int c = 0; c < 3; ++c)
                across[static_cast<size_t>((j * half.width + i) * 3 + c)] =
                    blurAt(values, width, height, true, (i + 0.5) * width / half.width, j, c);
    std::vector<double> result(static_cast<size_t>(half.width * half.height * 2));
    for (int j = 0; j < half.height; ++j)
        for (int i = 0; i < half.width; ++i) {
            double sum[3];
            for (int c = 0; c < 3; ++c)
                sum[c] = blurAt(across, half.width, height, false, (j + 0.5) * height / half.height, i, c);
            const size_t k = static_cast<size_t>(j * half.width + i);
            result[2 * k] = sum[0] / (sum[2] + 0.05);
            result[2 * k + 1] = sum[1] / (sum[2] + 0.05);
        }
    return result;
}

void Upload(const ffglqs::RenderTarget& target, const Picture& picture)
{
    glBindTexture(GL_TEXTURE_2D, target.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT,
                    picture.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

struct PassCase {
    const char* name;
    int width; // of the grid
    int height;
    bool background; // springs swinging where there is no subject
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class InertiaFieldPassTest : public testing::TestWithParam<PassCase> {};

// Random soft masks and displacements up to the physics field's 0.08. Where
// the mask is 0 the springs of the background count for nothing: a field of
// swinging background springs around no subject gives exactly 0.
TEST_P(InertiaFieldPassTest, MatchesTheReference)
{
    const PassCase& c = GetParam();
    std::mt19937 random(11u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Picture sums(c.width, c.height);
    for (Rgba& texel : sums.texels) {
        const float m = c.background ? 0.0f : (unit(random) < 0.3f ? 0.0f : unit(random));
        texel = {m * (0.16f * unit(random) - 0.08f), m * (0.16f * unit(random) - 0.08f), m, 0.0f};
    }
    const vyx::Size half = vyx::InertiaFieldSize({c.width, c.height});
    vyx::InertiaFieldPrograms programs;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget sumsTarget, pair[2];
    ASSERT_TRUE(vyx::CompileInertiaFieldPrograms(programs) && quad.Initialise());
    ASSERT_TRUE(sumsTarget.Create(c.width, c.height, GL_RGBA16F));
    ASSERT_TRUE(pair[0].Create(half.width, c.height, GL_RGBA16F));
    ASSERT_TRUE(pair[1].Create(half.width, half.height, GL_RGBA16F));
    Upload(sumsTarget, sums);
    // The reference starts from the sums as the half-float target holds
    // them; they then pass through two more half-float stores, a few of
    // their steps.
    const std::vector<float> stored = EffectHarness::ReadTexture(sumsTarget.Framebuffer(), c.width, c.height);
    for (size_t k = 0; k < sums.texels.size(); ++k)
        sums.texels[k] = {stored[4 * k], stored[4 * k + 1], stored[4 * k + 2], stored[4 * k + 3]};

    vyx::DrawInertiaField(programs, quad, sumsTarget, pair);
    const std::vector<float> got = EffectHarness::ReadTexture(pair[1].Framebuffer(), half.width, half.height);
    const std::vector<double> want = ReferenceInertiaField(sums);
    for (int j = 0; j < half.height; ++j)
        for (int i = 0; i < half.width; ++i) {
            const size_t k = static_cast<size_t>(j * half.width + i);
            for (int axis = 0; axis < 2; ++axis) {
                const double w = want[2 * k + static_cast<size_t>(axis)];
                const float g = got[4 * k + static_cast<size_t>(axis)];
                if (c.background) {
                    ASSERT_EQ(g, 0.0f) << "grid texel " << i << ", " << j;
                }
                ASSERT_NEAR(g, w, 1e-4 + 2e-3 * std::fabs(w)) << "grid texel " << i << ", " << j << " axis " << axis;
            }
        }
    for (ffglqs::RenderTarget* t : {&sumsTarget, &pair[0], &pair[1]})
        t->Release();
    quad.Release();
    vyx::ReleaseInertiaFieldPrograms(programs);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

const PassCase kPassCases[] = {
    {"random_subject", 24, 10, false},
    {"the_grid_of_16_by_9", 120, 68, false},
    {"only_background_springs", 16, 6, true},
};

INSTANTIATE_TEST_SUITE_P(Grids, InertiaFieldPassTest, testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An effect that only shows its input: the field set and the physics are
// the framework's, whatever the look.
class RidingEffect : public FXBase {
public:
    RidingEffect() { SetupEffect("void main() { fragColor = texture( inputTexture, i_uv ); }\n", false, 0, 0); }
    void Set(const char* name, float value) { Parameters().SetValue(Parameters().IndexOf(name), value); }
};

// Where the input's alpha is above one half, grown by `grow` pixels.
std::vector<bool> GrownBody(const vyx::host::Image& input, int grow)
{
    const int w = input.width, h = input.height;
    std::vector<bool> across(static_cast<size_t>(w * h), false), body(across.size(), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (input.Pixel(x, y)[3] > 127)
                for (int d = std::max(0, x - grow); d <= std::min(w - 1, x + grow); ++d)
                    across[static_cast<size_t>(y * w + d)] = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (across[static_cast<size_t>(y * w + x)])
                for (int d = std::max(0, y - grow); d <= std::min(h - 1, y + grow); ++d)
                    body[static_cast<size_t>(d * w + x)] = true;
    return body;
}

// How the ridden picture stretches over the body in one frame: per body
// pixel the size of the gradient (px per px) of the shift Dm x Inertia the
// wrapper makes from the inertia field, and det(I - gradient), which is 0 or
// less where the picture folds over itself.
struct Stretch {
    std::vector<double> gradients;
    double smallestDeterminant = 1.0;
};

Stretch StretchOver(const std::vector<float>& inertiaField, vyx::Size grid, const std::vector<bool>& body, int w,
                    int h, float inertia)
{
    Picture field(grid.width, grid.height);
    for (size_t k = 0; k < field.texels.size(); ++k)
        field.texels[k] = {inertiaField[4 * k], inertiaField[4 * k + 1], 0.0f, 0.0f};
    // The shift in pixels at every pixel, as the wrapper makes it.
    std::vector<vyx::ref::Vec2> shift(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba d = vyx::ref::SampleLinear(field, (x + 0.5f) / static_cast<float>(w), (y + 0.5f) / static_cast<float>(h));
            float dx = d.r, dy = d.g;
            const float dl = std::hypot(dx, dy);
            if (dl > 0.02f)
                dx *= 0.02f / dl, dy *= 0.02f / dl;
            const float t = std::clamp((dl - 0.0015f) / (0.005f - 0.0015f), 0.0f, 1.0f);
            const float fade = t * t * (3.0f - 2.0f * t);
            shift[static_cast<size_t>(y * w + x)] = {dx * fade * inertia * static_cast<float>(w),
                                                     dy * fade * inertia * static_cast<float>(h)};
        }
    Stretch stretch;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            if (!body[static_cast<size_t>(y * w + x)])
                continue;
            auto at = [&](int px, int py) { return shift[static_cast<size_t>(py * w + px)]; };
            const double a = (at(x + 1, y).x - at(x - 1, y).x) / 2.0, b = (at(x, y + 1).x - at(x, y - 1).x) / 2.0;
            const double c = (at(x + 1, y).y - at(x - 1, y).y) / 2.0, d = (at(x, y + 1).y - at(x, y - 1).y) / 2.0;
            stretch.gradients.push_back(std::sqrt(a * a + b * b + c * c + d * d));
            const double det = (1.0 - a) * (1.0 - d) - b * c;
            stretch.smallestDeterminant = std::min(stretch.smallestDeterminant, det);
        }
    return stretch;
}

// The built-in subject swinging its limbs at 960 x 540 and 24 frames a
// second, frames 8 to 28. The springs next to each other swing out of step
// as an edge sweeps over them; a look that rode each spring folded the
// picture where the shift's gradient passed 1 (about 14 px per px at
// Inertia 1, and a third of the body folded at Inertia 2).
TEST(InertiaFieldFrameTest, TheRiddenPictureNeverFoldsOnTheMovingSubject)
{
    constexpr int kW = 960;
    constexpr int kH = 540;
    constexpr double kFps = 24.0;
    for (const float inertia : {1.0f, 2.0f}) {
        SCOPED_TRACE(inertia);
        EffectHarness harness;
        RidingEffect effect;
        ASSERT_TRUE(harness.Create(kW, kH));
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kW, kH}), FF_SUCCESS);
        effect.Set("Inertia", inertia);
        double largest = 0.0;
        double smallestDeterminant = 1.0;
        std::vector<double> gradients;
        for (int frame = 0; frame <= 28; ++frame) {
            const vyx::host::Image input = vyx::host::RenderTestSubject(frame, kW, kH, kFps);
            harness.SetInput(input.rgba, kW, kH);
            ASSERT_EQ(harness.Process(effect, frame / kFps), FF_SUCCESS);
            if (frame < 8)
                continue;
            const ffglqs::RenderTarget& field = FXBaseInspector::InertiaField(effect);
            const vyx::Size grid{field.Width(), field.Height()};
            const Stretch stretch = StretchOver(EffectHarness::ReadTexture(field.Framebuffer(), grid.width, grid.height),
                                                grid, GrownBody(input, 16), kW, kH, inertia);
            for (double g : stretch.gradients)
                largest = std::max(largest, g);
            smallestDeterminant = std::min(smallestDeterminant, stretch.smallestDeterminant);
            gradients.insert(gradients.end(), stretch.gradients.begin(), stretch.gradients.end());
        }
        ASSERT_FALSE(gradients.empty());
        std::nth_element(gradients.begin(), gradients.begin() + gradients.size() * 99 / 100, gradients.end());
        const double percentile99 = gradients[gradients.size() * 99 / 100];
        if (inertia == 1.0f) {
            EXPECT_LT(largest, 1.0) << "the largest gradient of the shift, px per px";
        }
        EXPECT_GT(smallestDeterminant, 0.0) << "the picture folds over itself";
        EXPECT_LT(percentile99, 1.0);
        std::printf("Inertia %.0f: largest gradient %.3f, 99th percentile %.3f, smallest det(I - gradient) %.3f\n",
                    inertia, largest, percentile99, smallestDeterminant);
        effect.DeInitGL();
        harness.Release();
    }
}

} // namespace
