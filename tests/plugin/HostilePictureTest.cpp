// Pictures no careful host sends, through the built library: float input
// textures holding NaN and infinite texels, and colour above alpha (in
// float and in 8 bits). The output must stay valid premultiplied colour, the
// invalid texels must count as transparent black and the rest be cut to
// valid colour, and one hostile frame must leave nothing behind in the
// effect's memory of earlier frames.
//
// The host's framebuffer is 8-bit, so a NaN written there cannot be seen as
// one: what is checked is that every pixel is the colour a C++ reference of
// the cleaning gives, or valid colour where the look adds its own.

#include "host/GL.h"
#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace vyx::host;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;

using Texel = std::array<float, 4>;
using Settings = std::map<std::string, float>;

// Premultiplied float RGBA, bottom row first like Image.
struct FloatPicture {
    std::vector<float> rgba = std::vector<float>(static_cast<size_t>(kWidth) * kHeight * 4, 0.0f);
    float* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * kWidth + x) * 4]; }
    const float* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kWidth + x) * 4]; }
};

FloatPicture FromImage(const Image& image)
{
    FloatPicture picture;
    for (size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = static_cast<float>(image.rgba[i]) / 255.0f;
    return picture;
}

bool Finite(const float* t)
{
    return std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]) && std::isfinite(t[3]);
}

// The cleaning the plugin promises for every texel it reads: a texel with
// any channel not a finite number is transparent black; otherwise each
// channel is clamped to 0..1 and colour is cut to alpha.
Texel Clean(const float* t)
{
    if (!Finite(t))
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const float a = std::clamp(t[3], 0.0f, 1.0f);
    Texel c{};
    for (int k = 0; k < 3; ++k)
        c[static_cast<size_t>(k)] = std::min(std::clamp(t[k], 0.0f, 1.0f), a);
    c[3] = a;
    return c;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// What a hostile host's texels hold. The first eight clean to transparent
// black; the others to some valid colour.
const Texel kHostile[] = {
    {kNaN, 0.5f, 0.5f, 1.0f},  // no number in colour
    {0.5f, 0.5f, 0.5f, kNaN},  // no number in alpha
    {0.2f, kInf, 0.2f, 1.0f},  // infinite colour
    {0.2f, 0.2f, 0.2f, -kInf}, // minus infinite alpha
    {kInf, kInf, kInf, kInf},
    {-kInf, 0.0f, 0.0f, 0.0f},
    {0.8f, 0.6f, 3.0f, 0.0f},  // colour on a transparent texel
    {0.5f, 0.5f, 0.5f, -1.0f}, // negative alpha
    {0.9f, 0.6f, 2.0f, 0.3f},  // colour above alpha
    {4.0f, 3.0f, 2.0f, 4.0f},  // beyond one
    {6e4f, 6e4f, 6e4f, 6e4f},  // near the largest half float
    {-1.0f, 0.5f, -0.2f, 0.6f},
};
constexpr int kHostileKinds = static_cast<int>(sizeof kHostile / sizeof kHostile[0]);
constexpr int kVanishingKinds = 8;

// Colour above alpha, all a host without float can send wrong in 8 bits.
// The first two clean to transparent black.
const std::uint8_t kHostileBytes[][4] = {
    {255, 255, 255, 0}, {200, 40, 90, 0}, {200, 150, 255, 80}, {255, 20, 20, 128}};
constexpr int kHostileByteKinds = static_cast<int>(sizeof kHostileBytes / sizeof kHostileBytes[0]);
constexpr int kVanishingByteKinds = 2;

// One texel in three, in 4x4 blocks, over the subject and beside it.
bool InHostileBlock(int x, int y)
{
    return (x / 4 + y / 4) % 3 == 0;
}

int HostileKindAt(int x, int y, int kinds)
{
    return (x / 4 + 5 * (y / 4)) % kinds;
}

// True when every texel within two of (x, y) is transparent black: a
// hostile texel there is beyond the reach of any bilinear tap that also
// touches the subject, so once cleaned the picture is exactly the clean one.
bool FarFromAnything(const Image& clean, int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int sx = std::clamp(x + dx, 0, kWidth - 1);
            const int sy = std::clamp(y + dy, 0, kHeight - 1);
            const std::uint8_t* p = clean.Pixel(sx, sy);
            if (p[0] || p[1] || p[2] || p[3])
                return false;
        }
    return true;
}

// ---- The hostile input texture ----------------------------------------------

enum class Format { Half, Float, Bytes };

const char* FormatName(Format format)
{
    switch (format) {
    case Format::Half: return "half float";
    case Format::Float: return "float";
    case Format::Bytes: return "8-bit";
    }
    return "?";
}

// Half floats are made here rather than by the driver's conversion, so the
// texture holds exactly these bits, its NaNs and infinities included.
std::uint16_t HalfBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    if (std::isnan(value))
        return static_cast<std::uint16_t>(sign | 0x7e00u);
    const float magnitude = std::fabs(value);
    if (magnitude >= 65520.0f) // rounds past the largest half
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (magnitude < 6.103515625e-05f) // below the smallest normal half: zero will do here
        return sign;
    int exponent = 0;
    const float mantissa = std::frexp(magnitude, &exponent); // 0.5 <= mantissa < 1
    const long fraction = std::lrint((mantissa * 2.0f - 1.0f) * 1024.0f); // to nearest, ties to even
    // A fraction that rounds up to 1024 carries into the exponent, as it should.
    return static_cast<std::uint16_t>(sign | (((exponent + 14) << 10) + fraction));
}

float HalfValue(std::uint16_t half)
{
    const float sign = (half & 0x8000u) ? -1.0f : 1.0f;
    const int exponent = (half >> 10) & 0x1f;
    const int fraction = half & 0x3ff;
    if (exponent == 0x1f)
        return fraction != 0 ? kNaN : sign * kInf;
    if (exponent == 0)
        return sign * std::ldexp(static_cast<float>(fraction), -24);
    return sign * std::ldexp(1.0f + static_cast<float>(fraction) / 1024.0f, exponent - 15);
}

// A float texture of the host's, handed over in place of the uploaded one.
class FloatTexture {
public:
    void Create(Format format)
    {
        half_ = format == Format::Half;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, half_ ? GL_RGBA16F : GL_RGBA32F, kWidth, kHeight, 0, GL_RGBA, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void Release()
    {
        if (texture_ != 0)
            glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
    // Uploads the picture and returns what the texture holds now (half
    // floats are rounded).
    FloatPicture Upload(const FloatPicture& picture)
    {
        FloatPicture held = picture;
        std::vector<std::uint16_t> halves;
        if (half_) {
            halves.resize(picture.rgba.size());
            for (size_t i = 0; i < halves.size(); ++i) {
                halves[i] = HalfBits(picture.rgba[i]);
                held.rgba[i] = HalfValue(halves[i]);
            }
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (half_)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_HALF_FLOAT, halves.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, picture.rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return held;
    }
    FFGLTextureStruct Record() const { return {kWidth, kHeight, kWidth, kHeight, texture_}; }

private:
    GLuint texture_ = 0;
    bool half_ = false;
};

// ---- The fixture: one instance fed clean or hostile frames ------------------

class HostilePictureTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vyx::test::HostContext().MakeCurrent()); }

    void TearDown() override
    {
        for (Player& p : players)
            p.driver.Close();
        for (Player& p : players)
            p.texture.Release();
    }

    struct Player {
        HostDriver driver;
        FloatTexture texture;
    };

    // A new instance with these settings and, for float formats, its texture.
    Player& Start(Format format, const Settings& settings)
    {
        players.emplace_back();
        Player& p = players.back();
        std::string error;
        EXPECT_TRUE(p.driver.Open(VYX_PLUGIN_PATH, error)) << error;
        const CallReport report = p.driver.Instantiate(kWidth, kHeight);
        EXPECT_TRUE(report.Ok()) << report.Message();
        for (const auto& [name, value] : settings) {
            const ParameterDescription* d = p.driver.FindParameter(name);
            EXPECT_TRUE(d != nullptr && p.driver.SetParameter(d->index, value)) << name;
        }
        if (format != Format::Bytes)
            p.texture.Create(format);
        return p;
    }

    // One frame: float pictures through the host's own float texture, 8-bit
    // ones uploaded by the host driver. `held` receives what the float
    // texture held.
    Image Frame(Player& p, Format format, const FloatPicture& floats, const Image& bytes, int frame,
                FloatPicture* held = nullptr)
    {
        FrameRequest request;
        request.input = &bytes; // also the picture the driver uploads, unused for float frames
        request.time = frame / 30.0;
        if (format != Format::Bytes) {
            const FloatPicture uploaded = p.texture.Upload(floats);
            if (held != nullptr)
                *held = uploaded;
            request.record = p.texture.Record();
        }
        Image out;
        const CallReport report = p.driver.ProcessFrame(request, &out);
        EXPECT_TRUE(report.Ok()) << "frame " << frame << ": " << report.Message();
        return out;
    }

    // A deque never moves its elements, and a host driver cannot be moved.
    std::deque<Player> players;
};

// Every pixel valid premultiplied colour: 8-bit rounding is monotonic, so
// colour at most alpha stays so.
void ExpectValid(const Image& out, const std::string& what)
{
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* p = out.Pixel(x, y);
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(p[c], p[3]) << what << ": colour above alpha at " << x << "," << y;
        }
}

// The subject with hostile texels in 4x4 blocks all over it.
void MakeHostileAllOver(const Image& clean, FloatPicture& floats, Image& bytes)
{
    floats = FromImage(clean);
    bytes = clean;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!InHostileBlock(x, y))
                continue;
            const Texel& t = kHostile[HostileKindAt(x, y, kHostileKinds)];
            std::copy(t.begin(), t.end(), floats.At(x, y));
            const std::uint8_t* b = kHostileBytes[HostileKindAt(x, y, kHostileByteKinds)];
            std::copy(b, b + 4, bytes.Pixel(x, y));
        }
}

// Hostile texels that clean to nothing, wherever the subject leaves the
// picture empty and out of reach; returns how many.
int MakeHostileBackground(const Image& clean, FloatPicture& floats, Image& bytes)
{
    int placed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!FarFromAnything(clean, x, y))
                continue;
            const Texel& t = kHostile[HostileKindAt(x, y, kVanishingKinds)];
            std::copy(t.begin(), t.end(), floats.At(x, y));
            const std::uint8_t* b = kHostileBytes[HostileKindAt(x, y, kVanishingByteKinds)];
            std::copy(b, b + 4, bytes.Pixel(x, y));
            ++placed;
        }
    return placed;
}

// ---- Cases ----------------------------------------------------------------

struct LookCase {
    const char* what;
    Settings settings;
    bool passThrough; // Mix 0 and no inertia: the output is the cleaned input
    bool stabilised;  // the input passes the 8-bit stabilised copy first
};

void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.what;
}

const LookCase kLooks[] = {
    {"the input read directly", {{"Mix", 0.0f}, {"Inertia", 0.0f}, {"Edge_Smooth", 0.0f}}, true, false},
    {"the input stabilised first", {{"Mix", 0.0f}, {"Inertia", 0.0f}}, true, true},
    {"the whole look with debris and volume",
     {{"Material", 1.0f}, {"Debris", 1.0f}, {"Volume_3D", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion", 0.5f}},
     false, true},
};

bool ValidColour(const float* t)
{
    if (!Finite(t))
        return false;
    for (int c = 0; c < 4; ++c)
        if (t[c] < 0.0f || t[c] > 1.0f || (c < 3 && t[c] > t[3]))
            return false;
    return true;
}

// Linear filtering weighs the neighbours in even at a texel's centre: at
// weight 0, or within the rounding of the coordinate, which a huge value
// makes visible and which for NaN is NaN. So a pixel next to an invalid
// texel unlike its own can only be required to be valid.
bool BesideOtherInvalid(const FloatPicture& held, int x, int y)
{
    const float* own = held.At(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const float* t = held.At(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1));
            if (!ValidColour(t) && std::memcmp(t, own, 4 * sizeof(float)) != 0)
                return true;
        }
    return false;
}

// A picture the look cannot change (Mix 0) comes out as the C++ cleaning of
// every texel, hostile texels included; returns how many invalid texels were
// checked so.
int ExpectCleanedInput(const Image& out, const FloatPicture& held, bool stabilised, const std::string& what)
{
    int invalidChecked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (BesideOtherInvalid(held, x, y))
                continue;
            const float* texel = held.At(x, y);
            invalidChecked += ValidColour(texel) ? 0 : 1;
            const Texel want = Clean(texel);
            const int alpha = static_cast<int>(std::lround(want[3] * 255.0f));
            // The stabilised copy gives a pixel below 2 % alpha black or its
            // earlier colour: its colour may be off by up to its alpha.
            const int colourTolerance = stabilised && alpha <= 5 ? std::max(1, alpha) : 1;
            const std::uint8_t* p = out.Pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                const int expected = static_cast<int>(std::lround(want[static_cast<size_t>(c)] * 255.0f));
                EXPECT_LE(std::abs(p[c] - expected), c == 3 ? 1 : colourTolerance)
                    << what << ": pixel " << x << "," << y << " channel " << c << " (texel " << texel[0] << ","
                    << texel[1] << "," << texel[2] << "," << texel[3] << ")";
                if (std::abs(p[c] - expected) > (c == 3 ? 1 : colourTolerance))
                    return invalidChecked;
            }
        }
    return invalidChecked;
}

class HostilePictureLookTest : public HostilePictureTest, public testing::WithParamInterface<LookCase> {};

TEST_P(HostilePictureLookTest, HostileTexelsComeOutCleanedAndValid)
{
    const LookCase& look = GetParam();
    const Image clean = RenderTestSubject(3, kWidth, kHeight, 30.0);
    FloatPicture floats;
    Image bytes;
    MakeHostileAllOver(clean, floats, bytes);
    for (Format format : {Format::Half, Format::Float, Format::Bytes}) {
        SCOPED_TRACE(FormatName(format));
        Player& p = Start(format, look.settings);
        ASSERT_NE(p.driver.Instance(), nullptr);
        // Three frames of the same picture: the first two fill the effect's
        // memory, the third mixes with it.
        for (int frame = 0; frame < 3; ++frame) {
            FloatPicture held = FromImage(bytes);
            const Image out = Frame(p, format, floats, bytes, frame, &held);
            const std::string what = std::string(FormatName(format)) + " frame " + std::to_string(frame);
            ExpectValid(out, what);
            if (look.passThrough) {
                EXPECT_GT(ExpectCleanedInput(out, held, look.stabilised, what), 300)
                    << "the insides of the hostile blocks are checked too";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, HostilePictureLookTest, testing::ValuesIn(kLooks));

// ---- Recovery ---------------------------------------------------------------

struct RecoveryCase {
    const char* what;
    Format format;
    Settings settings;
};

void PrintTo(const RecoveryCase& c, std::ostream* os)
{
    *os << c.what;
}

// Arcs and the glow pulse follow each instance's own wall clock: off, so two
// instances given the same frames render the same pictures.
const Settings kStabilisedLook = {{"Arcs", 0.0f},     {"Glow", 0.0f},        {"Material", 1.0f},
                                  {"Debris", 1.0f},   {"Motion_Mode", 1.0f}, {"Motion", 0.5f}};
// Without edge smoothing the mask field, the motion history and the main
// pass read the host's texture itself.
const Settings kDirectLook = {{"Arcs", 0.0f}, {"Glow", 0.0f}, {"Material", 1.0f}, {"Debris", 1.0f}, {"Edge_Smooth", 0.0f}};

const RecoveryCase kRecoveries[] = {
    {"half float, stabilised input, motion reveal, debris", Format::Half, kStabilisedLook},
    {"half float, direct input, debris", Format::Half, kDirectLook},
    {"8-bit, stabilised input, motion reveal, debris", Format::Bytes, kStabilisedLook},
    {"8-bit, direct input, debris", Format::Bytes, kDirectLook},
};

class HostilePictureRecoveryTest : public HostilePictureTest, public testing::WithParamInterface<RecoveryCase> {};

// The walking subject, with one frame whose empty background is full of
// hostile texels (NaN, infinities, colour on transparent texels), all of
// which clean to the transparent black a clean frame has there. So an
// instance that sees it must render every frame, that one and those after
// it, exactly as an instance that saw only clean frames: anything hostile
// that got into the stabilised input or field, the motion history, the
// reveal, the physics or the debris would show in the frames after.
TEST_P(HostilePictureRecoveryTest, OneHostileFrameLeavesNoTraceInLaterFrames)
{
    const RecoveryCase& c = GetParam();
    constexpr int kFrames = 6;
    constexpr int kHostileFrame = 2;
    Player& hostile = Start(c.format, c.settings);
    Player& clean = Start(c.format, c.settings);
    ASSERT_NE(hostile.driver.Instance(), nullptr);
    ASSERT_NE(clean.driver.Instance(), nullptr);
    for (int frame = 0; frame < kFrames; ++frame) {
        const Image subject = RenderTestSubject(frame, kWidth, kHeight, 30.0);
        const FloatPicture subjectFloats = FromImage(subject);
        FloatPicture floats = subjectFloats;
        Image bytes = subject;
        if (frame == kHostileFrame) {
            ASSERT_GT(MakeHostileBackground(subject, floats, bytes), kWidth * kHeight / 3)
                << "most of the background should be hostile";
        }
        const Image got = Frame(hostile, c.format, floats, bytes, frame);
        const Image want = Frame(clean, c.format, subjectFloats, subject, frame);
        ExpectValid(got, "frame " + std::to_string(frame));
        int worst = 0;
        int differing = 0;
        for (size_t i = 0; i < want.rgba.size(); ++i) {
            const int d = std::abs(int(got.rgba[i]) - int(want.rgba[i]));
            worst = std::max(worst, d);
            differing += d > 0 ? 1 : 0;
        }
        EXPECT_EQ(worst, 0) << "frame " << frame << (frame < kHostileFrame ? " (before" : " (at or after")
                            << " the hostile frame): " << differing << " bytes differ from the clean instance's";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePictureRecoveryTest, testing::ValuesIn(kRecoveries));

} // namespace
