#pragma once
// The size rules every target of the pipeline follows. Pure arithmetic, so
// the frame driver and the tests share one definition.

namespace vyx {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
    bool operator!=(const Size& other) const { return !(*this == other); }
};

// The analysis fields are 480 texels wide whatever the output size, so mask,
// motion and physics cost does not grow with the output resolution.
constexpr int kFieldWidth = 480;

// Nearest integer, halves away from zero.
int RoundHalfAway(double value);

// 480 x max(16, N(480 x H / W)), for the viewport the SDK holds; a zero side
// counts as 1.
Size FieldSize(int viewportWidth, int viewportHeight);

// The factor of the Render_Scale option (its value rounded to an index):
// "Full" 1, "75%" 0.75, "50%" 0.5; "Auto", any other index and a missing
// parameter scale viewports above about 9.8 million pixels down to the
// pixel count of 3840 x 2160.
float RenderScale(bool optionPresent, float optionValue, int viewportWidth, int viewportHeight);

struct RenderSize {
    Size size;           // each side at least 16
    int unclampedHeight; // N(viewport height x scale), for the pre-pass rule
};
RenderSize ScaledRenderSize(int viewportWidth, int viewportHeight, float scale);

// The stabilised input keeps the host texture's layout: its allocated size,
// no larger than the render size when rendering below full scale.
Size InputStableSize(int hardwareWidth, int hardwareHeight, float renderScale, Size renderSize);

// The effect memory's size rule: `scale` of the base size, at least 8 per
// side, scaled down keeping its aspect to at most `budget` pixels.
Size MemoryTargetSize(int baseWidth, int baseHeight, double scale, double budget);

// Fraction `fraction` of the viewport, at least 8 per side, scaled down to
// the pixel count of 1920 x 1080 when larger: the echo history and the state.
Size CappedFractionalSize(int viewportWidth, int viewportHeight, float fraction);

// The pre-pass: `preScale` of the render size, but never below 720 lines
// when the render is taller (and the full render size at 720 lines or
// less), within `pixelBudget` pixels (at least 4096). `unclampedHeight` is
// the render height before its 16-pixel floor.
Size PreTargetSize(Size renderSize, int unclampedHeight, float preScale, double pixelBudget);

} // namespace vyx
