#include "tests/reference/TemporalReference.h"

#include <algorithm>
#include <cmath>

namespace vyx::ref {
namespace {

float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// Straight colour of a stabilised texel: the input's own while it is
// visible enough, else the previous frame's, else black.
Rgba StraightColour(const Rgba& input, const Rgba& previous)
{
    // Dividing by a tiny alpha magnifies rounding in the stored colour, so a nearly invisible
    // input borrows the previous colour.
    if (input.a > 0.02f)
        return {input.r / input.a, input.g / input.a, input.b / input.a, 1.0f};
    if (previous.a > 1e-3f)
        return {previous.r / previous.a, previous.g / previous.a, previous.b / previous.a, 1.0f};
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

float StabiliseChannel(float current, float previous, float amin, float warm, float sixtieths)
{
    if (!(warm > 0.5f))
        return current;
    return Mix(previous, current, StableWeight(amin, current - previous, 0.06f, 0.35f, sixtieths));
}

// Whether a texel of the reveal's inputs changed enough to count.
bool Changed(const Rgba& current, const Rgba& previous, float thr)
{
    const float luma = std::fabs(StoredLuma(current) - StoredLuma(previous));
    // Alpha is compared too because black shapes have no luma; at thr 0.1 it must change by 0.125
    // to count.
    const float alpha = std::fabs(current.a - previous.a) * 0.8f;
    return std::max(luma, alpha) >= thr;
}

} // namespace

float Smoothstep(float edge0, float edge1, float x)
{
    // The edges must differ, or this divides by zero.
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// A frame of n 60ths, worked out as the steps it stands for: whole 60ths
// one after the other, each with the catch-up of the gap it starts from,
// and a share of one; a frame shorter than a 60th takes the catch-up once
// and keeps r^n of what is left, r being the retention per 60th.
float StableWeight(float amin, float gap, float lo, float hi, float sixtieths)
{
    const double n = std::clamp(static_cast<double>(sixtieths), 1e-3, 4.0);
    const double keptPerFrame = std::max(1.0 - static_cast<double>(amin), 0.0);
    const double r = std::pow(keptPerFrame, 1.0 / n);
    const auto catchUp = [&](double g) { return static_cast<double>(Smoothstep(lo, hi, static_cast<float>(g))); };
    double g = std::fabs(static_cast<double>(gap));
    const double start = g;
    if (n < 1.0) {
        g *= r > 0.0 ? std::max(r - catchUp(g), 0.0) * keptPerFrame / r : 0.0;
    } else {
        double left = n;
        for (; left >= 1.0; left -= 1.0)
            g *= std::max(r - catchUp(g), 0.0);
        if (left > 0.0)
            g *= std::pow(std::max(r - catchUp(g), 0.0), left);
    }
    return start > 0.0 ? static_cast<float>(1.0 - g / start) : 1.0f - static_cast<float>(keptPerFrame);
}

float StoredLuma(const Rgba& c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

Rgba StabiliseInputTexel(const Rgba& input, const Rgba& previous, float amin, float warm, float sixtieths)
{
    const float k = StableWeight(amin, input.a - previous.a, 0.1f, 0.45f, sixtieths);
    // At least one 16-bit step toward the input, or all the way when closer.
    const float gap = input.a - previous.a;
    const float moved = std::min(std::fabs(gap), std::max(std::fabs(gap) * k, 1.0f / 65535.0f));
    const float alpha = warm > 0.5f ? previous.a + (gap > 0.0f ? moved : gap < 0.0f ? -moved : 0.0f) : input.a;
    const Rgba straight = StraightColour(input, previous);
    return {Clamp01(straight.r) * alpha, Clamp01(straight.g) * alpha, Clamp01(straight.b) * alpha,
            alpha};
}

Rgba WorkingTexel(const Rgba& colour, float alpha)
{
    if (!(colour.a > 0.0f))
        return {0.0f, 0.0f, 0.0f, alpha};
    return {colour.r / colour.a * alpha, colour.g / colour.a * alpha, colour.b / colour.a * alpha, alpha};
}

Rgba WorkingSample(const Picture& colour, const Picture& alpha, float u, float v)
{
    const float fx = u * static_cast<float>(colour.width) - 0.5f;
    const float fy = v * static_cast<float>(colour.height) - 0.5f;
    const int x = static_cast<int>(std::floor(fx));
    const int y = static_cast<int>(std::floor(fy));
    const float wx = fx - static_cast<float>(x);
    const float wy = fy - static_cast<float>(y);
    const auto texel = [&](int i, int j) { return WorkingTexel(colour.Clamped(i, j), alpha.Clamped(i, j).a); };
    const auto lerp = [](const Rgba& p, const Rgba& q, float w) {
        return Rgba{Mix(p.r, q.r, w), Mix(p.g, q.g, w), Mix(p.b, q.b, w), Mix(p.a, q.a, w)};
    };
    return lerp(lerp(texel(x, y), texel(x + 1, y), wx), lerp(texel(x, y + 1), texel(x + 1, y + 1), wx), wy);
}

Rgba StabiliseFieldTexel(const Rgba& current, const Rgba& previous, float amin, float warm, float sixtieths)
{
    return {StabiliseChannel(current.r, previous.r, amin, warm, sixtieths),
            StabiliseChannel(current.g, previous.g, amin, warm, sixtieths),
            StabiliseChannel(current.b, previous.b, amin, warm, sixtieths),
            StabiliseChannel(current.a, previous.a, amin, warm, sixtieths)};
}

Picture MotionHistory(const Picture& maskField, const Picture& previous, float sens, float decay, float warm,
                      float sixtieths)
{
    const float thr = Mix(0.14f, 0.012f, sens);
    Picture field(previous.width, previous.height);
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            const float luma = maskField.At(x, y).a;
            const Rgba& p = previous.At(x, y);
            // A change per 60th of a second.
            const float change = std::fabs(luma - p.b) / std::max(sixtieths, 1e-3f);
            const float raw = Smoothstep(thr, thr * 2.5f + 0.02f, change) * warm;
            const float neighbours =
                0.25f * (previous.Clamped(x + 1, y).r + previous.Clamped(x - 1, y).r +
                         previous.Clamped(x, y + 1).r + previous.Clamped(x, y - 1).r);
            const float trail = Mix(p.r, neighbours, 0.5f * std::clamp(sixtieths, 0.0f, 2.0f)) * decay;
            field.At(x, y) = {std::max(raw, trail), raw, luma, 1.0f};
        }
    }
    return field;
}

Picture Reveal(const Picture& current, const Picture& previous, const Picture& history, float thr,
               float decay, float warm)
{
    Picture mask(current.width, current.height);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            int changed = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    changed += Changed(current.Clamped(x + i, y + j),
                                       previous.Clamped(x + i, y + j), thr)
                                   ? 1
                                   : 0;
            // Two changed texels of the nine count as noise and give 0, three give about 0.1, and
            // five or more give 1.
            const float raw = Smoothstep(2.5f, 5.0f, static_cast<float>(changed)) * warm;
            // The weights add up to 1, so blurring alone doesn't brighten or dim an even trail.
            const float blurred =
                0.5f * history.At(x, y).r +
                0.125f * (history.Clamped(x + 2, y).r + history.Clamped(x - 2, y).r +
                          history.Clamped(x, y + 2).r + history.Clamped(x, y - 2).r);
            // While the pair fills after a restart the old trail is stale
            // too, so the mask shows no motion at all.
            mask.At(x, y) = {std::max(raw, blurred * decay * warm), raw, 0.0f, 1.0f};
        }
    }
    return mask;
}

} // namespace vyx::ref
