#pragma once
// Pictures as the host hands them to an FFGL effect: 8-bit RGBA, row 0 at
// the bottom (OpenGL's texture origin) and premultiplied by alpha in memory.

#include <cstdint>
#include <string>
#include <vector>

namespace vyx::host {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, bottom row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Straight <-> premultiplied alpha, rounding to nearest. Unpremultiplying a
// fully transparent pixel gives transparent black.
void Premultiply(Image& image);
void Unpremultiply(Image& image);
// Swaps top and bottom rows (bottom-up <-> top-down).
void FlipRows(Image& image);

// Reads any PNG (gray, palette, 8 or 16 bit, with or without alpha or tRNS)
// into premultiplied bottom-up RGBA8.
bool ReadPng(const std::string& path, Image& image, std::string& error);
// Writes a straight-alpha RGBA8 PNG, top row first, as image viewers expect.
bool WritePng(const std::string& path, const Image& image, std::string& error);

// True when the name ends in .png, in any letter case.
bool HasPngExtension(const std::string& path);

// The *.png files of a folder (any letter case of the extension), sorted by
// name. An empty folder is an error.
bool ListPngFiles(const std::string& folder, std::vector<std::string>& files, std::string& error);

// Resamples a premultiplied image to a new size: several bilinear taps per
// output pixel when shrinking so fine detail averages rather than aliases.
Image Resample(const Image& source, int width, int height);

} // namespace vyx::host
