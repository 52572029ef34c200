/*
 * Works on pictures in main memory and finds PNG files on disk. The alpha conversions and the row
 * flip change an Image in place, while Resample builds a new one by averaging taps from
 * SampleBilinear. Folder listing takes and returns UTF-8 strings, converting to filesystem paths
 * only inside, and relies on the same extension test that callers can use on a whole name.
 */
#include "host/Image.h"

#include "host/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace vyx::host {

void Premultiply(Image& image)
{
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        // Adding 127 before dividing by 255 rounds to nearest: colour 200 at alpha 128 gives 25727
        // / 255, stored as 100. Alpha itself is left unchanged.
        for (std::size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
    }
}

// Reverses Premultiply only approximately, since 8 bits lose detail: the 100 at alpha 128 from
// that example returns as (25500 + 64) / 128 = 199, not 200. The lower the alpha, the larger the
// loss.
void Unpremultiply(Image& image)
{
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned value = image.rgba[i + c];
            // A colour above its alpha is not valid premultiplied data; it
            // saturates rather than wrapping.
            const unsigned straight = alpha == 0 ? 0 : std::min(255u, (value * 255 + alpha / 2) / alpha);
            image.rgba[i + c] = static_cast<std::uint8_t>(straight);
        }
    }
}

void FlipRows(Image& image)
{
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    // The two indices meet in the middle, so the centre row of an odd height stays put and an
    // empty image does nothing.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(top * stride),
            image.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
            image.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
    }
}

bool HasPngExtension(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".png";
}

bool ListPngFiles(const std::string& folder, std::vector<std::string>& files, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path where = PathFromUtf8(folder);
    if (!fs::is_directory(where, code)) {
        error = "'" + folder + "' is not a folder";
        return false;
    }
    files.clear();
    // The error_code forms report failures in code instead of throwing. A failure to open or
    // advance ends the loop and is reported below.
    for (fs::directory_iterator it(where, code), end; !code && it != end; it.increment(code)) {
        // Tests the extension rather than the whole name, so a file called just ".png", which has
        // no extension to the filesystem library, is skipped.
        const std::string extension = Utf8FromPath(it->path().extension());
        if (HasPngExtension(extension) && it->is_regular_file(code))
            files.push_back(Utf8FromPath(it->path()));
    }
    if (code) {
        error = "cannot read folder '" + folder + "': " + code.message();
        return false;
    }
    if (files.empty()) {
        error = "no .png files in folder '" + folder + "'";
        return false;
    }
    // Directory order is unspecified, so sorting makes it repeatable. The order is by bytes:
    // "frame10.png" comes before "frame2.png" unless numbers are zero-padded.
    std::sort(files.begin(), files.end());
    return true;
}

namespace {

// Bilinear tap with clamped edges at a continuous position in texel units
// (texel centres at +0.5).
void SampleBilinear(const Image& source, float x, float y, float out[4])
{
    // Subtracting 0.5 puts texel centres on whole numbers. Clamping keeps the value from going
    // negative, so the cast below truncates the same way as floor: x = 0.2 becomes 0, not -0.3.
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(source.width - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(source.height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    // In the last column x1 equals x0, so the blend never reads past the edge.
    const int x1 = std::min(x0 + 1, source.width - 1);
    const int y1 = std::min(y0 + 1, source.height - 1);
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const std::uint8_t* p00 = source.Pixel(x0, y0);
    const std::uint8_t* p10 = source.Pixel(x1, y0);
    const std::uint8_t* p01 = source.Pixel(x0, y1);
    const std::uint8_t* p11 = source.Pixel(x1, y1);
    for (int c = 0; c < 4; ++c) {
        const float bottom = p00[c] + (p10[c] - p00[c]) * tx;
        const float top = p01[c] + (p11[c] - p01[c]) * tx;
        out[c] = bottom + (top - bottom) * ty;
    }
}

} // namespace

Image Resample(const Image& source, int width, int height)
{
    Image result(width, height);
    // An empty source yields transparent black at the requested size.
    if (source.Empty() || result.Empty())
        return result;
    const float scaleX = static_cast<float>(source.width) / static_cast<float>(width);
    const float scaleY = static_cast<float>(source.height) / static_cast<float>(height);
    // One tap per source texel covered, up to 8 each way. Shrinking 1920 to 640 gives a scale of 3
    // and 3 taps, which for x = 0 land at 0.5, 1.5 and 2.5, the texel centres. Enlarging uses a
    // single tap.
    const int tapsX = std::clamp(static_cast<int>(std::ceil(scaleX)), 1, 8);
    const int tapsY = std::clamp(static_cast<int>(std::ceil(scaleY)), 1, 8);
    const float weight = 1.0f / static_cast<float>(tapsX * tapsY);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < tapsY; ++j) {
                for (int i = 0; i < tapsX; ++i) {
                    float tap[4];
                    SampleBilinear(source, (static_cast<float>(x) + (i + 0.5f) / tapsX) * scaleX,
                        (static_cast<float>(y) + (j + 0.5f) / tapsY) * scaleY, tap);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += tap[c];
                }
            }
            std::uint8_t* out = result.Pixel(x, y);
            // Adding 0.5 makes the truncating cast round to nearest. Averaging premultiplied
            // values weights each colour by its alpha, so transparent pixels do not tint the
            // edges.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>(std::clamp(sum[c] * weight + 0.5f, 0.0f, 255.0f));
        }
    }
    return result;
}

} // namespace vyx::host
