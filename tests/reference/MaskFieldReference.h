#pragma once
// CPU version of the mask field passes, so GPU tests can compare what the
// driver draws with an independent calculation. Pictures are stored as GL
// stores them: rows from the bottom up, RGBA per texel.

#include <cstddef>
#include <vector>

namespace vyx::ref {

struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> texels;

    Picture() = default;
    Picture(int w, int h, Rgba fill = {})
        : width(w), height(h), texels(static_cast<std::size_t>(w * h), fill)
    {
    }
    Rgba& At(int x, int y) { return texels[static_cast<std::size_t>(y * width + x)]; }
    const Rgba& At(int x, int y) const { return texels[static_cast<std::size_t>(y * width + x)]; }
    // The texel at (x, y) with both clamped into the picture, as clamp to
    // edge reads it.
    const Rgba& Clamped(int x, int y) const;
};

// What one premultiplied input sample contributes: its subject mask under
// the mode (0 alpha, 1 luma key, 2 full frame, anything else alpha) and its
// premultiplied luma.
float SampleMask(const Rgba& premultiplied, int maskMode, float lumaKey);
float SampleLuma(const Rgba& premultiplied);

// The field before blurring, (mean mask, 0, 0, mean luma), from the input
// samples under the taps: `taps` is twice the field's size each way and
// holds at (2x + i, 2y + j) what tap (i, j) of field texel (x, y) reads.
Picture Downsample(const Picture& taps, int maskMode, float lumaKey);

// The wide blur as intended: the mask's (red's) separable Gaussian of sigma
// 12 texels over every texel to +-36, reads beyond an edge clamped to it.
std::vector<double> DenseWideBlur(const Picture& mask);

// The wide blur as the field makes it, in double precision: the mask onto a
// quarter-size grid with two texels of margin (a tent over 8 x 8 texels
// around each grid texel's centre), a separable Gaussian there (variance
// (144 - 2.75 - 16/3) / 16 grid texels squared, to +-9) and a cubic B-spline
// read back at every texel. It stays within about 0.002 of DenseWideBlur.
std::vector<double> WideBlur(const Picture& mask);

// The finished field from the downsampled one: green the separable blur of
// red of sigma 2 texels over +-4, blue WideBlur, reads beyond an edge
// clamped to it.
Picture BlurField(const Picture& downsampled);

} // namespace vyx::ref
