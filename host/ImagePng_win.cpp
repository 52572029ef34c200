// PNG reading and writing through the Windows Imaging Component (WIC). The
// host reads and writes the file bytes itself, so a missing file or a full
// disk reads as it does on Linux, and WIC only turns bytes into pixels and
// back. Sample values are kept as stored: 16-bit samples are narrowed here,
// rounding to nearest as the Linux build does, not by a WIC converter.

#include "host/Image.h"
#include "host/WindowsText_win.h"

#include <windows.h>
#include <wincodec.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vyx::host {
namespace {

// COM for the length of one call. A thread that already runs COM in the
// other threading model keeps it (RPC_E_CHANGED_MODE; WIC works in both),
// and only a successful initialisation here is undone here.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// Owns one reference to a COM object.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (object_ != nullptr)
            object_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T** Out() { return &object_; }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }

private:
    T* object_ = nullptr;
};

// WIC's own codes have no system message text; these are the ones a
// damaged or unusual file gives.
std::string WicErrorText(HRESULT result)
{
    switch (result) {
    case WINCODEC_ERR_BADHEADER: return "damaged header";
    case WINCODEC_ERR_BADIMAGE: return "damaged image data";
    case WINCODEC_ERR_BADSTREAMDATA: return "damaged compressed data";
    case WINCODEC_ERR_STREAMREAD: return "the data ends early";
    case WINCODEC_ERR_FRAMEMISSING: return "no picture in the file";
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "damaged or unsupported PNG data";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT: return "unsupported pixel layout";
    case WINCODEC_ERR_COMPONENTNOTFOUND: return "the Windows Imaging Component has no PNG codec";
    case E_OUTOFMEMORY: return "out of memory";
    default: break;
    }
    return WindowsErrorText(static_cast<unsigned long>(result));
}

HRESULT CreateFactory(ComRef<IWICImagingFactory>& factory)
{
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
        reinterpret_cast<void**>(factory.Out()));
}

bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes)
{
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    BYTE chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool HasPngSignature(const std::vector<BYTE>& bytes)
{
    static const BYTE signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

// The decoder's own formats with 16-bit samples, copied as they are and
// narrowed here.
struct WideFormat {
    const GUID* format;
    int channels;
};

const WideFormat kWideFormats[] = {
    {&GUID_WICPixelFormat16bppGray, 1},
    {&GUID_WICPixelFormat48bppRGB, 3},
    {&GUID_WICPixelFormat64bppRGBA, 4},
};

int WideChannels(const WICPixelFormatGUID& format)
{
    for (const WideFormat& wide : kWideFormats)
        if (IsEqualGUID(format, *wide.format))
            return wide.channels;
    return 0;
}

// Rounds to nearest: (v + 128) / 257 equals round(v * 255 / 65535).
std::uint8_t Narrow16(std::uint16_t value)
{
    return static_cast<std::uint8_t>((value + 128u) / 257u);
}

// Straight RGBA8, top row first, from 16-bit gray, RGB or RGBA samples.
HRESULT CopyWidePixels(IWICBitmapSource* frame, int channels, UINT width, UINT height, std::vector<std::uint8_t>& rgba)
{
    const UINT stride = width * static_cast<UINT>(channels) * 2;
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height * static_cast<std::size_t>(channels));
    const HRESULT result = frame->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(samples.data()));
    if (FAILED(result))
        return result;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0, o = 0; o < rgba.size(); i += static_cast<std::size_t>(channels), o += 4) {
        const std::uint16_t* p = &samples[i];
        const bool gray = channels == 1;
        rgba[o + 0] = Narrow16(p[0]);
        rgba[o + 1] = Narrow16(gray ? p[0] : p[1]);
        rgba[o + 2] = Narrow16(gray ? p[0] : p[2]);
        rgba[o + 3] = channels == 4 ? Narrow16(p[3]) : 255;
    }
    return S_OK;
}

// Straight RGBA8, top row first, through WIC's converter, which expands
// palettes, low bit depths, gray and transparency.
HRESULT ConvertPixels(IWICImagingFactory* factory, IWICBitmapSource* frame, UINT width, UINT height,
    std::vector<std::uint8_t>& rgba)
{
    ComRef<IWICFormatConverter> converter;
    HRESULT result = factory->CreateFormatConverter(converter.Out());
    if (SUCCEEDED(result))
        result = converter->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
            WICBitmapPaletteTypeCustom);
    if (FAILED(result))
        return result;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    return converter->CopyPixels(nullptr, width * 4, width * 4 * height, rgba.data());
}

// Decodes PNG bytes into straight RGBA8 rows, top row first.
HRESULT DecodePng(const std::vector<BYTE>& bytes, UINT& width, UINT& height, std::vector<std::uint8_t>& rgba,
    std::string& reason)
{
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    HRESULT result = CreateFactory(factory);
    if (SUCCEEDED(result))
        result = factory->CreateStream(stream.Out());
    if (SUCCEEDED(result))
        result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    if (SUCCEEDED(result))
        result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out());
    if (SUCCEEDED(result))
        result = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.Out());
    if (SUCCEEDED(result))
        result = frame->GetSize(&width, &height);
    WICPixelFormatGUID format{};
    if (SUCCEEDED(result))
        result = frame->GetPixelFormat(&format);
    if (FAILED(result))
        return result;
    // CopyPixels counts bytes in 32 bits; 8 bytes a pixel is the widest read.
    if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height * 8 > UINT_MAX) {
        reason = "the picture is empty or too large";
        return E_FAIL;
    }
    const int channels = WideChannels(format);
    return channels > 0 ? CopyWidePixels(frame.Get(), channels, width, height, rgba)
                        : ConvertPixels(factory.Get(), frame.Get(), width, height, rgba);
}

// Encodes straight BGRA8 rows, top row first, as an RGBA8 PNG in memory.
HRESULT EncodePng(const std::vector<std::uint8_t>& bgra, UINT width, UINT height, std::vector<BYTE>& bytes,
    std::string& reason)
{
    ComRef<IWICImagingFactory> factory;
    ComRef<IStream> memory;
    ComRef<IWICBitmapEncoder> encoder;
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> options;
    HRESULT result = CreateFactory(factory);
    if (SUCCEEDED(result))
        result = CreateStreamOnHGlobal(nullptr, TRUE, memory.Out());
    if (SUCCEEDED(result))
        result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
    if (SUCCEEDED(result))
        result = encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(result))
        result = encoder->CreateNewFrame(frame.Out(), options.Out());
    if (SUCCEEDED(result))
        result = frame->Initialize(options.Get());
    if (SUCCEEDED(result))
        result = frame->SetSize(width, height);
    // Every version of the PNG encoder takes BGRA; it may answer with
    // another format it would rather have, which would change the pixels.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
        reason = "the PNG encoder does not take 8-bit RGBA";
        return E_FAIL;
    }
    if (SUCCEEDED(result))
        result = frame->WritePixels(height, width * 4, static_cast<UINT>(bgra.size()), const_cast<BYTE*>(bgra.data()));
    if (SUCCEEDED(result))
        result = frame->Commit();
    if (SUCCEEDED(result))
        result = encoder->Commit();

    STATSTG status{};
    if (SUCCEEDED(result))
        result = memory->Stat(&status, STATFLAG_NONAME);
    const LARGE_INTEGER start{};
    if (SUCCEEDED(result))
        result = memory->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(result))
        return result;
    bytes.resize(static_cast<std::size_t>(status.cbSize.QuadPart));
    ULONG read = 0;
    result = memory->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    if (SUCCEEDED(result) && read != bytes.size())
        result = E_FAIL;
    return result;
}

std::string SystemError()
{
    return std::strerror(errno);
}

bool IsFolder(const std::wstring& path)
{
    std::error_code code;
    return std::filesystem::is_directory(std::filesystem::path(path), code);
}

} // namespace

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    std::wstring file;
    if (!Utf8ToWide(path, file)) {
        error = "cannot open '" + path + "': the path is not valid UTF-8";
        return false;
    }
    if (IsFolder(file)) {
        error = "cannot read '" + path + "': it is a folder";
        return false;
    }
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(file, bytes)) {
        error = "cannot open '" + path + "': " + SystemError();
        return false;
    }
    if (!HasPngSignature(bytes)) {
        error = "'" + path + "' is not a PNG file";
        return false;
    }
    if (bytes.size() > ULONG_MAX) {
        error = "cannot read PNG '" + path + "': the file is too large";
        return false;
    }

    ComScope com;
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint8_t> rgba;
    std::string reason;
    const HRESULT result = com.Usable() ? DecodePng(bytes, width, height, rgba, reason) : com.Result();
    if (FAILED(result)) {
        error = "cannot read PNG '" + path + "': " + (reason.empty() ? WicErrorText(result) : reason);
        return false;
    }

    Image decoded(static_cast<int>(width), static_cast<int>(height));
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (UINT y = 0; y < height; ++y)
        std::memcpy(decoded.rgba.data() + (height - 1 - y) * stride, rgba.data() + y * stride, stride);
    Premultiply(decoded);
    image = std::move(decoded);
    return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error)
{
    if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "cannot write '" + path + "': the image is empty or malformed";
        return false;
    }
    std::wstring file;
    if (!Utf8ToWide(path, file)) {
        error = "cannot write '" + path + "': the path is not valid UTF-8";
        return false;
    }
    Image straight = image;
    Unpremultiply(straight);
    // Top row first, red and blue swapped for the encoder's BGRA.
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> bgra(straight.rgba.size());
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* from = straight.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * stride;
        std::uint8_t* to = bgra.data() + static_cast<std::size_t>(y) * stride;
        for (std::size_t x = 0; x < stride; x += 4) {
            to[x + 0] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x + 0];
            to[x + 3] = from[x + 3];
        }
    }

    std::vector<BYTE> bytes;
    std::string reason;
    {
        ComScope com;
        const HRESULT result = com.Usable()
            ? EncodePng(bgra, static_cast<UINT>(image.width), static_cast<UINT>(image.height), bytes, reason)
            : com.Result();
        if (FAILED(result)) {
            error = "cannot write '" + path + "': " + (reason.empty() ? WicErrorText(result) : reason);
            return false;
        }
    }

    std::FILE* out = _wfopen(file.c_str(), L"wb");
    if (out == nullptr) {
        error = "cannot write '" + path + "': " + SystemError();
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A full disk shows up only when the buffered tail is flushed.
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) {
        error = "cannot write '" + path + "': " + SystemError();
        return false;
    }
    return true;
}

} // namespace vyx::host
