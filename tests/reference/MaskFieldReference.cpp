#include "tests/reference/MaskFieldReference.h"

#include <algorithm>
#include <cmath>

namespace vyx::ref {
namespace {

float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float StraightLuma(const Rgba& c)
{
    if (!(c.a > 1e-4f))
        return 0.0f;
    return (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / c.a;
}

enum class Channel { Red, Green, Blue };

float Read(const Rgba& t, Channel c)
{
    return c == Channel::Red ? t.r : c == Channel::Green ? t.g : t.b;
}

// One normalised Gaussian kernel at (x, y): taps i = -reach..reach, `stride`
// texels apart along (dx, dy), weights exp(-i^2 / twoSigmaSquared).
double Kernel(const Picture& p, int x, int y, int dx, int dy, Channel channel, int reach,
              double twoSigmaSquared, int stride)
{
    double sum = 0.0;
    double weights = 0.0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-static_cast<double>(i * i) / twoSigmaSquared);
        sum += w * Read(p.Clamped(x + dx * i * stride, y + dy * i * stride), channel);
        weights += w;
    }
    return sum / weights;
}

// One direction of the blur: (dx, dy) is one texel along it; `small` and
// `large` are the channels the two kernels read.
Picture BlurPass(const Picture& source, int dx, int dy, Channel small, Channel large)
{
    Picture out(source.width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const Rgba& c = source.At(x, y);
            const double soft = Kernel(source, x, y, dx, dy, small, 4, 8.0, 1);
            const double wide = Kernel(source, x, y, dx, dy, large, 7, 32.0, 3);
            out.At(x, y) = {c.r, static_cast<float>(soft), static_cast<float>(wide), c.a};
        }
    }
    return out;
}

} // namespace

const Rgba& Picture::Clamped(int x, int y) const
{
    return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

float SampleMask(const Rgba& c, int maskMode, float lumaKey)
{
    if (maskMode == 1)
        return Smoothstep(lumaKey - 0.04f, lumaKey + 0.04f, StraightLuma(c)) *
               (c.a < 1e-4f ? 0.0f : 1.0f);
    if (maskMode == 2)
        return 1.0f;
    return c.a;
}

float SampleLuma(const Rgba& c)
{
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
                const Rgba& c = taps.At(2 * x + k % 2, 2 * y + k / 2);
                mask += SampleMask(c, maskMode, lumaKey);
                luma += SampleLuma(c);
            }
            field.At(x, y) = {mask * 0.25f, 0.0f, 0.0f, luma * 0.25f};
        }
    }
    return field;
}

Picture BlurField(const Picture& downsampled)
{
    const Picture horizontal = BlurPass(downsampled, 1, 0, Channel::Red, Channel::Red);
    return BlurPass(horizontal, 0, 1, Channel::Green, Channel::Blue);
}

} // namespace vyx::ref
