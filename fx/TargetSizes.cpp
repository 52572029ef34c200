#include "fx/TargetSizes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vyx {

int RoundHalfAway(double value)
{
    // Sizes and option indices come from host numbers; one that does not fit
    // an int must saturate, not wrap (the conversion would be undefined).
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

Size FieldSize(int viewportWidth, int viewportHeight)
{
    const double w = std::max(1, viewportWidth);
    const double h = std::max(1, viewportHeight);
    // A viewport millions of times taller than wide gives a height past the
    // int range; it saturates, and the target's creation then refuses it.
    return {kFieldWidth, std::max(16, RoundHalfAway(kFieldWidth * h / w))};
}

float RenderScale(bool optionPresent, float optionValue, int viewportWidth, int viewportHeight)
{
    if (optionPresent) {
        switch (RoundHalfAway(optionValue)) {
        case 1:
            return 1.0f;
        case 2:
            return 0.75f;
        case 3:
            return 0.5f;
        default:
            break;
        }
    }
    const double pixels = static_cast<double>(viewportWidth) * static_cast<double>(viewportHeight);
    if (pixels <= 1.0)
        return 1.0f;
    const double s = std::sqrt(8294400.0 / pixels); // 3840 x 2160
    return s < 0.92 ? static_cast<float>(s) : 1.0f;
}

RenderSize ScaledRenderSize(int viewportWidth, int viewportHeight, float scale)
{
    const float w = static_cast<float>(viewportWidth) * scale;
    const float h = static_cast<float>(viewportHeight) * scale;
    const int unclampedHeight = RoundHalfAway(h);
    return {{std::max(16, RoundHalfAway(w)), std::max(16, unclampedHeight)}, unclampedHeight};
}

Size InputStableSize(int hardwareWidth, int hardwareHeight, float renderScale, Size renderSize)
{
    Size size{std::max(1, hardwareWidth), std::max(1, hardwareHeight)};
    if (renderScale < 0.999f) {
        size.width = std::min(size.width, renderSize.width);
        size.height = std::min(size.height, renderSize.height);
    }
    return size;
}

Size MemoryTargetSize(int baseWidth, int baseHeight, double scale, double budget)
{
    int w = std::max(8, RoundHalfAway(static_cast<double>(baseWidth) * scale));
    int h = std::max(8, RoundHalfAway(static_cast<double>(baseHeight) * scale));
    const double excess = static_cast<double>(w) * h / budget;
    if (excess > 1.0) {
        // The tiny bias keeps an exact result such as 1440 from truncating
        // to 1439 through the rounding of the square root.
        const double k = 1.0 / std::sqrt(excess);
        w = std::max(8, static_cast<int>(w * k + 1e-9));
        h = std::max(8, static_cast<int>(h * k + 1e-9));
    }
    return {w, h};
}

Size CappedFractionalSize(int viewportWidth, int viewportHeight, float fraction)
{
    return MemoryTargetSize(viewportWidth, viewportHeight, fraction, 2073600.0); // 1920 x 1080
}

Size PreTargetSize(Size renderSize, int unclampedHeight, float preScale, double pixelBudget)
{
    const double height = unclampedHeight;
    const double scale = height > 720.0 ? std::max(static_cast<double>(preScale), 720.0 / height)
                                        : std::max(static_cast<double>(preScale), 1.0);
    return MemoryTargetSize(renderSize.width, renderSize.height, scale, std::max(4096.0, pixelBudget));
}

} // namespace vyx
