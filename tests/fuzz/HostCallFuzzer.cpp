// libFuzzer target for the host interface: the input bytes are a session of
// host calls made in-process through the plugin's dispatch (the function
// the exported plugMain forwards to), in one headless context made once.
// Every call gets the strict host check (GL state as handed over, no GL
// error pending) and a check that its answer is a defined one; every
// successful frame is read back as float and must hold valid premultiplied
// colour. At the end of each input the session is torn down, so inputs do
// not leak into each other and LeakSanitizer can judge.
//
// The bytes are read in order; running out reads zeros and ends the
// session. One byte picks an operation (its value modulo the number of
// operations, see Op), the operation then reads its operands. Selector
// bytes put the realistic choices at low values (a live instance, a sane
// viewport, the next frame's time, a true input record) and the hostile
// ones at the top of the range, so both are cheap to reach.
// tests/fuzz/make_corpus.py writes the seed sessions in this format.

#include "tests/fuzz/CallChecks.h"
#include "tests/fuzz/FuzzHost.h"

#include "sdk/PluginMain.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vyx::fuzz {
namespace {

// Bounds that keep one input fast on the CPU rasteriser.
constexpr int kMaxLive = 3;
constexpr int kMaxInstantiations = 4;
constexpr int kMaxFrames = 12;
constexpr int kMaxOperations = 200;

FuzzHost host;
FFUInt32 parameterCount = 0;
// VYX_FUZZ_TRACE=1 prints every call, for reading a reproducer.
bool trace = false;

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    FFUInt32 Word()
    {
        FFUInt32 word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<FFUInt32>(Byte()) << (8 * i);
        return word;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

float FromBits(FFUInt32 bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

FFUInt32 ToBits(float value)
{
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

FFMixed Mixed(FFUInt32 low, FFUInt32 high = 0)
{
    FFMixed mixed;
    mixed.PointerValue = reinterpret_cast<void*>(static_cast<std::uintptr_t>(high) << 32 | low);
    return mixed;
}

FFMixed PointerTo(const void* pointer)
{
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

// ---- Operand values ------------------------------------------------------

// Mostly a plausible slider value, then whole numbers (option indices in and
// beyond their labels), then the values a careless host sends.
float ParameterValue(ByteReader& in)
{
    const std::uint8_t b = in.Byte();
    if (b < 0x80)
        return static_cast<float>(b) / 100.0f;
    if (b < 0xC0)
        return static_cast<float>(b % 16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {nan, -nan, FromBits(0x7F800001u), FromBits(FF_FAIL), inf, -inf, -0.0f, -1.0f,
                             -1e30f, 1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 1.0000001f,
                             0.99f, 2.0f, 5.0f, 5.0001f, 11.5f, 12.0f, 1e9f, -0.5f, 0.4999999f};
    constexpr size_t kCount = sizeof special / sizeof special[0];
    const size_t pick = b - 0xC0u;
    return pick < kCount ? special[pick] : FromBits(in.Word());
}

// Mostly in range or just past it, then the indices that break casts.
FFUInt32 IndexValue(ByteReader& in, FFUInt32 count)
{
    const std::uint8_t b = in.Byte();
    if (b < 0xE0)
        return b % (count + 3);
    const FFUInt32 special[] = {count, count + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x10000u};
    constexpr size_t kCount = sizeof special / sizeof special[0];
    const size_t pick = b - 0xE0u;
    return pick < kCount ? special[pick] : in.Word();
}

// The next host time: mostly the next frame at 30 fps, then standing still,
// going backwards, leaping forward, and values no clock gives.
double NextTime(ByteReader& in, double now)
{
    const std::uint8_t b = in.Byte();
    if (b < 0xA0)
        return now + (1 + b % 3) / 30.0;
    if (b < 0xB0)
        return now;
    if (b < 0xC0) {
        const double back[] = {1.0 / 30.0, 0.5, 10.0, 1e6};
        return now - back[b % 4];
    }
    if (b < 0xD0) {
        const double leap[] = {5.0, 3600.0, 1e7, 1e12};
        return now + leap[b % 4];
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0, -0.0, nan, inf, -inf, std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max(), 1e300, -1e300,
                              std::numeric_limits<double>::denorm_min(), 9007199254740993.0, 1e-9};
    constexpr size_t kCount = sizeof special / sizeof special[0];
    const size_t pick = b - 0xD0u;
    if (pick < kCount)
        return special[pick];
    const std::uint64_t bits = static_cast<std::uint64_t>(in.Word()) | static_cast<std::uint64_t>(in.Word()) << 32;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float BeatValue(ByteReader& in, float usual)
{
    const std::uint8_t b = in.Byte();
    if (b < 0x80)
        return usual;
    if (b < 0xC0)
        return static_cast<float>(b - 0x80) / 16.0f; // 0 to 4: phases in and past a bar
    const float special[] = {0.0f, -120.0f, 1e6f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             1e-30f, -0.5f, 1e9f, 60.0f, 174.0f, 999.0f};
    constexpr size_t kCount = sizeof special / sizeof special[0];
    const size_t pick = b - 0xC0u;
    return pick < kCount ? special[pick] : FromBits(in.Word());
}

struct Dimensions {
    FFUInt32 width;
    FFUInt32 height;
};

// Output sizes a host renders at, all small: the analysis field is 480
// texels wide whatever the output, so its cost grows with the aspect, and
// wide outputs are the cheap ones.
const Dimensions kSaneSizes[] = {{64, 36}, {48, 27}, {64, 16}, {32, 18}, {64, 48}, {40, 30},
                                 {16, 16}, {64, 64}, {8, 8},   {64, 8},  {24, 24}, {33, 17}};
constexpr size_t kSaneCount = sizeof kSaneSizes / sizeof kSaneSizes[0];

// Zero, one-pixel and very large viewports. The large ones are beyond any
// texture the driver can make, or wide (which keeps the field small).
const Dimensions kHostileSizes[] = {{0, 0},         {0, 36},          {64, 0},      {1, 1},
                                    {1, 100000},    {100000, 1},      {0xFFFFFFFFu, 0xFFFFFFFFu},
                                    {0x80000000u, 0x80000000u},       {16385, 16385}, {16384, 1},
                                    {1, 16384},     {65536, 65536},   {2, 100},     {0x7FFFFFFFu, 1},
                                    {1, 0x7FFFFFFFu}, {40000, 40000}};
constexpr size_t kHostileCount = sizeof kHostileSizes / sizeof kHostileSizes[0];

// A viewport taller than four times its width but within the texture limit
// makes a field of millions of texels: valid, but seconds per frame on the
// CPU rasteriser. It is made squarer; the sizes beyond the limit stay.
Dimensions Affordable(Dimensions size)
{
    const double w = std::max(1, static_cast<int>(size.width));
    const double h = std::max(1, static_cast<int>(size.height));
    const double fieldHeight = 480.0 * h / w;
    if (fieldHeight > 2048.0 && fieldHeight <= 20000.0)
        size.height = static_cast<FFUInt32>(w * 4);
    return size;
}

FFGLViewportStruct ViewportValue(ByteReader& in)
{
    const std::uint8_t b = in.Byte();
    if (b < 0xC0) {
        const Dimensions size = kSaneSizes[b % kSaneCount];
        return {0, 0, size.width, size.height};
    }
    const size_t pick = b - 0xC0u;
    if (pick < kHostileCount)
        return {0, 0, kHostileSizes[pick].width, kHostileSizes[pick].height};
    if (pick < kHostileCount + 8) { // a sane size at an offset
        const Dimensions size = kSaneSizes[pick % kSaneCount];
        const FFUInt32 x = in.Word();
        return {x, in.Word(), size.width, size.height};
    }
    const FFUInt32 width = in.Word();
    const Dimensions size = Affordable({width, in.Word()});
    return {0, 0, size.width, size.height};
}

// A size field of an input record: mostly the true one.
FFUInt32 RecordSize(ByteReader& in, FFUInt32 truth)
{
    const std::uint8_t b = in.Byte();
    const FFUInt32 choices[] = {truth, 0, 1, truth * 2, truth + 1, 0x80000000u, 0xFFFFFFFFu, 16385, 100000, 16384};
    constexpr size_t kCount = sizeof choices / sizeof choices[0];
    return b < kCount ? choices[b] : truth;
}

// ---- One call's input ----------------------------------------------------

// The input of one call and everything it points to. Each block is its own
// allocation of exactly the size a host would hand over, freed right after
// the call: a plugin that reads past a struct or array, or keeps a host
// pointer and uses it later, is caught by ASan.
class Argument {
public:
    template <typename T>
    T* Make(size_t count = 1)
    {
        blocks_.emplace_back(new char[sizeof(T) * count]);
        T* first = reinterpret_cast<T*>(blocks_.back().get());
        for (size_t i = 0; i < count; ++i)
            new (first + i) T{};
        return first;
    }
    char* Text(ByteReader& in)
    {
        const size_t length = in.Byte() % 24;
        char* text = Make<char>(length + 1);
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>(in.Byte() | 1); // never an early terminator
        text[length] = '\0';
        return text;
    }

    FFMixed value = Mixed(0);
    std::function<void(FFMixed)> after; // checks of what the plugin wrote back

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
};

// The frame record: the usual input, input records that lie about their
// sizes, names that are not textures, missing arrays, or no record at all.
void BuildFrame(ByteReader& in, Argument& arg, GLuint hostFramebuffer)
{
    const std::uint8_t b = in.Byte();
    auto* frame = arg.Make<ProcessOpenGLStruct>();
    frame->HostFBO = hostFramebuffer;
    arg.value = PointerTo(frame);
    const std::vector<FFGLTextureStruct>& pictures = host.Pictures();
    FFGLTextureStruct* record = arg.Make<FFGLTextureStruct>();
    *record = pictures[b % pictures.size()];
    if (b < 0xA0) {
        // the record as it is
    } else if (b < 0xC0) {
        record->Width = RecordSize(in, record->Width);
        record->Height = RecordSize(in, record->Height);
        record->HardwareWidth = RecordSize(in, record->HardwareWidth);
        record->HardwareHeight = RecordSize(in, record->HardwareHeight);
    } else if (b < 0xD0) {
        const GLuint names[] = {0, 987654u, 0x7FFFFFFFu, 0xFFFFFFFFu, host.EmptyTexture()};
        record->Handle = names[b % 5];
    } else if (b < 0xF0) {
        switch (b % 6) {
        case 0: frame->numInputTextures = 0; return;
        case 1: frame->numInputTextures = 1; return; // and no array
        case 2: frame->numInputTextures = 0; frame->inputTextures = arg.Make<FFGLTextureStruct*>(0); return;
        case 3: frame->numInputTextures = 1; frame->inputTextures = arg.Make<FFGLTextureStruct*>(1); return; // a null record
        case 4: frame->numInputTextures = 2; break; // a second input an effect does not take
        default: frame->numInputTextures = 3; break;
        }
        frame->inputTextures = arg.Make<FFGLTextureStruct*>(frame->numInputTextures);
        for (FFUInt32 i = 0; i < frame->numInputTextures; ++i)
            frame->inputTextures[i] = (b & 0x10) || i == 0 ? record : nullptr;
        return;
    } else {
        arg.value = PointerTo(nullptr);
        return;
    }
    frame->numInputTextures = 1;
    frame->inputTextures = arg.Make<FFGLTextureStruct*>(1);
    frame->inputTextures[0] = record;
}

// An input of the kind `kind` reads: null or a valid struct for the codes
// that take a pointer, any bits in the low half (and, where the plugin must
// read only the low half, in the high half too) for the others.
void BuildInput(ByteReader& in, InputKind kind, Argument& arg)
{
    const std::uint8_t mode = in.Byte();
    const bool null = mode < 0x10;
    const FFUInt32 high = (mode & 1) ? in.Word() : 0; // the undefined upper half of a 32-bit input
    switch (kind) {
    case InputKind::Unused:
        arg.value = Mixed(in.Word(), high);
        return;
    case InputKind::Index:
        arg.value = Mixed(IndexValue(in, parameterCount), high);
        return;
    case InputKind::Capability: {
        const FFUInt32 caps[] = {FF_CAP_SET_TIME, FF_CAP_MINIMUM_INPUT_FRAMES, FF_CAP_MAXIMUM_INPUT_FRAMES,
                                 FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0, 1, 2, 3, 4, 15};
        const std::uint8_t b = in.Byte();
        arg.value = Mixed(b < 10 ? caps[b] : b < 0x80 ? b : in.Word(), high);
        return;
    }
    case InputKind::Number:
        arg.value = Mixed(in.Word(), high);
        return;
    case InputKind::Reserved:
        arg.value = (mode & 0x80) ? Mixed(in.Word()) : PointerTo(nullptr);
        return;
    case InputKind::Process:
        BuildFrame(in, arg, host.Framebuffer());
        return;
    default:
        break;
    }
    if (null) {
        arg.value = PointerTo(nullptr);
        return;
    }
    switch (kind) {
    case InputKind::SetParameter: {
        auto* s = arg.Make<SetParameterStruct>();
        s->ParameterNumber = IndexValue(in, parameterCount);
        s->NewParameterValue = Mixed(ToBits(ParameterValue(in)), high);
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::Viewport: {
        auto* s = arg.Make<FFGLViewportStruct>();
        *s = ViewportValue(in);
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::Time: {
        auto* s = arg.Make<double>();
        *s = NextTime(in, 0.0);
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::ElementQuery: {
        auto* s = arg.Make<GetParameterElementNameStruct>(); // the layout of all four
        s->ParameterNumber = IndexValue(in, parameterCount);
        s->ElementNumber = IndexValue(in, 12);
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::SetElement: {
        auto* s = arg.Make<SetParameterElementValueStruct>();
        s->ParameterNumber = IndexValue(in, parameterCount);
        s->ElementNumber = IndexValue(in, 12);
        s->NewParameterValue = Mixed(ToBits(ParameterValue(in)), high);
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::Beat: {
        auto* s = arg.Make<SetBeatinfoStruct>();
        s->bpm = BeatValue(in, 120.0f);
        s->barPhase = BeatValue(in, 0.25f);
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::HostInfo: {
        auto* s = arg.Make<SetHostinfoStruct>();
        s->name = (mode & 2) ? arg.Text(in) : nullptr;
        s->version = (mode & 4) ? arg.Text(in) : nullptr;
        arg.value = PointerTo(s);
        return;
    }
    case InputKind::Range: {
        auto* s = arg.Make<GetRangeStruct>();
        s->parameterNumber = IndexValue(in, parameterCount);
        s->range = {FromBits(in.Word()), 0.0f};
        arg.value = PointerTo(s);
        arg.after = [s](FFMixed result) {
            if (Low(result) == FF_SUCCESS && !(s->range.min <= s->range.max))
                Violation("code 41: a range whose minimum is above its maximum (or not a number)");
        };
        return;
    }
    case InputKind::Thumbnail: {
        auto* s = arg.Make<GetThumbnailStruct>();
        s->width = in.Byte() % 17;
        s->height = in.Byte() % 17;
        if (mode & 2)
            s->rgbaPixelBuffer = arg.Make<std::uint8_t>(static_cast<size_t>(s->width) * s->height * 4);
        arg.value = PointerTo(s);
        arg.after = [s](FFMixed result) {
            if (Low(result) == FF_FAIL && (s->width != 0 || s->height != 0))
                Violation("code 42: no thumbnail, but a size other than 0 x 0");
        };
        return;
    }
    case InputKind::Events: {
        auto* s = arg.Make<GetParamEventsStruct>();
        const FFUInt32 capacity = in.Byte() % 5;
        s->numEvents = (mode & 2) ? capacity : in.Word();
        if (mode & 2)
            s->events = arg.Make<ParamEventStruct>(capacity);
        arg.value = PointerTo(s);
        arg.after = [s, capacity](FFMixed result) {
            if (Low(result) != FF_SUCCESS || !s->events)
                return;
            if (s->numEvents > capacity) {
                Violation("code 46: more events reported than the host's buffer holds");
                return;
            }
            // One record per parameter of the list, with the flags the
            // plugin raises (visibility only).
            for (FFUInt32 i = 0; i < s->numEvents; ++i) {
                if (s->events[i].ParameterNumber >= parameterCount)
                    Violation("code 46: an event for a parameter that does not exist");
                if (s->events[i].eventFlags != 0x01)
                    Violation("code 46: an event without the visibility flag, or with others");
                for (FFUInt32 k = 0; k < i; ++k)
                    if (s->events[k].ParameterNumber == s->events[i].ParameterNumber)
                        Violation("code 46: one parameter reported twice in one fetch");
            }
        };
        return;
    }
    case InputKind::String: {
        auto* s = arg.Make<GetStringStruct>();
        s->parameterNumber = IndexValue(in, parameterCount);
        const FFUInt32 sizes[] = {0, 1, 2, 5, 16, 64};
        s->stringBuffer.maxToWrite = (mode & 2) ? sizes[in.Byte() % 6] : in.Word();
        if (mode & 2)
            s->stringBuffer.address = arg.Make<char>(s->stringBuffer.maxToWrite); // exactly that: no terminator is written
        arg.value = PointerTo(s);
        return;
    }
    default:
        arg.value = PointerTo(nullptr);
        return;
    }
}

// ---- The session -----------------------------------------------------------

class Session {
public:
    Session(const std::uint8_t* data, size_t size) : in_(data, size) {}

    void Run()
    {
        using Step = void (Session::*)();
        // The order is the byte format: tests/fuzz/make_corpus.py uses it.
        static const Step kSteps[] = {
            &Session::Initialise,   &Session::Deinitialise, &Session::Instantiate, &Session::Deinstantiate,
            &Session::Frames,       &Session::SetParameter, &Session::ReadParameter, &Session::SetTime,
            &Session::SetBeat,      &Session::Resize,       &Session::HostResize,  &Session::Connection,
            &Session::AnyCode,
        };
        constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];
        for (int n = 0; n < kMaxOperations && !in_.Done(); ++n)
            (this->*kSteps[in_.Byte() % kStepCount])();
    }

    // What a host does before it unloads: every live instance de-instantiated,
    // then de-initialise.
    void Finish()
    {
        while (!live_.empty()) {
            const FFInstanceID id = live_.back();
            Call(FF_DEINSTANTIATE_GL, Mixed(0), id, "de-instantiate at the end");
        }
        Call(FF_DEINITIALISE, Mixed(0), nullptr, "de-initialise at the end");
        if (instantiations_ > 0)
            host.CheckNoGLObjectsLeft("after the session");
    }

private:
    bool IsLive(FFInstanceID id) const
    {
        for (FFInstanceID live : live_)
            if (live == id)
                return true;
        return false;
    }

    // Mostly a live instance; then null, a de-instantiated id, and ids never
    // issued (compared by the plugin, never dereferenced: some are not even
    // addresses).
    FFInstanceID PickId()
    {
        const std::uint8_t b = in_.Byte();
        if (b < 0xA0)
            return live_.empty() ? nullptr : live_[b % live_.size()];
        if (b < 0xB0)
            return nullptr;
        if (b < 0xC0 && !stale_.empty())
            return stale_[b % stale_.size()];
        static int hostObject = 0;
        void* const never[] = {
            reinterpret_cast<void*>(std::uintptr_t{1}),
            reinterpret_cast<void*>(std::uintptr_t{FF_FAIL}),
            reinterpret_cast<void*>(~std::uintptr_t{0}),
            reinterpret_cast<void*>(std::uintptr_t{0xDEADBEEF000}),
            &hostObject,
            live_.empty() ? nullptr : reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(live_[0]) + 8),
        };
        return never[b % 6];
    }

    // The checked call, the check of its answer, and the host's record of
    // which ids are live.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID id, const char* what)
    {
        const bool live = IsLive(id);
        const FFMixed result = host.CheckedCall(code, input, id, what);
        if (trace)
            std::fprintf(stderr, "call %u (%s) id %p%s input %p -> %p\n", code, what, id, live ? " (live)" : "",
                         input.PointerValue, result.PointerValue);
        CheckAnswer(code, result, live);
        if (code == FF_INSTANTIATE_GL && Low(result) != FF_FAIL) {
            if (IsLive(result.PointerValue))
                Violation("code 18 returned the id of an instance that is still live");
            live_.push_back(result.PointerValue);
            Forget(stale_, result.PointerValue); // an address used again
        }
        if (code == FF_DEINSTANTIATE_GL && live) {
            if (Low(result) != FF_SUCCESS)
                Violation("code 19: a live instance refused to be de-instantiated");
            Forget(live_, id);
            stale_.push_back(id);
        }
        return result;
    }

    FFMixed Call(FFUInt32 code, Argument& arg, FFInstanceID id, const char* what)
    {
        const FFMixed result = Call(code, arg.value, id, what);
        if (arg.after)
            arg.after(result);
        return result;
    }

    static void Forget(std::vector<FFInstanceID>& ids, FFInstanceID id)
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) {
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    // ---- Operations, in the order of the byte format ------------------------

    void Initialise() { Call(FF_INITIALISE_V2, Mixed(0), nullptr, "initialise"); }

    void Deinitialise() { Call(FF_DEINITIALISE, Mixed(0), nullptr, "de-initialise"); }

    void Instantiate()
    {
        Argument arg;
        BuildInput(in_, InputKind::Viewport, arg);
        if (live_.size() >= kMaxLive || instantiations_ >= kMaxInstantiations)
            return;
        ++instantiations_;
        Call(FF_INSTANTIATE_GL, arg, nullptr, "instantiate");
    }

    void Deinstantiate() { Call(FF_DEINSTANTIATE_GL, Mixed(0), PickId(), "de-instantiate"); }

    // A few frames as a host runs them: time, beat, then the process call
    // into the host's framebuffer; a successful frame is read back.
    void Frames()
    {
        const FFInstanceID id = PickId();
        const int count = 1 + in_.Byte() % 4;
        for (int k = 0; k < count && frames_ < kMaxFrames; ++k, ++frames_) {
            time_ = NextTime(in_, time_);
            Call(FF_SET_TIME, PointerTo(&time_), id, "set time");
            SetBeatinfoStruct beat{120.0f, 0.0f};
            if (std::isfinite(time_))
                beat.barPhase = static_cast<float>(std::fmod(std::fabs(time_) * 0.5, 1.0));
            Call(FF_SET_BEATINFO, PointerTo(&beat), id, "set beat info");
            Argument arg;
            BuildFrame(in_, arg, host.Framebuffer());
            host.FillOutputWithSentinel();
            const FFMixed result = Call(FF_PROCESS_OPENGL, arg, id, "process");
            if (Low(result) == FF_SUCCESS)
                host.CheckOutput("after a successful frame");
        }
    }

    // A parameter change, read back as the host's interface would show it:
    // the value as sent, or the first label for an option value that names
    // no label.
    void SetParameter()
    {
        const FFInstanceID id = PickId();
        SetParameterStruct request{};
        request.ParameterNumber = IndexValue(in_, parameterCount);
        request.NewParameterValue = Mixed(ToBits(ParameterValue(in_)));
        const FFMixed result = Call(FF_SET_PARAMETER, PointerTo(&request), id, "set parameter");
        if (Low(result) != FF_SUCCESS)
            return;
        const FFMixed back = Call(FF_GET_PARAMETER, Mixed(request.ParameterNumber), id, "get parameter");
        if (Low(back) != request.NewParameterValue.UIntValue && Low(back) != ToBits(0.0f))
            Violation("code 9 read back neither the value code 8 set nor the first label");
    }

    void ReadParameter()
    {
        const FFInstanceID id = PickId();
        const FFUInt32 codes[] = {FF_GET_PARAMETER, FF_GET_PARAMETER_DISPLAY, FF_GET_PARAM_DISPLAY_NAME,
                                  FF_GET_INPUT_STATUS, FF_GET_PRAMETER_VISIBILITY, FF_GET_NUM_PARAMETER_ELEMENTS};
        const FFUInt32 code = codes[in_.Byte() % 6];
        Argument arg;
        BuildInput(in_, Describe(code).input, arg);
        Call(code, arg, id, "read parameter");
    }

    void SetTime()
    {
        const FFInstanceID id = PickId();
        time_ = NextTime(in_, time_);
        Call(FF_SET_TIME, PointerTo(&time_), id, "set time");
    }

    void SetBeat()
    {
        const FFInstanceID id = PickId();
        Argument arg;
        BuildInput(in_, InputKind::Beat, arg);
        Call(FF_SET_BEATINFO, arg, id, "set beat info");
    }

    void Resize()
    {
        const FFInstanceID id = PickId();
        Argument arg;
        BuildInput(in_, InputKind::Viewport, arg);
        Call(FF_RESIZE, arg, id, "resize");
    }

    // The host's output changes size between frames; a careful host tells
    // every instance, a careless one does not.
    void HostResize()
    {
        const std::uint8_t b = in_.Byte();
        const Dimensions extra[] = {{1, 1}, {1, 64}, {64, 1}, {2, 2}};
        const Dimensions size = b < 0xC0 ? kSaneSizes[b % kSaneCount] : extra[b % 4];
        host.SetFrameSize(static_cast<int>(size.width), static_cast<int>(size.height));
        if (in_.Byte() & 1)
            return;
        for (FFInstanceID id : std::vector<FFInstanceID>(live_)) {
            FFGLViewportStruct viewport{0, 0, size.width, size.height};
            Call(FF_RESIZE, PointerTo(&viewport), id, "resize with the host");
        }
    }

    void Connection()
    {
        const FFInstanceID id = PickId();
        Call(in_.Byte() & 1 ? FF_DISCONNECT : FF_CONNECT, Mixed(0), id, "connect or disconnect");
    }

    // Any function code, assigned or not, with an input of the kind it
    // reads, and any id.
    void AnyCode()
    {
        const std::uint8_t b = in_.Byte();
        const FFUInt32 code = b < 0xF0 ? b % 64 : in_.Word();
        const FFInstanceID id = PickId();
        Argument arg;
        BuildInput(in_, Describe(code).input, arg);
        if (code == FF_INSTANTIATE_GL && (live_.size() >= kMaxLive || instantiations_++ >= kMaxInstantiations))
            return;
        if (code == FF_PROCESS_OPENGL && frames_++ >= kMaxFrames)
            return;
        if (code == FF_PROCESS_OPENGL)
            host.FillOutputWithSentinel();
        const FFMixed result = Call(code, arg, id, "any code");
        if (code == FF_PROCESS_OPENGL && Low(result) == FF_SUCCESS)
            host.CheckOutput("after a successful frame");
    }

    ByteReader in_;
    std::vector<FFInstanceID> live_;
    std::vector<FFInstanceID> stale_;
    double time_ = 0.0;
    int frames_ = 0;
    int instantiations_ = 0;
};

} // namespace
} // namespace vyx::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyx::fuzz::trace = std::getenv("VYX_FUZZ_TRACE") != nullptr;
    std::string error;
    if (!vyx::fuzz::host.Create(error)) {
        std::fprintf(stderr, "host-call fuzzer: no headless GL context: %s\n", error.c_str());
        std::exit(1);
    }
    // The parameter count sizes the index values; the dispatch starts each
    // input de-initialised, as after loading.
    vyx::fuzz::parameterCount = vyx::PlugMain(FF_GET_NUM_PARAMETERS, vyx::fuzz::Mixed(0), nullptr).UIntValue;
    vyx::PlugMain(FF_DEINITIALISE, vyx::fuzz::Mixed(0), nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    vyx::fuzz::Session session(data, size);
    session.Run();
    session.Finish();
    return 0;
}
