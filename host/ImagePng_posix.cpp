// PNG reading and writing through libpng's classic interface, which leaves
// sample values alone (the simplified interface would apply gamma when
// narrowing 16-bit files).

#include "host/Image.h"

#include "host/Paths.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vyx::host {
namespace {

// Everything the libpng callbacks and the setjmp-protected functions touch.
// It lives in the caller's frame, so nothing it owns is skipped by longjmp.
struct PngJob {
    // Opened and closed by ReadPng and WritePng; libpng only uses it in between.
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image* image = nullptr;
    std::vector<png_bytep>* rows = nullptr;
    // Stays empty unless an error supplies text, which lets the callers tell a reported failure
    // from one without a message.
    char message[256] = {};
};

// libpng requires an error handler not to return. The text is copied into the job first, cut to
// fit, and the jump then lands in the setjmp of DecodePng or EncodePng, which returns false.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

// Empty on purpose: without a handler libpng prints its warnings to stderr.
void OnPngWarning(png_structp, png_const_charp)
{
}

// Maps libpng's top-first rows onto bottom-first memory: with height 3, rows[0] points at memory
// row 2 and rows[2] at row 0. The pointers refer into image.rgba, so that buffer must not be
// resized while they are in use.
void PointRowsTopDown(Image& image, std::vector<png_bytep>& rows)
{
    rows.resize(static_cast<std::size_t>(image.height));
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] = image.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * stride;
}

// Asks libpng for 8-bit RGBA whatever the file holds.
void RequestRgba8(png_structp png, png_infop info)
{
    // Both values describe the file as stored, and each choice below is made from them, not from
    // the result of an earlier conversion.
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Transparency held in a tRNS chunk becomes a real alpha channel here, so the opaque filler
    // further down must be left out for such files.
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    // Scales to 8 bits with rounding, where png_set_strip_16 would merely drop the low byte.
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow all the requests above: it makes the row size that DecodePng checks describe the
    // converted pixels.
    png_read_update_info(png, info);
}

bool DecodePng(PngJob& job)
{
    // Any libpng error below returns here a second time. No local in this function has a
    // destructor to skip; the pixel buffer and row list belong to ReadPng.
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_init_io(job.png, job.file);
    // ReadPng has already consumed the 8 signature bytes, so libpng must not look for them again.
    png_set_sig_bytes(job.png, 8);
    png_read_info(job.png, job.info);
    RequestRgba8(job.png, job.info);
    const png_uint_32 width = png_get_image_width(job.png, job.info);
    const png_uint_32 height = png_get_image_height(job.png, job.info);
    // libpng writes this many bytes through each row pointer, so a row of any other size would not
    // fit the 4-byte pixels allocated below.
    if (png_get_rowbytes(job.png, job.info) != static_cast<std::size_t>(width) * 4) {
        std::snprintf(job.message, sizeof job.message, "unsupported pixel layout");
        return false;
    }
    job.image->width = static_cast<int>(width);
    job.image->height = static_cast<int>(height);
    job.image->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    PointRowsTopDown(*job.image, *job.rows);
    png_read_image(job.png, job.rows->data());
    // Reads on to the end of the file's chunks, so damage after the pixel data also counts as a
    // failure.
    png_read_end(job.png, nullptr);
    return true;
}

// Expects job.rows to point at straight-alpha rows in top-first order, as WritePng prepares them.
// Errors come back through setjmp just as in DecodePng.
bool EncodePng(PngJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_init_io(job.png, job.file);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(job.image->width),
        static_cast<png_uint_32>(job.image->height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Renders write many frames; level 4 is far faster than the default
    // for files only a few percent larger.
    png_set_compression_level(job.png, 4);
    png_write_info(job.png, job.info);
    png_write_image(job.png, job.rows->data());
    png_write_end(job.png, nullptr);
    return true;
}

// Reads errno, so call it straight after the failing call, before another can overwrite it.
std::string SystemError()
{
    return std::strerror(errno);
}

} // namespace

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    std::error_code code;
    // On Linux fopen can open a folder for reading and only the read fails, which would otherwise
    // be reported as "not a PNG file".
    if (std::filesystem::is_directory(PathFromUtf8(path), code)) {
        error = "cannot read '" + path + "': it is a folder";
        return false;
    }
    PngJob job;
    job.file = std::fopen(path.c_str(), "rb");
    if (job.file == nullptr) {
        error = "cannot open '" + path + "': " + SystemError();
        return false;
    }
    png_byte signature[8] = {};
    const std::size_t got = std::fread(signature, 1, sizeof signature, job.file);
    if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        std::fclose(job.file);
        error = "'" + path + "' is not a PNG file";
        return false;
    }
    // Passing the job as the error pointer is what lets OnPngError find its message buffer. A null
    // result, here or for info, skips decoding and ends in the "out of memory" text.
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    job.info = job.png != nullptr ? png_create_info_struct(job.png) : nullptr;
    Image decoded;
    std::vector<png_bytep> rows;
    job.image = &decoded;
    job.rows = &rows;
    const bool ok = job.info != nullptr && DecodePng(job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::fclose(job.file);
    if (!ok) {
        error = "cannot read PNG '" + path + "': " + (job.message[0] ? job.message : "out of memory");
        return false;
    }
    Premultiply(decoded);
    // Assigned only after full success, so a failed read leaves the caller's picture untouched.
    image = std::move(decoded);
    return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    // The byte count is checked because the row pointers are computed from width and height alone;
    // a short buffer would be read past its end.
    if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "cannot write '" + path + "': the image is empty or malformed";
        return false;
    }
    // Works on a copy, since the caller's image is const and must stay premultiplied.
    Image straight = image;
    Unpremultiply(straight);
    std::vector<png_bytep> rows;
    PointRowsTopDown(straight, rows);

    PngJob job;
    job.image = &straight;
    job.rows = &rows;
    // Opening truncates an existing file, so the checks and the conversion come first.
    job.file = std::fopen(path.c_str(), "wb");
    if (job.file == nullptr) {
        error = "cannot write '" + path + "': " + SystemError();
        return false;
    }
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    job.info = job.png != nullptr ? png_create_info_struct(job.png) : nullptr;
    bool ok = job.info != nullptr && EncodePng(job);
    // Destroyed before the file is closed, since the write structure still refers to it.
    png_destroy_write_struct(&job.png, &job.info);
    // A full disk shows up only when the buffered tail is flushed.
    ok = (std::fclose(job.file) == 0) && ok;
    if (!ok) {
        error = "cannot write '" + path + "': " + (job.message[0] ? job.message : SystemError());
        return false;
    }
    return true;
}

} // namespace vyx::host
