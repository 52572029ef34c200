// A stand-in for ffmpeg and ffprobe, so the Windows build can run
// vyx-render's clips through real child processes and pipes under Wine,
// where no ffmpeg exists. It plays ffprobe when its own name is ffprobe and
// ffmpeg otherwise, and understands only the argument lists vyx-render
// sends. Its clips are a format of its own: one text line
// "FAKECLIP WIDTH HEIGHT FPS FRAMES" and then the raw RGBA frames.
//
// It is strict where a fault of vyx-render would hide: a file name without
// the "file:" prefix, a pixel format other than RGBA, a size that does not
// match the clip or a stream that ends inside a frame is an error.
// FAKE_FFMPEG_FAIL_AFTER=N makes the encoder give up after N frames, with
// the partial clip left on disk as a broken-down ffmpeg leaves it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

namespace {

const char* const kMagic = "FAKECLIP";
const std::string kFilePrefix = "file:";

struct Clip {
    int width = 0;
    int height = 0;
    std::string fps;
    int frames = 0;
    long headerBytes = 0;

    std::size_t FrameBytes() const { return static_cast<std::size_t>(width) * height * 4; }
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

#ifdef _WIN32
std::string WideToUtf8(const wchar_t* wide)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

// ffmpeg on Windows takes its arguments as UTF-16 and works in UTF-8, so
// a file name reaches it whole whatever the ANSI code page is.
std::vector<std::string> Arguments(int, char**)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(WideToUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::FILE* OpenFile(const std::string& utf8, const wchar_t* mode)
{
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
    if (count <= 0)
        return nullptr;
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], count);
    return _wfopen(wide.c_str(), mode);
}

// Frames are bytes: text mode would end the input at the first 0x1A and
// turn every 0x0A into two bytes on the way out. ffprobe's lines stay in
// text mode and end in "\r\n", as a Windows program's do.
void BinaryPipes()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}
#else
std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::FILE* OpenFile(const std::string& utf8, const wchar_t* mode)
{
    return std::fopen(utf8.c_str(), mode[0] == L'r' ? "rb" : "wb");
}

void BinaryPipes() {}
#endif

bool PlaysFfprobe(std::string name)
{
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name == "ffprobe" || name == "ffprobe.exe";
}

// The value after the first `option`, or "" when it is not there.
std::string OptionValue(const std::vector<std::string>& arguments, const std::string& option)
{
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == option)
            return arguments[i + 1];
    return "";
}

bool StripFilePrefix(const std::string& name, std::string& path)
{
    if (name.compare(0, kFilePrefix.size(), kFilePrefix) != 0)
        return false;
    path = name.substr(kFilePrefix.size());
    return !path.empty();
}

bool ParseSize(const std::string& text, int& width, int& height)
{
    char extra = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0;
}

bool IsRate(const std::string& text)
{
    char* end = nullptr;
    const double rate = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && rate > 0;
}

// The header of a fake clip, and whether the file holds all its frames.
bool ReadClip(std::FILE* file, Clip& clip)
{
    char line[128] = {};
    if (!std::fgets(line, sizeof line, file) || std::strchr(line, '\n') == nullptr)
        return false;
    char magic[16] = {};
    char fps[32] = {};
    if (std::sscanf(line, "%15s %d %d %31s %d", magic, &clip.width, &clip.height, fps, &clip.frames) != 5
        || std::strcmp(magic, kMagic) != 0 || clip.width <= 0 || clip.height <= 0 || clip.frames < 0 || !IsRate(fps))
        return false;
    clip.fps = fps;
    clip.headerBytes = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long expected = clip.headerBytes + static_cast<long>(clip.FrameBytes()) * clip.frames;
    const bool whole = std::ftell(file) == expected;
    std::fseek(file, clip.headerBytes, SEEK_SET);
    return whole;
}

// The frame count is padded to a fixed width, so the header can be written
// before the frames and its count filled in once they are all there.
void WriteHeader(std::FILE* file, const Clip& clip)
{
    std::fprintf(file, "%s %d %d %s %10d\n", kMagic, clip.width, clip.height, clip.fps.c_str(), clip.frames);
}

// Reads the clip named `name` ("file:PATH"), complaining in ffprobe's words.
bool OpenClip(const std::string& name, std::FILE*& file, Clip& clip, std::string& error)
{
    std::string path;
    if (!StripFilePrefix(name, path)) {
        error = name + ": not given as a file: name";
        return false;
    }
    file = OpenFile(path, L"rb");
    if (file == nullptr) {
        error = name + ": No such file or directory";
        return false;
    }
    if (!ReadClip(file, clip)) {
        std::fclose(file);
        error = name + ": Invalid data found when processing input";
        return false;
    }
    return true;
}

int Probe(const std::vector<std::string>& arguments)
{
    std::FILE* file = nullptr;
    Clip clip;
    std::string error;
    if (!OpenClip(arguments.back(), file, clip, error))
        return Fail(error);
    std::fclose(file);
    std::printf("codec_name=fakeclip\nwidth=%d\nheight=%d\nr_frame_rate=%s\navg_frame_rate=%s\nnb_read_packets=%d\n",
        clip.width, clip.height, clip.fps.c_str(), clip.fps.c_str(), clip.frames);
    return 0;
}

int Encode(const std::vector<std::string>& arguments)
{
    Clip clip;
    clip.fps = OptionValue(arguments, "-r");
    if (OptionValue(arguments, "-pix_fmt") != "rgba" || !ParseSize(OptionValue(arguments, "-s"), clip.width, clip.height)
        || !IsRate(clip.fps))
        return Fail("fake encoder: the input must be -pix_fmt rgba with -s WxH and -r RATE");
    std::string path;
    if (!StripFilePrefix(arguments.back(), path))
        return Fail(arguments.back() + ": not given as a file: name");
    const char* failAfter = std::getenv("FAKE_FFMPEG_FAIL_AFTER");
    const int framesBeforeFailing = failAfter != nullptr ? std::atoi(failAfter) : -1;

    std::FILE* file = OpenFile(path, L"wb");
    if (file == nullptr)
        return Fail(arguments.back() + ": cannot be created");
    BinaryPipes();
    WriteHeader(file, clip);
    std::vector<char> frame(clip.FrameBytes());
    for (;;) {
        if (clip.frames == framesBeforeFailing) {
            std::fclose(file);
            return Fail("fake encoder failed");
        }
        const std::size_t got = std::fread(frame.data(), 1, frame.size(), stdin);
        if (got == 0)
            break;
        if (got != frame.size()) {
            std::fclose(file);
            return Fail("fake encoder: the input ended inside a frame");
        }
        std::fwrite(frame.data(), 1, frame.size(), file);
        ++clip.frames;
    }
    std::rewind(file);
    WriteHeader(file, clip);
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written)
        return Fail(arguments.back() + ": cannot be written");
    return 0;
}

int Decode(const std::vector<std::string>& arguments)
{
    std::FILE* file = nullptr;
    Clip clip;
    std::string error;
    if (!OpenClip(OptionValue(arguments, "-i"), file, clip, error))
        return Fail(error);
    int width = 0;
    int height = 0;
    if (OptionValue(arguments, "-pix_fmt") != "rgba" || !ParseSize(OptionValue(arguments, "-s"), width, height)
        || width != clip.width || height != clip.height) {
        std::fclose(file);
        return Fail("fake decoder: the output must be -pix_fmt rgba at the clip's own -s");
    }
    BinaryPipes();
    std::vector<char> frame(clip.FrameBytes());
    for (int i = 0; i < clip.frames; ++i) {
        // A reader that stops early closes the pipe; that ends us quietly.
        if (std::fread(frame.data(), 1, frame.size(), file) != frame.size()
            || std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size())
            break;
    }
    std::fclose(file);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = Arguments(argc, argv);
    if (arguments.size() < 2)
        return Fail("fake ffmpeg: no arguments");
    if (PlaysFfprobe(arguments.front()))
        return Probe(arguments);
    if (OptionValue(arguments, "-i") == "pipe:0")
        return Encode(arguments);
    if (arguments.back() == "pipe:1")
        return Decode(arguments);
    return Fail("fake ffmpeg: neither an encoder reading pipe:0 nor a decoder writing pipe:1");
}
