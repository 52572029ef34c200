// The mask field passes drawn on crafted inputs and read back: uniform
// inputs against values worked out by hand, random pictures and single
// subject texels against the CPU reference, and the GL state left behind.

#include "fx/passes/MaskFieldPass.h"
#include "sdk/ScopedBindings.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/reference/MaskFieldReference.h"
#include "tests/reference/TemporalReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace vyxgl;
using vyx::ref::Picture;
using vyx::ref::Rgba;

namespace {

static_assert(sizeof(Rgba) == 4 * sizeof(float), "Rgba is read back as four packed floats");

constexpr int kFieldWidth = 480;

// The field is stored in full float, so sums of a few dozen products agree
// to about 1e-6 relative. The blur reads texel centres, where coordinate
// rounding lets a neighbour leak in by up to about 1e-4 of its value: hence
// 2e-4 absolute.
bool Near(float got, float want)
{
    return std::fabs(got - want) <= 1e-5f * std::fabs(want) + 2e-4f;
}

// Reports the first few texels whose channels differ, and how many do.
void ExpectPicturesNear(const Picture& got, const Picture& want, float tolerance = 0.0f)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int mismatches = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            const Rgba& g = got.At(x, y);
            const Rgba& w = want.At(x, y);
            auto near = [tolerance](float a, float b) { return Near(a, b) || std::fabs(a - b) <= tolerance; };
            if (near(g.r, w.r) && near(g.g, w.g) && near(g.b, w.b) && near(g.a, w.a))
                continue;
            if (++mismatches <= 6)
                ADD_FAILURE() << "texel (" << x << ", " << y << "): got (" << g.r << ", " << g.g
                              << ", " << g.b << ", " << g.a << "), want (" << w.r << ", " << w.g
                              << ", " << w.b << ", " << w.a << ")";
        }
    }
    EXPECT_EQ(mismatches, 0) << "texels out of tolerance";
}

Rgba Premultiplied(float r, float g, float b, float a)
{
    return {r * a, g * a, b * a, a};
}

// Half the texels transparent, the rest with straight colours whose luma
// falls below, inside and above the luma key's band around 0.12.
Picture RandomPicture(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto unit = [&random] { return static_cast<float>(random() >> 8) / 16777216.0f; };
    Picture picture(width, height);
    for (Rgba& texel : picture.texels) {
        if (unit() < 0.5f)
            continue;
        const float a = 0.02f + 0.98f * unit();
        texel = Premultiplied(0.35f * unit(), 0.35f * unit(), 0.35f * unit(), a);
    }
    return picture;
}

GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint TextureOnUnit(int unit)
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const GLint texture = Integer(GL_TEXTURE_BINDING_2D);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

Picture ReadBack(const ffglqs::RenderTarget& target)
{
    Picture picture(target.Width(), target.Height());
    ffglqs::ScopedFBOBinding bind(target.Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_FLOAT, picture.texels.data());
    return picture;
}

// The target's whole picture, written as given.
void Fill(const ffglqs::RenderTarget& target, const Picture& picture)
{
    glBindTexture(GL_TEXTURE_2D, target.Texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT, picture.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Clear(const ffglqs::RenderTarget& target, const Rgba& colour)
{
    ffglqs::ScopedFBOBinding bind(target.Framebuffer());
    glViewport(0, 0, target.Width(), target.Height());
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

class MaskFieldGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::CompileMaskFieldPrograms(programs));
        ASSERT_TRUE(quad.Initialise());
    }

    void TearDown() override
    {
        finish.Release();
        for (ffglqs::RenderTarget* target : {&field, &fieldBlur, &wide[0], &wide[1], &stable, &motion,
                                             &previousStable, &previousMotion, &input, &hostDraw, &hostRead})
            target->Release();
        quad.Release();
        vyx::ReleaseMaskFieldPrograms(programs);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The field set as the frame driver makes it: the field, the blur's
    // intermediate and the wide blur's grid, and the histories the
    // finishing draw updates (the stabilised field, the motion history),
    // with the previous frame's of each, transparent black.
    void CreateField(int height)
    {
        ASSERT_TRUE(field.Create(kFieldWidth, height, GL_RGBA32F));
        ASSERT_TRUE(fieldBlur.Create(kFieldWidth, height, GL_RGBA32F));
        const vyx::Size grid = vyx::WideGridSize({kFieldWidth, height});
        for (ffglqs::RenderTarget& target : wide)
            ASSERT_TRUE(target.Create(grid.width, grid.height, GL_R32F));
        for (ffglqs::RenderTarget* target : {&stable, &previousStable})
            ASSERT_TRUE(target->Create(kFieldWidth, height, GL_RGBA32F));
        for (ffglqs::RenderTarget* target : {&motion, &previousMotion})
            ASSERT_TRUE(target->Create(kFieldWidth, height, GL_RGBA16F));
        Clear(previousStable, {});
        Clear(previousMotion, {});
        ASSERT_TRUE(finish.Create({&field, &stable, &motion}));
    }

    // Uploads the input whose taps read `taps` (twice the field's size
    // each way): each value fills a 2x2 block, so the picture is four times
    // the field's size and every quarter-texel tap lands where its block's
    // four texels meet. Linear filtering then reads exactly the block's
    // value, however the driver rounds the coordinate. The picture sits in
    // the lower left of a texture of the hardware size (twice the taps' size
    // when 0) whose rest is `padding`, as a host hands over a picture.
    vyx::MaskFieldInputs Upload(const Picture& taps, int hardwareWidth = 0, int hardwareHeight = 0,
                                const Rgba& padding = {})
    {
        const int width = 2 * taps.width;
        const int height = 2 * taps.height;
        hardwareWidth = hardwareWidth > 0 ? hardwareWidth : width;
        hardwareHeight = hardwareHeight > 0 ? hardwareHeight : height;
        Picture whole(hardwareWidth, hardwareHeight, padding);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                whole.At(x, y) = taps.At(x / 2, y / 2);
        EXPECT_TRUE(input.Create(hardwareWidth, hardwareHeight, GL_RGBA32F));
        glBindTexture(GL_TEXTURE_2D, input.Texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, hardwareWidth, hardwareHeight, GL_RGBA, GL_FLOAT,
                        whole.texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        vyx::MaskFieldInputs inputs = Histories();
        inputs.inputTexture = input.Texture();
        inputs.maxU = static_cast<float>(width) / static_cast<float>(hardwareWidth);
        inputs.maxV = static_cast<float>(height) / static_cast<float>(hardwareHeight);
        return inputs;
    }

    // The previous histories, in their first frame (warm 0).
    vyx::MaskFieldInputs Histories() const
    {
        vyx::MaskFieldInputs inputs;
        inputs.previousStable = previousStable.Texture();
        inputs.previousMotion = previousMotion.Texture();
        return inputs;
    }

    Picture Draw(const vyx::MaskFieldInputs& inputs)
    {
        vyx::DrawMaskField(programs, quad, field, fieldBlur, wide, finish, inputs);
        return ReadBack(field);
    }

    vyx::MaskFieldPrograms programs;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget field;
    ffglqs::RenderTarget fieldBlur;
    ffglqs::RenderTarget wide[2];
    ffglqs::RenderTarget stable, motion, previousStable, previousMotion;
    ffglqs::MultiTargetFramebuffer finish;
    ffglqs::RenderTarget input;
    ffglqs::RenderTarget hostDraw;
    ffglqs::RenderTarget hostRead;
};

// A uniform input gives the same value in every field texel, and both blurs
// of a constant (edges clamped) are that constant again: the whole field is
// (mask, mask, mask, premultiplied luma).
struct UniformCase {
    const char* name;
    Rgba premultiplied;
    int maskMode;
    float lumaKey;
    Rgba expected;
};

void PrintTo(const UniformCase& c, std::ostream* os) { *os << c.name; }

class MaskFieldUniformTest : public MaskFieldGLTest,
                         public testing::WithParamInterface<UniformCase> {};

TEST_P(MaskFieldUniformTest, FillsTheWholeFieldWithTheMaskAndLuma)
{
    const UniformCase& c = GetParam();
    CreateField(16);
    vyx::MaskFieldInputs inputs = Upload(Picture(8, 8, c.premultiplied));
    inputs.maskMode = c.maskMode;
    inputs.lumaKey = c.lumaKey;
    ExpectPicturesNear(Draw(inputs), Picture(kFieldWidth, 16, c.expected));
}

Rgba Grey(float straight, float a = 1.0f)
{
    return Premultiplied(straight, straight, straight, a);
}

// Expected luma-key masks are smoothstep(0.08, 0.16, luma) worked out by hand.
const UniformCase kUniformCases[] = {
    {"alpha_transparent", {0, 0, 0, 0}, 0, 0.12f, {0, 0, 0, 0}},
    {"alpha_half_grey", Grey(0.6f, 0.5f), 0, 0.12f, {0.5f, 0.5f, 0.5f, 0.3f}},
    {"alpha_opaque_white", Grey(1.0f), 0, 0.12f, {1, 1, 1, 1}},
    {"unknown_mode_acts_as_alpha", Grey(0.6f, 0.5f), 3, 0.12f, {0.5f, 0.5f, 0.5f, 0.3f}},
    {"luma_black", Grey(0.0f), 1, 0.12f, {0, 0, 0, 0}},
    {"luma_at_band_bottom", Grey(0.08f), 1, 0.12f, {0, 0, 0, 0.08f}},
    {"luma_quarter_into_band", Grey(0.10f), 1, 0.12f, {0.15625f, 0.15625f, 0.15625f, 0.10f}},
    {"luma_at_key", Grey(0.12f), 1, 0.12f, {0.5f, 0.5f, 0.5f, 0.12f}},
    {"luma_three_quarters_into_band", Grey(0.14f), 1, 0.12f, {0.84375f, 0.84375f, 0.84375f, 0.14f}},
    {"luma_at_band_top", Grey(0.16f), 1, 0.12f, {1, 1, 1, 0.16f}},
    {"luma_bright", Grey(0.9f), 1, 0.12f, {1, 1, 1, 0.9f}},
    // The key reads straight colour: half alpha does not halve the mask.
    {"luma_half_alpha_keys_straight_colour", Grey(0.2f, 0.5f), 1, 0.12f, {1, 1, 1, 0.1f}},
    {"luma_weights_red", Premultiplied(0.5f, 0, 0, 1), 1, 0.12f,
     {0.952842f, 0.952842f, 0.952842f, 0.1495f}},
    {"luma_weights_green", Premultiplied(0, 0.2f, 0, 1), 1, 0.12f,
     {0.451319f, 0.451319f, 0.451319f, 0.1174f}},
    {"luma_weights_blue", Premultiplied(0, 0, 1, 1), 1, 0.12f,
     {0.388344f, 0.388344f, 0.388344f, 0.114f}},
    {"luma_key_moves_the_band", Grey(0.2f), 1, 0.3f, {0, 0, 0, 0.2f}},
    {"luma_at_a_moved_key", Grey(0.3f), 1, 0.3f, {0.5f, 0.5f, 0.5f, 0.3f}},
    // Transparent texels never count, whatever colour they carry.
    {"luma_transparent_with_colour", {0.9f, 0.9f, 0.9f, 0}, 1, 0.12f, {0, 0, 0, 0}},
    {"luma_alpha_at_threshold", Grey(1.0f, 1e-4f), 1, 0.12f, {0, 0, 0, 0}},
    {"luma_alpha_just_above_threshold", Grey(1.0f, 2e-4f), 1, 0.12f, {1, 1, 1, 2e-4f}},
    // With the key at 0 the band reaches below black: opaque black is half
    // subject, yet a transparent texel still counts for nothing.
    {"luma_key_zero_opaque_black", Grey(0.0f), 1, 0.0f, {0.5f, 0.5f, 0.5f, 0}},
    {"luma_key_zero_transparent", {0, 0, 0, 0}, 1, 0.0f, {0, 0, 0, 0}},
    {"full_frame_transparent", {0, 0, 0, 0}, 2, 0.12f, {1, 1, 1, 0}},
    {"full_frame_half_grey", Grey(0.6f, 0.5f), 2, 0.12f, {1, 1, 1, 0.3f}},
};

INSTANTIATE_TEST_SUITE_P(Modes, MaskFieldUniformTest, testing::ValuesIn(kUniformCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random values under every tap, so the four taps of a field texel differ.
// With a hardware size above the picture, the padding is loud and opaque and
// must not reach the field.
struct PictureCase {
    const char* name;
    int maskMode;
    int fieldHeight;
    int hardwareWidth;
    int hardwareHeight;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class MaskFieldPictureTest : public MaskFieldGLTest,
                          public testing::WithParamInterface<PictureCase> {};

TEST_P(MaskFieldPictureTest, MatchesTheReference)
{
    const PictureCase& c = GetParam();
    CreateField(c.fieldHeight);
    const Picture taps = RandomPicture(2 * kFieldWidth, 2 * c.fieldHeight, 7u);
    const Rgba loudMagenta = {1.0f, 0.0f, 1.0f, 1.0f};
    vyx::MaskFieldInputs inputs = Upload(taps, c.hardwareWidth, c.hardwareHeight, loudMagenta);
    inputs.maskMode = c.maskMode;
    inputs.lumaKey = 0.12f;
    const Picture want = vyx::ref::BlurField(vyx::ref::Downsample(taps, c.maskMode, 0.12f));
    ExpectPicturesNear(Draw(inputs), want);
}

const PictureCase kPictureCases[] = {
    {"alpha", 0, 16, 0, 0},
    {"luma_key", 1, 32, 0, 0},
    {"full_frame", 2, 16, 0, 0},
    {"alpha_in_padded_texture", 0, 16, 2048, 72},
    {"luma_key_in_padded_texture", 1, 32, 1984, 160},
};

INSTANTIATE_TEST_SUITE_P(Pictures, MaskFieldPictureTest, testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture coarser than the field (a small host texture under a large
// output) puts the outer taps past the last visible texel centre; there
// linear filtering must not blend in the padding beyond the picture.
TEST_F(MaskFieldGLTest, APictureSmallerThanTheFieldKeepsItsPaddingOut)
{
    CreateField(16);
    const int width = 60;
    const int height = 8;
    Picture whole(width + 4, height + 4, Rgba{1.0f, 0.0f, 1.0f, 1.0f});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            whole.At(x, y) = Rgba{};
    ASSERT_TRUE(input.Create(whole.width, whole.height, GL_RGBA32F));
    glBindTexture(GL_TEXTURE_2D, input.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, whole.width, whole.height, GL_RGBA, GL_FLOAT,
                    whole.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    vyx::MaskFieldInputs inputs;
    inputs.inputTexture = input.Texture();
    inputs.maxU = static_cast<float>(width) / static_cast<float>(whole.width);
    inputs.maxV = static_cast<float>(height) / static_cast<float>(whole.height);
    const Picture out = Draw(inputs);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            ASSERT_EQ(out.At(x, y).r, 0.0f) << "texel " << x << "," << y;
}

// The taps picture whose field has `mask(x, y)` (0 or 1) in red: every tap
// of a subject texel is opaque white, every other one transparent.
template <typename Mask>
Picture FieldTaps(int fieldHeight, Mask mask)
{
    Picture taps(2 * kFieldWidth, 2 * fieldHeight);
    for (int y = 0; y < taps.height; ++y)
        for (int x = 0; x < taps.width; ++x)
            if (mask(x / 2, y / 2))
                taps.At(x, y) = {1, 1, 1, 1};
    return taps;
}

// The wide blur against the dense Gaussian it stands for (sigma 12 texels,
// every texel to +-36, clamped at the edges). A checkerboard of 2-texel
// squares is the worst case for aliasing: the old blur's taps three texels
// apart turned it into a lattice. The grid design stays within about 0.002
// of the dense kernel; 0.005 leaves room for the driver's rounding.
struct WideCase {
    const char* name;
    bool (*mask)(int x, int y);
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

constexpr int kWideFieldHeight = 120;

class MaskFieldWideTest : public MaskFieldGLTest, public testing::WithParamInterface<WideCase> {};

TEST_P(MaskFieldWideTest, IsTheDenseGaussian)
{
    CreateField(kWideFieldHeight);
    const Picture taps = FieldTaps(kWideFieldHeight, GetParam().mask);
    const Picture got = Draw(Upload(taps));
    const std::vector<double> want = vyx::ref::DenseWideBlur(vyx::ref::Downsample(taps, 0, 0.12f));
    double worst = 0.0;
    int worstAt = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const double error = std::fabs(got.texels[i].b - want[i]);
        if (!(error <= worst))
            worst = error, worstAt = static_cast<int>(i);
    }
    EXPECT_LE(worst, 0.005) << "at texel (" << worstAt % kFieldWidth << ", " << worstAt / kFieldWidth << ")";
}

const WideCase kWideCases[] = {
    {"hard_disc", [](int x, int y) { return (x - 200.3) * (x - 200.3) + (y - 60.7) * (y - 60.7) < 30.0 * 30.0; }},
    {"half_plane", [](int x, int y) { return 2 * x + y > 500; }},
    {"checkerboard_of_2_texel_squares", [](int x, int y) { return ((x / 2) + (y / 2)) % 2 == 0; }},
    {"subject_in_a_corner", [](int x, int y) { return x < 5 && y < 3; }},
};

INSTANTIATE_TEST_SUITE_P(Masks, MaskFieldWideTest, testing::ValuesIn(kWideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A speck smaller than the old stride: one texel, and a 3 x 3 speck. The
// wide blur is one smooth bump, not a lattice: a single maximum, and along
// the rows and columns through it the second difference changes sign only
// where the dense Gaussian's does (its flanks' turning points near +-12
// texels, and where its kernel ends at 36: a texel of slack each). Its
// centre of mass lies within a texel of the speck's and it keeps the mass.
struct SpeckCase {
    const char* name;
    int fieldHeight;
    int x; // the speck's lower left texel
    int y;
    int side;
};

void PrintTo(const SpeckCase& c, std::ostream* os) { *os << c.name; }

class MaskFieldSpeckTest : public MaskFieldGLTest, public testing::WithParamInterface<SpeckCase> {};

// Texels along a line through (x0, y0) in direction (dx, dy), of channel b.
std::vector<double> Line(const Picture& p, int x0, int y0, int dx, int dy)
{
    std::vector<double> line;
    for (int x = x0, y = y0; x >= 0 && y >= 0 && x < p.width && y < p.height; x += dx, y += dy)
        line.push_back(p.At(x, y).b);
    return line;
}

std::vector<double> LineOf(const std::vector<double>& values, int width, int height, int x0, int y0, int dx, int dy)
{
    std::vector<double> line;
    for (int x = x0, y = y0; x >= 0 && y >= 0 && x < width && y < height; x += dx, y += dy)
        line.push_back(values[static_cast<std::size_t>(y * width + x)]);
    return line;
}

// Where along `line` the second difference flips sign (ignoring steps below
// `floor`, which only rounding makes).
std::vector<int> Flips(const std::vector<double>& line, double floor)
{
    std::vector<int> at;
    int last = 0;
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const double d2 = line[i - 1] - 2.0 * line[i] + line[i + 1];
        const int sign = d2 > floor ? 1 : d2 < -floor ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last)
            at.push_back(static_cast<int>(i));
        if (sign != 0)
            last = sign;
    }
    return at;
}

TEST_P(MaskFieldSpeckTest, IsOneSmoothBump)
{
    const SpeckCase& c = GetParam();
    CreateField(c.fieldHeight);
    const Picture taps = FieldTaps(c.fieldHeight, [&c](int x, int y) {
        return x >= c.x && x < c.x + c.side && y >= c.y && y < c.y + c.side;
    });
    const Picture got = Draw(Upload(taps));
    const std::vector<double> want = vyx::ref::DenseWideBlur(vyx::ref::Downsample(taps, 0, 0.12f));

    double mass = 0.0, wantMass = 0.0, cx = 0.0, cy = 0.0, wantX = 0.0, wantY = 0.0;
    int maxima = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            const double b = got.At(x, y).b;
            const double w = want[static_cast<std::size_t>(y * got.width + x)];
            mass += b, cx += b * x, cy += b * y;
            wantMass += w, wantX += w * x, wantY += w * y;
            bool highest = b > 0.0;
            for (int ny = std::max(0, y - 1); ny <= std::min(got.height - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(got.width - 1, x + 1); ++nx)
                    highest = highest && ((nx == x && ny == y) || b >= got.At(nx, ny).b);
            maxima += highest ? 1 : 0;
        }
    }
    EXPECT_EQ(maxima, 1) << "local maxima of the wide blur";
    EXPECT_NEAR(mass / wantMass, 1.0, 0.02);
    EXPECT_NEAR(cx / mass, wantX / wantMass, 1.0);
    EXPECT_NEAR(cy / mass, wantY / wantMass, 1.0);

    // The centre row and column, and one a few texels off.
    const int mx = c.x + c.side / 2;
    const int my = c.y + c.side / 2;
    const double floor = 1e-9;
    for (const auto& [x0, y0, dx, dy] : {std::array<int, 4>{0, my, 1, 0}, {mx, 0, 0, 1}, {0, my + 5, 1, 0}}) {
        const std::vector<int> flips = Flips(Line(got, x0, y0, dx, dy), floor);
        const std::vector<int> wanted = Flips(LineOf(want, got.width, got.height, x0, y0, dx, dy), floor);
        for (int at : flips) {
            bool matched = false;
            for (int w : wanted)
                matched = matched || std::abs(at - w) <= 1;
            // Beyond the dense kernel's end, where it is 0, the bump fades
            // out smoothly instead: a flip there is the tail's, not a ring.
            const int from = dx ? std::abs(at - mx) : std::abs(at - my);
            EXPECT_TRUE(matched || from > 36) << "the second difference flips at " << at << " along (" << dx
                                              << ", " << dy << ") through (" << x0 << ", " << y0 << ")";
        }
    }
}

// Specks at every phase of the quarter-size grid, and a tall portrait field
// (a 1080 x 1920 viewport) whose vertical steps are 1/853.
const SpeckCase kSpeckCases[] = {
    {"texel_at_grid_phase_0", 120, 240, 60, 1},
    {"texel_at_grid_phase_1", 120, 241, 61, 1},
    {"texel_at_grid_phase_2", 120, 242, 62, 1},
    {"texel_at_grid_phase_3", 120, 243, 59, 1},
    {"speck_3x3", 120, 200, 50, 3},
    {"texel_in_a_portrait_field", 853, 240, 426, 1},
};

INSTANTIATE_TEST_SUITE_P(Specks, MaskFieldSpeckTest, testing::ValuesIn(kSpeckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The soft blur reaches 4 texels along each axis and no further; reads
// beyond an edge repeat the edge texel, so a subject in a corner keeps its
// full value there. Reached texels on these axes hold 2e-3 or more; past
// the reach only the leak of texel-centre reads shows, about 1e-6.
struct SoftCase {
    const char* name;
    int x;
    int y;
};

void PrintTo(const SoftCase& c, std::ostream* os) { *os << c.name; }

class MaskFieldSoftTest : public MaskFieldGLTest, public testing::WithParamInterface<SoftCase> {};

TEST_P(MaskFieldSoftTest, SpreadsAsTheSeparableGaussian)
{
    const SoftCase& c = GetParam();
    CreateField(32);
    const Picture taps = FieldTaps(32, [&c](int x, int y) { return x == c.x && y == c.y; });
    const Picture got = Draw(Upload(taps));
    ExpectPicturesNear(got, vyx::ref::BlurField(vyx::ref::Downsample(taps, 0, 0.12f)));
    for (const auto& [dx, dy] : {std::array<int, 2>{1, 0}, {0, 1}}) {
        for (int sign : {-1, 1}) {
            for (int distance : {4, 5}) {
                const int x = c.x + sign * dx * distance;
                const int y = c.y + sign * dy * distance;
                if (x < 0 || y < 0 || x >= got.width || y >= got.height)
                    continue;
                EXPECT_EQ(got.At(x, y).g > 1e-4f, distance == 4)
                    << distance << " texels along (" << sign * dx << ", " << sign * dy << "): " << got.At(x, y).g;
            }
        }
    }
}

const SoftCase kSoftCases[] = {
    {"interior", 240, 16},
    {"bottom_left_corner", 0, 0},
    {"top_right_corner", 479, 31},
};

INSTANTIATE_TEST_SUITE_P(Positions, MaskFieldSoftTest, testing::ValuesIn(kSoftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaskFieldGLTest, LeavesTheCallersBindingsAndPictureAlone)
{
    CreateField(16);
    const vyx::MaskFieldInputs inputs = Upload(Picture(8, 8, Grey(0.5f)));
    ASSERT_TRUE(hostDraw.Create(8, 8, GL_RGBA8));
    ASSERT_TRUE(hostRead.Create(8, 8, GL_RGBA8));
    const Rgba hostColour = {0.2f, 0.4f, 0.6f, 1.0f}; // exact in 8 bits
    Clear(hostDraw, hostColour);

    // A caller with different draw and read framebuffers, a program in use
    // and another unit active.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostDraw.Framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostRead.Framebuffer());
    glUseProgram(programs.finish[1][1].Handle());
    glActiveTexture(GL_TEXTURE0 + 2);
    vyx::DrawMaskField(programs, quad, field, fieldBlur, wide, finish, inputs);

    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostDraw.Framebuffer()));
    EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(hostRead.Framebuffer()));
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0));
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(TextureOnUnit(unit), 0) << "unit " << unit;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], kFieldWidth);
    EXPECT_EQ(viewport[3], 16);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ExpectPicturesNear(ReadBack(hostDraw), Picture(8, 8, hostColour));
    ExpectPicturesNear(ReadBack(field), Picture(kFieldWidth, 16, {1.0f, 1.0f, 1.0f, 0.5f}));
}

// A missing target, or a grid of the wrong size, draws nothing at all: not
// into the field, and not into the framebuffer the caller had bound.
TEST_F(MaskFieldGLTest, DrawsNothingWhenATargetIsMissing)
{
    const Rgba untouched = {0.2f, 0.4f, 0.6f, 1.0f}; // exact in 8 bits too
    const char* cases[] = {"blur intermediate missing", "grid missing", "grid's second half missing",
                           "grid of the wrong size", "finishing framebuffer missing"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(cases[k]);
        CreateField(16);
        const vyx::MaskFieldInputs inputs = Upload(Picture(8, 8, Grey(0.5f)));
        Clear(field, untouched);
        if (k == 0)
            fieldBlur.Release();
        if (k == 1 || k == 3)
            wide[0].Release();
        if (k == 2)
            wide[1].Release();
        if (k == 3) {
            ASSERT_TRUE(wide[0].Create(vyx::WideGridSize({kFieldWidth, 16}).width - 1, 8, GL_R32F));
        }
        if (k == 4)
            finish.Release();
        ASSERT_TRUE(hostDraw.Create(8, 8, GL_RGBA8));
        Clear(hostDraw, untouched);

        glBindFramebuffer(GL_FRAMEBUFFER, hostDraw.Framebuffer());
        vyx::DrawMaskField(programs, quad, field, fieldBlur, wide, finish, inputs);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        ExpectPicturesNear(ReadBack(hostDraw), Picture(8, 8, untouched));
        ExpectPicturesNear(ReadBack(field), Picture(kFieldWidth, 16, untouched));
        finish.Release();
        for (ffglqs::RenderTarget* target : {&field, &fieldBlur, &wide[0], &wide[1], &stable, &motion,
                                             &previousStable, &previousMotion, &input, &hostDraw})
            target->Release();
    }
}

// The finishing draw writes with each finished texel the stabilised field
// (from the previous one) and the motion history (from the previous one and
// the texel's luma), as the reference works them out from the field it
// wrote; without a motion history attachment, the stabilised field alone.
// At 60, 30, 24 and 240 frames a second: a frame of exactly one 60th is
// drawn with a program of its own, every other with the general rule.
class MaskFieldHistoriesTest : public MaskFieldGLTest, public testing::WithParamInterface<bool> {};

TEST_P(MaskFieldHistoriesTest, AreUpdatedFromTheFinishedField)
{
    const bool withMotion = GetParam();
    CreateField(16);
    if (!withMotion) {
        finish.Release();
        ASSERT_TRUE(finish.Create({&field, &stable}));
    }
    const Picture beforeStable = RandomPicture(kFieldWidth, 16, 5u);
    Picture beforeMotion = RandomPicture(kFieldWidth, 16, 6u);
    for (Rgba& texel : beforeMotion.texels)
        texel.a = 1.0f;
    const vyx::MaskFieldInputs uploaded = Upload(RandomPicture(2 * kFieldWidth, 32, 7u));
    for (const float sixtieths : {1.0f, 2.0f, 2.5f, 0.25f}) {
        SCOPED_TRACE(testing::Message() << "sixtieths " << sixtieths);
        Fill(previousStable, beforeStable);
        Fill(previousMotion, beforeMotion);
        const float amin = 1.0f - std::pow(0.72f, sixtieths);
        vyx::MaskFieldInputs inputs = uploaded;
        inputs.previousStable = previousStable.Texture();
        inputs.previousMotion = withMotion ? previousMotion.Texture() : 0;
        inputs.amin = amin;
        inputs.sixtieths = sixtieths;
        inputs.stableWarm = 1.0f;
        inputs.motionSens = 0.8f;
        inputs.motionDecay = 0.9f;
        inputs.motionWarm = 1.0f;
        const Picture raw = Draw(inputs);
        Picture want(kFieldWidth, 16);
        for (size_t i = 0; i < want.texels.size(); ++i)
            want.texels[i] = vyx::ref::StabiliseFieldTexel(raw.texels[i], beforeStable.texels[i], amin, 1.0f, sixtieths);
        ExpectPicturesNear(ReadBack(stable), want);
        if (withMotion) {
            // The motion field is half float: the luma, the trail and raw are
            // rounded to one step of 2^-11, and a frame shorter than a 60th
            // divides the luma's change, rounding and all, by its length.
            ExpectPicturesNear(ReadBack(motion),
                               vyx::ref::MotionHistory(raw, ReadBack(previousMotion), 0.8f, 0.9f, 1.0f, sixtieths),
                               1e-3f / std::min(sixtieths, 1.0f));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Attachments, MaskFieldHistoriesTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "with_motion" : "stabilised_field_only"; });

} // namespace
