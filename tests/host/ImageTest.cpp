// Image conversions and PNG files: premultiplication at the alpha extremes,
// row order against files written and read by libpng directly, conversion of
// every PNG colour type, and the errors a user meets.

#include "host/Image.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

using namespace vyx::host;

namespace {

// Writes rows top-first exactly as given, with libpng's plain interface.
void WriteRawPng(const std::filesystem::path& path, int width, int height, int colourType, int bitDepth,
    const std::vector<std::vector<png_byte>>& rowsTopDown, const std::vector<png_color>& palette = {},
    const std::vector<png_byte>& transparency = {})
{
    // gtest's ASSERT macros return from the function they stand in, so this helper has to be void.
    // A failed open leaves the helper only, and the calling test carries on.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // Only palette images need this chunk, so the other colour types pass an empty list. It has to
    // be set before png_write_info, which writes out what info holds ahead of the pixels.
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // One alpha byte per palette entry, in palette order. The last argument is the single
    // transparent colour used by gray and RGB images, which this helper doesn't offer.
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    png_write_info(png, info);
    // No libpng transforms are set, so each row must already be in file form: 16-bit samples with
    // the high byte first, and samples under 8 bits packed from the top bit down.
    for (const auto& row : rowsTopDown)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Returns the rows in file order, top first, with straight alpha. No transforms are requested, so
// the bytes are what the file stores and can be checked without going through ReadPng.
std::vector<std::vector<png_byte>> ReadRawRgbaRows(const std::filesystem::path& path, int& width, int& height)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    // The row buffers below take four bytes per pixel, which fits the file only if it is 8-bit
    // RGBA.
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(static_cast<std::size_t>(width) * 4));
    for (auto& row : rows)
        png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return rows;
}

// Widens the bytes to int, so that a failed comparison prints numbers and the expected values can
// be plain brace lists. Row y = 0 is the bottom of the picture.
std::vector<int> PixelOf(const Image& image, int x, int y)
{
    const std::uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(ImageAlpha, PremultiplyAndBackAtAlphaExtremesAndMiddle)
{
    struct Case {
        std::uint8_t straight[4];
        std::uint8_t premultiplied[4];
        // How far a colour channel may be off after going there and back. At alpha 128, 200
        // becomes 100 and returns as 100 * 255 / 128 = 199, while 51 becomes 26 and returns as 52,
        // so one unit has to be allowed.
        int roundTripTolerance;
    };
    const Case cases[] = {
        {{200, 100, 50, 255}, {200, 100, 50, 255}, 0}, // opaque: unchanged both ways
        {{200, 100, 50, 0}, {0, 0, 0, 0}, 255},         // transparent: colour is lost, comes back black
        {{200, 100, 51, 128}, {100, 50, 26, 128}, 1},   // half: rounded to nearest
        {{255, 255, 255, 1}, {1, 1, 1, 1}, 0},          // faintest alpha still carries white
    };
    for (const Case& c : cases) {
        Image image(1, 1);
        std::copy(c.straight, c.straight + 4, image.rgba.begin());
        Premultiply(image);
        EXPECT_EQ(PixelOf(image, 0, 0), std::vector<int>(c.premultiplied, c.premultiplied + 4));
        Unpremultiply(image);
        for (int ch = 0; ch < 3; ++ch) {
            const int expected = c.straight[3] == 0 ? 0 : c.straight[ch];
            EXPECT_NEAR(image.rgba[ch], expected, c.roundTripTolerance) << "channel " << ch;
        }
        // Alpha is checked without tolerance, because neither conversion may change it.
        EXPECT_EQ(image.rgba[3], c.straight[3]);
    }
}

// A channel above its alpha can't come from premultiplying, yet it must clamp instead of wrapping
// round. Here 200 * 255 / 100 = 510 becomes 255, and 10 * 255 / 100 = 25.5 rounds up to 26.
TEST(ImageAlpha, UnpremultiplySaturatesColourAboveAlpha)
{
    Image image(1, 1);
    image.rgba = {200, 10, 0, 100};
    Unpremultiply(image);
    EXPECT_EQ(PixelOf(image, 0, 0), (std::vector<int>{255, 26, 0, 100}));
}

TEST(ImagePng, ReadTurnsTopDownFileIntoBottomUpPremultipliedImage)
{
    const auto folder = FreshTestFolder();
    // Top row opaque red, bottom row half-transparent white.
    WriteRawPng(folder / "rows.png", 2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8,
        {{255, 0, 0, 255, 255, 0, 0, 255}, {255, 255, 255, 128, 255, 255, 255, 128}});
    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng((folder / "rows.png").string(), image, error)) << error;
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // y = 1 is the upper row, so it holds the file's first row. Opaque red is the same in both
    // alpha forms.
    EXPECT_EQ(PixelOf(image, 1, 1), (std::vector<int>{255, 0, 0, 255}));
    // The file's last row lands at y = 0, and its white is scaled by alpha: 255 * 128 / 255 = 128.
    EXPECT_EQ(PixelOf(image, 0, 0), (std::vector<int>{128, 128, 128, 128}));
}

TEST(ImagePng, WriteStoresTopRowFirstWithStraightAlpha)
{
    const auto folder = FreshTestFolder();
    // Width and height differ, so swapping them would show up in the size checks or the row
    // contents.
    Image image(3, 2);
    image.rgba = {
        0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255,  // bottom row: blue
        100, 50, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255, // top row
    };
    std::string error;
    ASSERT_TRUE(WritePng((folder / "out.png").string(), image, error)) << error;
    int width = 0;
    int height = 0;
    const auto rows = ReadRawRgbaRows(folder / "out.png", width, height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    // The second row in memory comes first in the file. Its first pixel is divided by alpha: 100 *
    // 255 / 128 = 199.2 gives 199, and 50 * 255 / 128 = 99.6 gives 100. The fully transparent
    // pixel has no alpha to divide by and is stored as zeros.
    EXPECT_EQ(rows[0], (std::vector<png_byte>{199, 100, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255}));
    EXPECT_EQ(rows[1], (std::vector<png_byte>{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
}

TEST(ImagePng, RoundTripKeepsPixelsWithinRounding)
{
    const auto folder = FreshTestFolder();
    Image image(16, 9);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // x runs from 0 to 15, so alpha goes from 0 to 255 in steps of 17 and reaches both
            // extremes exactly.
            const auto alpha = static_cast<std::uint8_t>(x * 17);
            std::uint8_t* p = image.Pixel(x, y);
            // With y at most 8 the result never exceeds alpha, which keeps the pixel validly
            // premultiplied; otherwise clamping on write would lose colour. The product is
            // computed as int, up to 255 * 8 = 2040, and is narrowed only after the division.
            p[0] = static_cast<std::uint8_t>(alpha * y / 8);
            p[1] = static_cast<std::uint8_t>(alpha / 2);
            p[2] = alpha;
            p[3] = alpha;
        }
    }
    std::string error;
    ASSERT_TRUE(WritePng((folder / "trip.png").string(), image, error)) << error;
    Image back;
    ASSERT_TRUE(ReadPng((folder / "trip.png").string(), back, error)) << error;
    ASSERT_EQ(back.width, image.width);
    ASSERT_EQ(back.height, image.height);
    // Writing rounds the straight value, and reading scales that error down by alpha / 255, so one
    // unit is enough even at low alpha. ASSERT stops at the first bad byte instead of reporting up
    // to 576 of them.
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        ASSERT_NEAR(back.rgba[i], image.rgba[i], 1) << "byte " << i;
}

TEST(ImagePng, EveryColourTypeBecomesPremultipliedRgba8)
{
    struct Case {
        const char* what;
        int colourType;
        int bitDepth;
        // Bytes as they stand in the file. For 1-bit gray the pixel is the top bit, so 0x80 means
        // white; for palette images the byte is an index, here 1, the second entry.
        std::vector<png_byte> row; // one pixel
        std::vector<png_color> palette;
        std::vector<png_byte> transparency;
        // Premultiplied, bottom-up RGBA. Gray 200 with alpha 51 gives 200 * 51 / 255 = 40, the
        // 16-bit sample 0x4000 reduces to 64, and a palette entry whose tRNS alpha is 0 loses its
        // colour altogether.
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"gray 8", PNG_COLOR_TYPE_GRAY, 8, {77}, {}, {}, {77, 77, 77, 255}},
        {"gray 16", PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x00}, {}, {}, {128, 128, 128, 255}},
        {"gray 1", PNG_COLOR_TYPE_GRAY, 1, {0x80}, {}, {}, {255, 255, 255, 255}},
        {"gray alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 51}, {}, {}, {40, 40, 40, 51}},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00}, {}, {}, {255, 0, 64, 255}},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00}, {}, {}, {128, 128, 128, 128}},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {1}, {{0, 0, 0}, {10, 200, 30}}, {}, {10, 200, 30, 255}},
        {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 8, {1}, {{0, 0, 0}, {200, 100, 0}}, {255, 0}, {0, 0, 0, 0}},
    };
    const auto folder = FreshTestFolder();
    for (const Case& c : cases) {
        const auto path = folder / (std::string(c.what) + ".png");
        WriteRawPng(path, 1, 1, c.colourType, c.bitDepth, {c.row}, c.palette, c.transparency);
        Image image;
        std::string error;
        // A failed read ends the test here, since the checks below need a pixel to look at.
        ASSERT_TRUE(ReadPng(path.string(), image, error)) << c.what << ": " << error;
        EXPECT_EQ(image.width, 1) << c.what;
        EXPECT_EQ(PixelOf(image, 0, 0), c.expected) << c.what;
    }
}

TEST(ImagePng, ReadErrorsNameTheFileAndTheReason)
{
    const auto folder = FreshTestFolder();
    // The name ends in .png but the content doesn't, so the refusal has to come from looking at
    // the bytes.
    WriteTextFile(folder / "notes.png", "this is text, not a picture");
    Image good(4, 4);
    std::string error;
    ASSERT_TRUE(WritePng((folder / "good.png").string(), good, error));
    const auto size = std::filesystem::file_size(folder / "good.png");
    std::filesystem::copy_file(folder / "good.png", folder / "cut.png");
    // Half the file still includes the eight-byte PNG signature. It therefore passes as a PNG and
    // fails later, while being decoded, which is a different message from the one for notes.png.
    std::filesystem::resize_file(folder / "cut.png", size / 2);

    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {(folder / "missing.png").string(), "No such file"},
        {(folder / "notes.png").string(), "is not a PNG file"},
        {(folder / "cut.png").string(), "cannot read PNG"},
        {folder.string(), "cannot"}, // a folder is not a picture
    };
    for (const Case& c : cases) {
        Image image;
        // The string is shared by the cases, so it is emptied to keep an earlier message from
        // satisfying the checks below.
        error.clear();
        EXPECT_FALSE(ReadPng(c.path, image, error)) << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

// WritePng doesn't create missing parent folders; it returns false and passes on the system's
// reason.
TEST(ImagePng, WriteIntoMissingFolderFails)
{
    const auto folder = FreshTestFolder();
    std::string error;
    EXPECT_FALSE(WritePng((folder / "no" / "such" / "x.png").string(), Image(2, 2), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(ImageFolder, ListsPngFilesSortedWhateverTheExtensionCase)
{
    const auto folder = FreshTestFolder();
    // Created out of order so that the sorting is tested. The content is no PNG, so listing must
    // go by name alone, and d.png.bak is left out because its last extension is .bak.
    for (const char* name : {"b.png", "a.PNG", "c.png", "notes.txt", "d.png.bak"})
        WriteTextFile(folder / name, "x");
    // A folder whose name matches must not be listed, as it can't be read as a picture.
    std::filesystem::create_directory(folder / "sub.png");
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(ListPngFiles(folder.string(), files, error)) << error;
    EXPECT_EQ(files, (std::vector<std::string>{(folder / "a.PNG").string(), (folder / "b.png").string(), (folder / "c.png").string()}));
}

// Finding nothing counts as failure, so a caller that gets true has at least one file to work
// with. The two messages keep an empty folder apart from a wrong path.
TEST(ImageFolder, EmptyFolderAndMissingFolderAreErrors)
{
    const auto folder = FreshTestFolder();
    std::vector<std::string> files;
    std::string error;
    EXPECT_FALSE(ListPngFiles(folder.string(), files, error));
    EXPECT_NE(error.find("no .png files"), std::string::npos) << error;
    EXPECT_FALSE(ListPngFiles((folder / "absent").string(), files, error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST(ImageResample, ShrinkingAveragesAndEnlargingKeepsFlatAreasFlat)
{
    // A one-pixel checker of opaque white and transparent black averages to
    // half grey when halved, instead of picking one of the two.
    Image checker(8, 8);
    // Only every other pixel is written. The rest keep what the constructor gave them, and the
    // test counts on that being zero in all four channels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0)
                std::fill_n(checker.Pixel(x, y), 4, std::uint8_t{255});
    // Each target pixel covers a 2 by 2 block with two white and two empty pixels, so every
    // channel averages 255 / 2 = 127.5. The tolerance accepts rounding either way.
    const Image half = Resample(checker, 4, 4);
    for (std::uint8_t v : half.rgba)
        EXPECT_NEAR(v, 128, 1);

    Image flat(3, 2);
    for (std::size_t i = 0; i < flat.rgba.size(); i += 4) {
        flat.rgba[i] = 10;
        flat.rgba[i + 1] = 20;
        flat.rgba[i + 2] = 30;
        flat.rgba[i + 3] = 40;
    }
    // Neither 7 / 3 nor 5 / 2 is a whole factor, so the source and target grids don't line up. The
    // weights must still add up to one, at the borders too, or the flat colour would drift from
    // its exact value.
    const Image big = Resample(flat, 7, 5);
    // Checked first because the loops below read pixels by position.
    ASSERT_EQ(big.rgba.size(), 7u * 5u * 4u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(PixelOf(big, x, y), (std::vector<int>{10, 20, 30, 40}));
}
