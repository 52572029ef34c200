/*
 * Computes on the CPU a subject mask with its luma, and two blurs of that mask. Downsample
 * averages four taps into each field texel; BlurField then puts a narrow Gaussian of red into
 * green and a wide one into blue, passing red and alpha through. WideBlur takes a detour over a
 * coarse grid, while DenseWideBlur does the same blur directly and serves as its yardstick. The
 * blurs run in double and are narrowed to float only when BlurField stores them.
 */
#include "tests/reference/MaskFieldReference.h"

#include <algorithm>
#include <cmath>

namespace vyx::ref {
namespace {

// The edges must differ, since their distance is the divisor.
float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float StraightLuma(const Rgba& c)
{
    // Written as a negated comparison so that a NaN alpha gives 0 as well, along with alphas too
    // small to divide by.
    if (!(c.a > 1e-4f))
        return 0.0f;
    return (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / c.a;
}

// One normalised Gaussian kernel along (dx, dy) at (x, y) of a grid of
// values read by `at` (clamped to the grid): offsets -reach..reach, weights
// exp(-i^2 / (2 variance)).
template <typename Read>
double Gaussian(Read at, int x, int y, int dx, int dy, int reach, double variance)
{
    double sum = 0.0;
    double weights = 0.0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-static_cast<double>(i * i) / (2.0 * variance));
        sum += w * at(x + dx * i, y + dy * i);
        weights += w;
    }
    // Dividing by the weights actually used makes up for the cut-off tails, so a constant grid
    // stays constant.
    return sum / weights;
}

// A grid of doubles with clamp-to-edge reads.
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<double> values;

    Grid(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w * h), 0.0) {}
    double& At(int x, int y) { return values[static_cast<std::size_t>(y * width + x)]; }
    double Clamped(int x, int y) const
    {
        return values[static_cast<std::size_t>(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))];
    }
};

// The mask's separable Gaussian along x then y, both over clamped reads.
Grid SeparableGaussian(const Grid& source, int reach, double variance)
{
    // Each direction writes a grid of its own: blurring in place would read neighbours that are
    // already blurred.
    Grid across(source.width, source.height);
    Grid down(source.width, source.height);
    auto readSource = [&source](int x, int y) { return source.Clamped(x, y); };
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            across.At(x, y) = Gaussian(readSource, x, y, 1, 0, reach, variance);
    auto readAcross = [&across](int x, int y) { return across.Clamped(x, y); };
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            down.At(x, y) = Gaussian(readAcross, x, y, 0, 1, reach, variance);
    return down;
}

Grid MaskOf(const Picture& picture)
{
    Grid mask(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            mask.At(x, y) = picture.At(x, y).r;
    return mask;
}

// The wide blur's grid: a quarter of the field each way with two texels of
// margin; grid texel j is centred on field coordinate 4 (j - 2) + 2.
constexpr int kPad = 2;

int GridSide(int fieldSide)
{
    // Leaves just enough room for the 4 x 4 read in BSplineRead. With 96 texels the side is 101 /
    // 4 + 3 = 28; texel 95 reads at 95.5 / 4 + 1.5 = 25.375, which needs grid texels 24 to 27, the
    // last one.
    return (fieldSide + 5) / 4 + kPad + 1;
}

// The tent weight of field texel i for the grid texel j.
double Tent(int i, int j)
{
    const double centre = 4.0 * (j - kPad) + 2.0;
    // Grid texel 2 is centred on 2.0, so field texels 2 to 5 weigh 7/8, 5/8, 3/8 and 1/8, and
    // texels -2 to 1 mirror them.
    return std::max(0.0, 1.0 - std::fabs(i + 0.5 - centre) / 4.0);
}

// The cubic B-spline's weight at distance d.
double BSpline(double d)
{
    d = std::fabs(d);
    if (d < 1.0)
        return (4.0 - 6.0 * d * d + 3.0 * d * d * d) / 6.0;
    if (d < 2.0)
        return (2.0 - d) * (2.0 - d) * (2.0 - d) / 6.0;
    return 0.0;
}

Grid WideGrid(const Grid& mask)
{
    Grid grid(GridSide(mask.width), GridSide(mask.height));
    for (int j = 0; j < grid.height; ++j) {
        for (int i = 0; i < grid.width; ++i) {
            double sum = 0.0;
            double weights = 0.0;
            // The first of the eight texels with weight. For grid texel 2 they are -2 to 5; those
            // below 0 read the edge texel.
            const int x0 = 4 * (i - kPad) - 2;
            const int y0 = 4 * (j - kPad) - 2;
            for (int y = y0; y < y0 + 8; ++y) {
                for (int x = x0; x < x0 + 8; ++x) {
                    const double w = Tent(x, i) * Tent(y, j);
                    sum += w * mask.Clamped(x, y);
                    weights += w;
                }
            }
            grid.At(i, j) = sum / weights;
        }
    }
    // Variances of successive blurs add up. Of the 144 wanted, the tent already gives 2.75 and the
    // B-spline read 16/3 (1/3 of a grid texel squared, times 16), so the Gaussian supplies the
    // rest: about 8.49 in grid units, a sigma near 2.9.
    return SeparableGaussian(grid, 9, (144.0 - 2.75 - 16.0 / 3.0) / 16.0);
}

double BSplineRead(const Grid& grid, double tx, double ty)
{
    // floor and not a plain cast, which would round negative positions the wrong way. The spline
    // is zero from distance 2 on, so four texels each way suffice, and their weights sum to 1
    // without a division.
    const int bx = static_cast<int>(std::floor(tx));
    const int by = static_cast<int>(std::floor(ty));
    double sum = 0.0;
    for (int y = by - 1; y <= by + 2; ++y)
        for (int x = bx - 1; x <= bx + 2; ++x)
            sum += BSpline(tx - x) * BSpline(ty - y) * grid.Clamped(x, y);
    return sum;
}

} // namespace

const Rgba& Picture::Clamped(int x, int y) const
{
    return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

float SampleMask(const Rgba& c, int maskMode, float lumaKey)
{
    // With a key of 0.12 the mask rises from 0 at luma 0.08 to 1 at 0.16. The alpha factor matters
    // for low keys: at key 0 a transparent texel has luma 0, halfway up the ramp, and would count
    // as half subject.
    if (maskMode == 1)
        return Smoothstep(lumaKey - 0.04f, lumaKey + 0.04f, StraightLuma(c)) *
               (c.a < 1e-4f ? 0.0f : 1.0f);
    if (maskMode == 2)
        return 1.0f;
    return c.a;
}

float SampleLuma(const Rgba& c)
{
    // Multiplying alpha back in restores the premultiplied luma, but leaves it 0 where alpha is
    // too small to divide by.
    return StraightLuma(c) * c.a;
}

Picture Downsample(const Picture& taps, int maskMode, float lumaKey)
{
    Picture field(taps.width / 2, taps.height / 2);
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            float mask = 0.0f;
            float luma = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // k counts through the 2 x 2 block: (0,0), (1,0), (0,1), (1,1).
                const Rgba& c = taps.At(2 * x + k % 2, 2 * y + k / 2);
                mask += SampleMask(c, maskMode, lumaKey);
                luma += SampleLuma(c);
            }
            field.At(x, y) = {mask * 0.25f, 0.0f, 0.0f, luma * 0.25f};
        }
    }
    return field;
}

std::vector<double> DenseWideBlur(const Picture& mask)
{
    return SeparableGaussian(MaskOf(mask), 36, 144.0).values;
}

std::vector<double> WideBlur(const Picture& mask)
{
    const Grid grid = WideGrid(MaskOf(mask));
    std::vector<double> out(static_cast<std::size_t>(mask.width * mask.height));
    // Field texel x has its centre at x + 0.5; dividing by 4 and adding 1.5 gives its position
    // among the grid texels. Texel 0 lands at 1.625, between grid texels 1 and 2.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            out[static_cast<std::size_t>(y * mask.width + x)] =
                BSplineRead(grid, (x + 0.5) / 4.0 + kPad - 0.5, (y + 0.5) / 4.0 + kPad - 0.5);
    return out;
}

Picture BlurField(const Picture& downsampled)
{
    const Grid soft = SeparableGaussian(MaskOf(downsampled), 4, 4.0);
    const std::vector<double> wide = WideBlur(downsampled);
    Picture out(downsampled.width, downsampled.height);
    for (std::size_t i = 0; i < out.texels.size(); ++i) {
        const Rgba& c = downsampled.texels[i];
        // Both blurs are stored row by row like the picture, so one index serves all three.
        out.texels[i] = {c.r, static_cast<float>(soft.values[i]), static_cast<float>(wide[i]), c.a};
    }
    return out;
}

} // namespace vyx::ref
