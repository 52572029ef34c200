// The debris picture passes drawn on crafted state, effect and atlas
// textures: the sprites and their layers give the same pixels as the
// one-pass loop over all 96 pieces for every shape, the atlas captures the
// birth patch and keeps the rest, pieces in front cover the effect and those
// behind do not, and the output is always valid premultiplied colour.

#include "fx/passes/FixedPass.h"
#include "fx/passes/TileCullPass.h"
#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/DebrisRenderPass.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace vyxgl;
using namespace vyx::test;

namespace {

constexpr int kPieces = 96;
constexpr int kAtlasWidth = 384;
constexpr int kAtlasHeight = 256;
constexpr float kDt = 1.0f / 60.0f;
// 15 x ptime steps through 20: the digital shape hides a different set of
// pieces than at 0.
constexpr float kClock = 1.37f;

// An RGBA8 picture as GL stores it: rows from the bottom up.
struct Bytes {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;

    Bytes() = default;
    Bytes(int w, int h) : width(w), height(h), data(static_cast<size_t>(4 * w * h), 0) {}
    std::uint8_t* At(int x, int y) { return &data[static_cast<size_t>(4 * (y * width + x))]; }
    const std::uint8_t* At(int x, int y) const { return &data[static_cast<size_t>(4 * (y * width + x))]; }
};

std::uint8_t ToByte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

using Straight = std::function<Rgba(float u, float v)>; // straight colour and alpha at a texel centre

// A premultiplied RGBA8 picture from straight colour at each texel centre.
Bytes Draw(int width, int height, const Straight& straight)
{
    Bytes picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = straight((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                    (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
            const std::uint8_t a = ToByte(c.a);
            const float alpha = static_cast<float>(a) / 255.0f;
            std::uint8_t* texel = picture.At(x, y);
            texel[0] = std::min(ToByte(c.r * alpha), a);
            texel[1] = std::min(ToByte(c.g * alpha), a);
            texel[2] = std::min(ToByte(c.b * alpha), a);
            texel[3] = a;
        }
    return picture;
}

float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A lit subject: an opaque, softly edged body in the middle over a
// transparent room, and a half-covered floor strip whose light the pieces
// near it pick up.
Rgba Stage(float u, float v)
{
    const float body = 1.0f - Smoothstep(0.26f, 0.32f, std::hypot((u - 0.5f) * 1.4f, (v - 0.55f)));
    const float floorStrip = 1.0f - Smoothstep(0.05f, 0.07f, v);
    const float a = std::max(body, 0.6f * floorStrip);
    if (a <= 0.0f)
        return {};
    const float t = body / a;
    return {0.2f + 0.7f * u * t + 0.9f * (1.0f - t), 0.3f + 0.5f * v * t + 0.5f * (1.0f - t),
            0.9f - 0.6f * u * t + 0.1f * (1.0f - t), a};
}

Rgba Transparent(float, float) { return {}; }

// Random premultiplied colour for every atlas texel, a few tiles entirely
// transparent so the shapes' default colours are used too.
Bytes RandomAtlas(std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes atlas(kAtlasWidth, kAtlasHeight);
    for (int y = 0; y < kAtlasHeight; ++y)
        for (int x = 0; x < kAtlasWidth; ++x) {
            std::uint8_t* texel = atlas.At(x, y);
            const int tile = 12 * (y / 32) + x / 32;
            const std::uint8_t a = tile % 11 == 3 ? 0 : static_cast<std::uint8_t>(random() % 256);
            for (int k = 0; k < 3; ++k)
                texel[k] = static_cast<std::uint8_t>(random() % (a + 1u));
            texel[3] = a;
        }
    return atlas;
}

// One piece's four state texels, as the simulation stores them.
struct Piece {
    Rgba s0; // position, velocity (uv)
    Rgba s1; // life, gravity, angle, spin
    Rgba s2; // size, phase seed, spawned, life-span factor
    Rgba s3; // depth, depth velocity, tilt, tilt speed
};

using Scene = std::vector<Piece>;

Piece Dead()
{
    return {{0.5f, 0.5f, 0.0f, 0.0f}, {0.0f, 4.9f, 0.0f, 0.0f}, {0.02f, 0.0f, 0.0f, 1.0f}, {}};
}

// A living piece at rest whose centre shows at output pixel (px, py) of a
// width x height output (pixel edges at integers): the position is the one
// the perspective about the frame centre moves there.
Piece At(float px, float py, int width, int height, float size, float z, float life = 1.0f)
{
    const float persp = 2.0f / std::max(2.0f + z, 0.35f);
    const float u = 0.5f + (px / static_cast<float>(width) - 0.5f) / persp;
    const float v = 0.5f + (py / static_cast<float>(height) - 0.5f) / persp;
    return {{u, v, 0.0f, 0.0f}, {life, 4.9f, 0.0f, 0.0f}, {size, 11.3f, 0.0f, 1.0f}, {z, 0.0f, 0.0f, 0.0f}};
}

// All 96 dead, but with sizes, places and flags that would show if the
// life test failed: large pieces everywhere, many on the floor.
Scene DeadScene(std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto in = [&random](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random() >> 8) / 16777216.0f;
    };
    Scene scene(kPieces, Dead());
    for (Piece& piece : scene) {
        const float y = in(0.0f, 1.0f) < 0.5f ? in(0.0f, 0.15f) : in(0.0f, 1.0f);
        piece.s0 = {in(0.0f, 1.0f), y, in(-1.0f, 1.0f), in(-1.0f, 1.0f)};
        piece.s1 = {0.0f, 4.9f, in(-3.0f, 3.0f), 1.0f};
        piece.s2 = {in(0.02f, 0.1f), in(0.0f, 97.0f), in(0.0f, 1.0f) < 0.3f ? 1.0f : 0.0f, 1.0f};
        piece.s3 = {in(-1.0f, 1.0f), 0.0f, in(-3.0f, 3.0f), 0.0f};
    }
    return scene;
}

// All 96 alive and spread over the picture: every sixth near the floor,
// every seventh at rest, every fifth in the last part of its life (some
// below the shadow's life threshold), every third flying at the camera,
// the rest at the performer's depth or behind it; sizes, speeds, angles and
// tilts all varied.
Scene LivelyScene(std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto in = [&random](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random() >> 8) / 16777216.0f;
    };
    Scene scene(kPieces);
    for (int i = 0; i < kPieces; ++i) {
        Piece& piece = scene[static_cast<size_t>(i)];
        const float y = i % 6 == 0 ? in(0.03f, 0.12f) : in(0.0f, 1.0f);
        const bool still = i % 7 == 0;
        piece.s0 = {in(-0.05f, 1.05f), y, still ? 0.0f : in(-1.2f, 1.2f), still ? 0.0f : in(-1.5f, 1.5f)};
        const float life = i % 5 == 0 ? (i % 10 == 0 ? in(0.0002f, 0.0009f) : in(0.001f, 0.35f)) : in(0.35f, 1.0f);
        piece.s1 = {life, 4.9f, in(-3.2f, 3.2f), in(-5.0f, 5.0f)};
        piece.s2 = {in(0.004f, 0.06f), in(0.0f, 97.0f), 0.0f, in(0.6f, 1.4f)};
        const float z = i % 3 == 0 ? in(-1.1f, -0.06f) : in(-0.05f, 3.0f);
        piece.s3 = {z, in(-1.0f, 1.0f), in(-3.2f, 3.2f), in(-4.0f, 4.0f)};
    }
    return scene;
}

// Pieces centred on pixel edges at multiples of 16 and at the right and top
// edges of a 200 x 120 output, where a sprite's quad meets the rasteriser's
// rule for edges; some moving, some nearer or farther than the performer.
Scene TileBorderScene()
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 120;
    Scene scene(kPieces, Dead());
    const float sizes[] = {0.008f, 0.02f, 0.035f};
    const float depths[] = {0.0f, -0.3f, 0.6f};
    const float points[][2] = {{16, 16},  {64, 16},  {112, 48},  {192, 48}, {16, 112}, {96, 112}, {48, 64},
                               {176, 80}, {128, 0},  {0, 32},    {200, 64}, {80, 120}, {196, 60}, {100, 116},
                               {198, 118}, {193, 113}, {160, 96}, {32, 8},  {144, 104}, {192, 112}};
    int i = 0;
    for (const auto& point : points) {
        Piece piece = At(point[0], point[1], kWidth, kHeight, sizes[i % 3], depths[(i / 3) % 3]);
        if (i % 4 == 1) {
            piece.s0.b = 0.4f;
            piece.s0.a = -0.3f;
        }
        piece.s1.b = 0.3f * static_cast<float>(i);
        piece.s2.g = 7.7f * static_cast<float>(i);
        piece.s3.b = 0.45f * static_cast<float>(i);
        scene[static_cast<size_t>(5 * i % kPieces)] = piece;
        ++i;
    }
    return scene;
}

// One large fast piece in front whose reach spans most of the picture, one
// behind it, the rest dead.
Scene WidePieceScene()
{
    Scene scene(kPieces, Dead());
    scene[40] = {{0.5f, 0.45f, 0.6f, 0.3f}, {0.9f, 4.9f, 0.7f, 0.0f}, {0.2f, 31.0f, 0.0f, 1.0f},
                 {-0.4f, 0.0f, 0.5f, 0.0f}};
    scene[41] = {{0.3f, 0.3f, -0.2f, 0.0f}, {0.6f, 4.9f, 2.0f, 0.0f}, {0.15f, 5.0f, 0.0f, 1.0f},
                 {1.0f, 0.0f, 2.5f, 0.0f}};
    return scene;
}

// Sixteen large pieces over a 320 x 192 output, so each shape's edge and
// its melting blob span many pixels: young, mid-life, melting and at their
// last breath, face-on and turned towards edge-on, at rest and fast enough
// for a long shutter, at the performer's depth and in front of it. A
// sprite's quad that cut anything of a piece above the visible floor would
// show here as missing pixels.
Scene CloseUpScene()
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 192;
    Scene scene(kPieces, Dead());
    const float lives[] = {1.0f, 0.75f, 0.45f, 0.3f, 0.18f, 0.08f, 0.6f, 0.38f};
    for (int i = 0; i < 16; ++i) {
        const float px = 40.0f + 80.0f * static_cast<float>(i % 4);
        const float py = 32.0f + 42.0f * static_cast<float>(i / 4);
        Piece piece = At(px, py, kWidth, kHeight, i % 3 == 0 ? 0.2f : 0.14f, i % 5 == 2 ? -0.4f : 0.0f,
                         lives[i % 8]);
        if (i % 4 == 3) { // fast, along a diagonal
            piece.s0.b = 0.9f;
            piece.s0.a = -0.7f;
        }
        piece.s1.b = 0.7f * static_cast<float>(i);  // angle
        piece.s2.g = 13.1f * static_cast<float>(i); // phase
        piece.s3.b = i % 2 == 0 ? 0.0f : 1.25f;    // tilt: face-on, or nearly edge-on
        scene[static_cast<size_t>(6 * i)] = piece;
    }
    return scene;
}

// Where a piece shows, in aspect space, worked out as the render pass must:
// perspective about the frame centre, the reach over stretch, growth,
// flutter (in perspective) and one frame of motion.
struct Placement {
    double cx, cy, size, reach;
};

Placement Place(const Piece& piece, double aspect, const vyx::DebrisMaterial& m)
{
    const double persp = 2.0 / std::max(2.0 + piece.s3.r, 0.35);
    const double cx = aspect * 0.5 + (piece.s0.r * aspect - aspect * 0.5) * persp;
    const double cy = 0.5 + (piece.s0.g - 0.5) * persp;
    const double speed = std::hypot(piece.s0.b * aspect, piece.s0.a) * persp;
    const double size = piece.s2.r * persp;
    const double reach = size * (1.0 + m.mStretch * speed * 8.0) * (1.0 + m.mExpand) * 1.7 +
                         m.mFlutA / std::max(static_cast<double>(m.mFlutW), 1e-3) * persp + speed * kDt * 1.5;
    return {cx, cy, size, reach};
}

const vyx::DebrisMaterial& Material(int row)
{
    return vyx::kDebrisMaterials[static_cast<size_t>(row)];
}

// The row of the material named `name`; kDebrisMaterialCount when none is.
int RowOf(const std::string& name)
{
    return static_cast<int>(std::find(std::begin(vyx::kDebrisMaterialNames), std::end(vyx::kDebrisMaterialNames),
                                      name) -
                            std::begin(vyx::kDebrisMaterialNames));
}

std::string RowName(int row)
{
    std::string name = vyx::kDebrisMaterialNames[static_cast<size_t>(row)];
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// Twenty programs compile slowly on the CPU rasteriser: once per suite.
struct Programs {
    ffglqs::ShaderProgram atlas;
    vyx::DebrisRenderPrograms render;
    bool ready = false;

    bool Compile()
    {
        if (!ready) {
            ready = vyx::CompileDebrisPicturePrograms(atlas, render) && vyx::CompilePlainDebrisPrograms(render);
        }
        return ready;
    }

    void Release()
    {
        atlas.Release();
        vyx::ReleaseDebrisRenderPrograms(render);
        ready = false;
    }
};

class DebrisRenderGLTest : public testing::Test {
protected:
    static void TearDownTestSuite() { programs.Release(); }

    void SetUp() override
    {
        ASSERT_TRUE(programs.Compile());
        ASSERT_TRUE(quad.Initialise());
        SetAtlas(RandomAtlas(5u));
    }

    void TearDown() override
    {
        caller.Release();
        for (ffglqs::RenderTarget& target : state)
            target.Release();
        for (ffglqs::RenderTarget* target : {&effect, &environment, &atlas, &writtenAtlas, &output, &host})
            target->Release();
        vyx::ReleaseDebrisLayers(layers);
        quad.Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static void Upload(ffglqs::RenderTarget& target, const Bytes& picture)
    {
        target.Release();
        ASSERT_TRUE(target.Create(picture.width, picture.height, GL_RGBA8));
        glBindTexture(GL_TEXTURE_2D, target.Texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.data.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    static Bytes ReadBytes(const ffglqs::RenderTarget& target)
    {
        Bytes picture(target.Width(), target.Height());
        ffglqs::ScopedFBOBinding bind(target.Framebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.data.data());
        return picture;
    }

    // The effect, and the light around it that both forms read.
    void SetEffect(const Bytes& picture)
    {
        Upload(effect, picture);
        inputs.effect = effect.Texture();
        inputs.aspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
        const vyx::DebrisEnvironmentSize size = vyx::DebrisEnvironmentSizeFor(picture.width, picture.height);
        environment.Release();
        ASSERT_TRUE(environment.Create(size.width, size.height, GL_RGBA8));
        vyx::DrawDebrisEnvironment(programs.render, quad, environment, inputs);
        inputs.environment = environment.Texture();
    }

    // The render pass reads the atlas the atlas pass wrote; here it is
    // crafted directly.
    void SetAtlas(const Bytes& picture)
    {
        Upload(atlas, picture);
        inputs.atlas = atlas.Texture();
    }

    void SetScene(const Scene& scene)
    {
        ASSERT_EQ(scene.size(), static_cast<size_t>(kPieces));
        for (int s = 0; s < 4; ++s) {
            Picture texels(kPieces, 1);
            for (int i = 0; i < kPieces; ++i) {
                const Piece& piece = scene[static_cast<size_t>(i)];
                const Rgba* values[] = {&piece.s0, &piece.s1, &piece.s2, &piece.s3};
                texels.At(i, 0) = *values[s];
            }
            Fill(state[s], texels);
            inputs.state[s] = state[s].Texture();
        }
    }

    void SetMaterial(int row)
    {
        inputs.material = Material(row);
        inputs.lastDt = kDt;
        inputs.particleClock = kClock;
    }

    // The sprites into the layers for a width x height output.
    void DrawLayers(int width, int height)
    {
        const vyx::DebrisLayerSet set = vyx::DebrisLayersOf(vyx::DebrisShapeVariant(inputs.material));
        const int scale = fullSizeLayers ? 1 : vyx::DebrisLayerScale(set, height);
        if (layers.Width() != width || layers.Height() != height || layers.set != set || layers.scale != scale) {
            ASSERT_TRUE(vyx::CreateDebrisLayers(layers, set, width, height, scale));
        }
        vyx::DrawDebrisLayers(programs.render, quad, layers, inputs);
    }

    // The picture into a fresh output of `format` covering the viewport:
    // through the sprites and their layers, or in the one-pass form.
    void DrawRender(int width, int height, bool sprites, GLenum format = GL_RGBA8)
    {
        const int shape = vyx::DebrisShapeVariant(inputs.material);
        if (sprites)
            DrawLayers(width, height);
        if (output.Width() != width || output.Height() != height || output.Format() != format) {
            output.Release();
            ASSERT_TRUE(output.Create(width, height, format));
        }
        Clear(output, {0.3f, 0.1f, 0.9f, 0.5f}); // the pass must replace all of it
        ffglqs::ScopedFBOBinding bind(output.Framebuffer());
        glViewport(0, 0, width, height);
        if (sprites)
            vyx::DrawDebrisCompose(programs.render, quad, layers, 0, 0, inputs);
        else
            vyx::DrawDebrisRender(programs.render.plain[shape], quad, 0, 0, width, height, inputs);
    }

    Bytes Render(int width, int height, bool sprites)
    {
        DrawRender(width, height, sprites);
        return ReadBytes(output);
    }

    static Programs programs;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget state[4];
    ffglqs::RenderTarget effect;
    ffglqs::RenderTarget environment;
    ffglqs::RenderTarget atlas;
    ffglqs::RenderTarget writtenAtlas;
    vyx::DebrisLayers layers;
    ffglqs::RenderTarget output;
    ffglqs::RenderTarget host; // a host's framebuffer, larger than its viewport
    vyx::DebrisPictureInputs inputs;
    CallerState caller;
    bool fullSizeLayers = false; // colour layers at the output's size, so the sprites can equal the one pass
};

Programs DebrisRenderGLTest::programs;

// Counts the pixels whose bytes differ at all, and reports the first few
// that differ by more than `tolerance`.
int ExpectBytesNear(const Bytes& got, const Bytes& want, int tolerance, const char* what)
{
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    if (got.width != want.width || got.height != want.height)
        return -1;
    int differing = 0;
    int beyond = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const std::uint8_t* g = got.At(x, y);
            const std::uint8_t* w = want.At(x, y);
            int largest = 0;
            for (int k = 0; k < 4; ++k)
                largest = std::max(largest, std::abs(static_cast<int>(g[k]) - static_cast<int>(w[k])));
            differing += largest > 0 ? 1 : 0;
            if (largest <= tolerance)
                continue;
            if (++beyond <= 6)
                ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): got (" << int(g[0]) << ", "
                              << int(g[1]) << ", " << int(g[2]) << ", " << int(g[3]) << "), want ("
                              << int(w[0]) << ", " << int(w[1]) << ", " << int(w[2]) << ", " << int(w[3]) << ")";
        }
    EXPECT_EQ(beyond, 0) << what << ": pixels off by more than " << tolerance;
    return differing;
}

int PixelsDiffering(const Bytes& a, const Bytes& b)
{
    int differing = 0;
    for (size_t k = 0; k < a.data.size(); k += 4)
        differing += std::equal(&a.data[k], &a.data[k] + 4, &b.data[k]) ? 0 : 1;
    return differing;
}

void ExpectPremultiplied(const Bytes& picture, const char* what)
{
    int invalid = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3])
                continue;
            if (++invalid <= 4)
                ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): (" << int(p[0]) << ", " << int(p[1])
                              << ", " << int(p[2]) << ", " << int(p[3]) << ") is not premultiplied";
        }
    EXPECT_EQ(invalid, 0);
}

// ---------------------------------------------------------------------------
// The sprites against the one-pass loop, for every material row (so every
// shape variant with the values it is drawn with) and scenes that stress
// the sprites' quads: many pieces of every kind, pieces on pixel edges and
// at the picture's edges, one piece reaching over most of the picture,
// single pieces fast and near, fluttering far off, growing, and on the floor
// with their shadows, an output larger than the effect, and a transparent
// effect under emissive pieces.

struct SceneCase {
    const char* name;
    Scene (*scene)();
    Rgba (*effect)(float u, float v);
    int effectWidth, effectHeight;
    int width, height; // the output; neither a multiple of 16
    int leastChanged;  // pixels the pieces must change, so the case shows something
};

Scene Lively() { return LivelyScene(17u); }

// One living piece among dead ones that would show if the life test failed.
Scene Alone(const Piece& piece, int index)
{
    Scene scene = DeadScene(41u);
    scene[static_cast<size_t>(index)] = piece;
    return scene;
}

Scene FastNearTheCamera()
{
    return Alone({{0.75f, 0.35f, 0.8f, -0.5f}, {0.8f, 2.2f, 0.0f, 0.0f}, {0.01f, 1.0f, 0.0f, 1.0f},
                  {-0.8f, 0.0f, 0.0f, 0.0f}}, 95);
}

Scene FlutteringFarBehind()
{
    return Alone({{0.8f, 0.85f, -0.1f, 0.2f}, {0.5f, 4.9f, 0.0f, 0.0f}, {0.03f, 1.0f, 0.0f, 1.0f},
                  {2.5f, 0.0f, 0.0f, 0.0f}}, 50);
}

Scene GrowingTopLeft()
{
    return Alone({{0.05f, 0.95f, 0.0f, 0.1f}, {0.7f, -0.9f, 0.0f, 0.0f}, {0.02f, 1.0f, 0.0f, 1.0f}, {}}, 1);
}

Scene OnTheFloor()
{
    Scene scene = Alone({{0.8f, 0.1f, 0.0f, 0.0f}, {0.8f, 4.9f, 0.0f, 0.0f}, {0.05f, 1.0f, 0.0f, 1.0f}, {}}, 24);
    // At its last breath: too faint to shade the floor.
    scene[23] = {{0.3f, 0.1f, 0.0f, 0.0f}, {0.0005f, 4.9f, 0.0f, 0.0f}, {0.05f, 1.0f, 0.0f, 1.0f}, {}};
    return scene;
}

const SceneCase kSceneCases[] = {
    {"lively", Lively, Stage, 200, 120, 200, 120, 1200},
    {"lively_upscaled", Lively, Stage, 116, 68, 232, 136, 1200},
    {"lively_over_nothing", Lively, Transparent, 200, 120, 200, 120, 1200},
    {"pixel_edges", TileBorderScene, Stage, 200, 120, 200, 120, 120},
    {"wide_piece", WidePieceScene, Stage, 200, 120, 200, 120, 400},
    // A lone piece may not show at all (a Digital pixel's flicker hides it
    // now and then, the stage hides one behind it): these only compare, but
    // the floor shadow, over nothing, always shows.
    {"fast_near_the_camera", FastNearTheCamera, Stage, 200, 120, 200, 120, 0},
    {"fluttering_far_behind", FlutteringFarBehind, Transparent, 200, 120, 200, 120, 0},
    {"growing_top_left", GrowingTopLeft, Transparent, 200, 120, 200, 120, 0},
    {"on_the_floor", OnTheFloor, Transparent, 200, 120, 200, 120, 40},
    {"close_ups", CloseUpScene, Stage, 320, 192, 320, 192, 2000},
};

struct SpriteCase {
    int row;
    const SceneCase* scene;
};

void PrintTo(const SpriteCase& c, std::ostream* os) { *os << RowName(c.row) << "_" << c.scene->name; }

std::vector<SpriteCase> SpriteCases()
{
    std::vector<SpriteCase> cases;
    for (const SceneCase& scene : kSceneCases)
        for (int row = 0; row < vyx::kDebrisMaterialCount; ++row)
            cases.push_back({row, &scene});
    return cases;
}

class DebrisSpriteTest : public DebrisRenderGLTest, public testing::WithParamInterface<SpriteCase> {};

TEST_P(DebrisSpriteTest, SpritesEqualTheOnePassLoopAndArePremultiplied)
{
    const SceneCase& c = *GetParam().scene;
    fullSizeLayers = true;
    SetMaterial(GetParam().row);
    SetEffect(Draw(c.effectWidth, c.effectHeight, c.effect));
    SetScene(DeadScene(3u));
    const Bytes nothing = Render(c.width, c.height, false);

    SetScene(c.scene());
    const Bytes plain = Render(c.width, c.height, false);
    const Bytes sprites = Render(c.width, c.height, true);
    // Both compute every piece with the same code and compose the pieces in
    // the same order; the layers keep the sums in half float, which moves a
    // colour by one 8-bit step now and then, as the picture lock allows.
    // Pieces (or gas's layers) blended straight into the output are rounded
    // to its format at each step, as the host's framebuffer holds them: in
    // float they agree as closely, in 8 bits within a few steps.
    const vyx::DebrisLayerSet set = vyx::DebrisLayersOf(vyx::DebrisShapeVariant(inputs.material));
    if (set == vyx::DebrisLayerSet::Direct || set == vyx::DebrisLayerSet::Both) {
        ExpectBytesNear(sprites, plain, 3, "sprites against the one-pass loop, in 8 bits");
        DrawRender(c.width, c.height, false, GL_RGBA32F);
        const Picture plainFloat = ReadBack(output);
        DrawRender(c.width, c.height, true, GL_RGBA32F);
        ExpectPicturesNear(ReadBack(output), plainFloat, 1.0f / 255.0f);
    } else {
        ExpectBytesNear(sprites, plain, 1, "sprites against the one-pass loop");
    }
    ExpectPremultiplied(plain, "one pass");
    ExpectPremultiplied(sprites, "sprites");
    EXPECT_GE(PixelsDiffering(plain, nothing), c.leastChanged) << "the pieces hardly show";
}

INSTANTIATE_TEST_SUITE_P(Scenes, DebrisSpriteTest, testing::ValuesIn(SpriteCases()), [](const auto& info) {
    return RowName(info.param.row) + "_" + info.param.scene->name;
});

// Gas, drawn into smaller layers and filtered up, looks as it does at full
// size (where it equals the one-pass loop): its puffs hold no detail the
// smaller layers lose, so nearly every pixel is within a few levels, in
// every scene, at a small and a large output. Only a sharp line of a
// piece's patch, magnified inside a puff, comes out softer.
TEST_F(DebrisRenderGLTest, GasDrawnSmallerLooksAsAtFullSize)
{
    const int row = RowOf("Gas Fire");
    ASSERT_LT(row, vyx::kDebrisMaterialCount);
    SetMaterial(row);
    // Pieces show patches of the effect, not the noise of the other tests.
    SetAtlas(Draw(kAtlasWidth, kAtlasHeight, Stage));
    const vyx::DebrisLayerSet set = vyx::DebrisLayersOf(vyx::DebrisShapeVariant(inputs.material));
    for (const int height : {540, 1080}) {
        const int width = height * 5 / 3; // the scenes' effects are 5:3
        SCOPED_TRACE(height);
        ASSERT_GT(vyx::DebrisLayerScale(set, height), 1);
        for (const SceneCase& c : kSceneCases) {
            SCOPED_TRACE(c.name);
            SetEffect(Draw(c.effectWidth, c.effectHeight, c.effect));
            SetScene(c.scene());
            fullSizeLayers = true;
            const Bytes full = Render(width, height, true);
            fullSizeLayers = false;
            const Bytes smaller = Render(width, height, true);
            int near = 0;
            double levels = 0.0;
            for (int y = 0; y < full.height; ++y)
                for (int x = 0; x < full.width; ++x) {
                    int largest = 0;
                    for (int k = 0; k < 4; ++k)
                        largest = std::max(largest, std::abs(static_cast<int>(full.At(x, y)[k]) - static_cast<int>(smaller.At(x, y)[k])));
                    near += largest <= 4 ? 1 : 0;
                    levels += largest;
                }
            const double pixels = static_cast<double>(full.width) * static_cast<double>(full.height);
            EXPECT_GE(near / pixels, 0.99) << "pixels within 4 levels";
            EXPECT_LE(levels / pixels, 0.25) << "mean difference in levels";
            ExpectPremultiplied(smaller, "smaller layers");
        }
    }
}

// ---------------------------------------------------------------------------
// Gas's sides are laid on only on the tiles they touch, as their texels
// say once resolved: the output equals the one laid on every tile, and a
// tile is marked only when one of its pixels' filters reaches a texel with
// something in it. Seeded sides with a few lit texels (at the layers' edges
// too), over outputs, layer scales and reduced drawn sizes.

// The layer texels the filter reads for output pixels [first, last] along
// an axis, with `extra` more on each side.
std::pair<int, int> TexelsRead(int first, int last, float layerTexel, int texels, int extra)
{
    auto low = [&](int pixel) {
        return static_cast<int>(std::floor((static_cast<float>(pixel) + 0.5f) * layerTexel * texels - 0.5f));
    };
    return {std::clamp(low(first) - extra, 0, texels - 1), std::clamp(low(last) + 1 + extra, 0, texels - 1)};
}

TEST_F(DebrisRenderGLTest, GasIsLaidOnExactlyTheTilesItTouches)
{
    const int row = RowOf("Gas Fire");
    ASSERT_LT(row, vyx::kDebrisMaterialCount);
    SetMaterial(row);
    std::mt19937 random(20270104u);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 24; ++round) {
        const int width = uniform(40, 330);
        const int height = uniform(30, 200);
        const int scale = uniform(1, 5);
        const vyx::Size drawn = round % 3 == 0 ? vyx::Size{std::max(16, width * uniform(5, 9) / 10),
                                                           std::max(16, height * uniform(5, 9) / 10)}
                                               : vyx::Size{width, height};
        SCOPED_TRACE(testing::Message() << width << "x" << height << " scale " << scale << " drawn " << drawn.width
                                        << "x" << drawn.height);
        ASSERT_TRUE(vyx::CreateDebrisLayers(layers, vyx::DebrisLayerSet::Both, width, height, scale, drawn));
        const int texelsX = layers.resolved[0].Width();
        const int texelsY = layers.resolved[0].Height();
        // A few lit texels per side, the first of them on an edge.
        std::vector<std::array<int, 2>> lit[2];
        for (int side = 0; side < 2; ++side) {
            Picture texels(texelsX, texelsY);
            for (int k = 0; k < uniform(1, 4); ++k) {
                std::array<int, 2> at{uniform(0, texelsX - 1), uniform(0, texelsY - 1)};
                if (k == 0)
                    at[static_cast<size_t>(uniform(0, 1))] = 0;
                lit[side].push_back(at);
                const float a = static_cast<float>(uniform(1, 255)) / 255.0f;
                texels.At(at[0], at[1]) = Premultiplied(0.9f, 0.5f, 0.2f, a);
            }
            glBindTexture(GL_TEXTURE_2D, layers.resolved[side].Texture());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texelsX, texelsY, GL_RGBA, GL_FLOAT, texels.texels.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        Clear(layers.shadow, {0.0f, 0.0f, 0.0f, 0.0f});
        SetEffect(Draw(width, height, Stage));
        inputs.effectFramebuffer = round % 2 == 0 ? effect.Framebuffer() : 0;

        auto render = [&] {
            DrawRender(width, height, false);
            ffglqs::ScopedFBOBinding bind(output.Framebuffer());
            glViewport(0, 0, width, height);
            vyx::DrawDebrisCompose(programs.render, quad, layers, 0, 0, inputs);
            return ReadBytes(output);
        };
        Clear(layers.tiles, {1.0f, 1.0f, 1.0f, 1.0f});
        Clear(layers.frontTiles, {1.0f, 1.0f, 1.0f, 1.0f});
        const Bytes everywhere = render();
        Clear(layers.tiles, {0.0f, 0.0f, 0.0f, 0.0f});
        vyx::MarkLaidTiles(programs.render, quad, layers);
        const Bytes marked = render();
        ExpectBytesNear(marked, everywhere, 0, "laid on the marked tiles against every tile");

        // Each tile marked exactly when its pixels reach a lit texel: the
        // reach of the filter, give or take a texel where a pixel's
        // coordinate falls on a texel boundary.
        const float layerTexelX = static_cast<float>(drawn.width) / static_cast<float>(width * scale * texelsX);
        const float layerTexelY = static_cast<float>(drawn.height) / static_cast<float>(height * scale * texelsY);
        const Bytes tiles[2] = {ReadBytes(layers.tiles), ReadBytes(layers.frontTiles)};
        for (int side = 0; side < 2; ++side)
            for (int ty = 0; ty < tiles[side].height; ++ty)
                for (int tx = 0; tx < tiles[side].width; ++tx) {
                    const int x1 = std::min((tx + 1) * vyx::kTilePixels, width) - 1;
                    const int y1 = std::min((ty + 1) * vyx::kTilePixels, height) - 1;
                    auto reaches = [&](int extra) {
                        const auto [xa, xb] = TexelsRead(tx * vyx::kTilePixels, x1, layerTexelX, texelsX, extra);
                        const auto [ya, yb] = TexelsRead(ty * vyx::kTilePixels, y1, layerTexelY, texelsY, extra);
                        for (const std::array<int, 2>& at : lit[side])
                            if (at[0] >= xa && at[0] <= xb && at[1] >= ya && at[1] <= yb)
                                return true;
                        return false;
                    };
                    const bool isMarked = tiles[side].At(tx, ty)[0] > 127;
                    if (reaches(-1)) {
                        EXPECT_TRUE(isMarked) << "side " << side << " tile " << tx << ", " << ty << " not marked";
                    }
                    if (!reaches(1)) {
                        EXPECT_FALSE(isMarked) << "side " << side << " tile " << tx << ", " << ty << " marked";
                    }
                }
    }
    inputs.effectFramebuffer = 0;
}

// ---------------------------------------------------------------------------
// Without a living piece the output is the effect alone, whatever the dead
// pieces hold: at the effect's own size texel for texel, and stretched
// over a larger viewport it is the effect's bilinear sample at each pixel.

// The effect filtered linearly at uv, clamped at the edges, as GL does.
std::array<float, 4> Bilinear(const Bytes& picture, float u, float v)
{
    const float fx = u * static_cast<float>(picture.width) - 0.5f;
    const float fy = v * static_cast<float>(picture.height) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y, int k) {
        x = std::clamp(x, 0, picture.width - 1);
        y = std::clamp(y, 0, picture.height - 1);
        return static_cast<float>(picture.At(x, y)[k]) / 255.0f;
    };
    std::array<float, 4> result{};
    for (int k = 0; k < 4; ++k) {
        const float bottom = at(x0, y0, k) * (1.0f - tx) + at(x0 + 1, y0, k) * tx;
        const float top = at(x0, y0 + 1, k) * (1.0f - tx) + at(x0 + 1, y0 + 1, k) * tx;
        result[static_cast<size_t>(k)] = bottom * (1.0f - ty) + top * ty;
    }
    return result;
}

Bytes Stretched(const Bytes& picture, int width, int height)
{
    Bytes out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<float, 4> c = Bilinear(picture, (static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                                    (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
            for (int k = 0; k < 4; ++k)
                out.At(x, y)[k] = ToByte(c[static_cast<size_t>(k)]);
        }
    return out;
}

TEST_F(DebrisRenderGLTest, WithoutLivingPiecesTheOutputIsTheEffect)
{
    SetScene(DeadScene(9u));
    const Bytes stage = Draw(200, 120, Stage);
    const Bytes small = Draw(100, 60, Stage);
    for (int row = 0; row < vyx::kDebrisMaterialCount; ++row) {
        SCOPED_TRACE(RowName(row));
        SetMaterial(row);
        for (bool sprites : {false, true}) {
            SCOPED_TRACE(sprites ? "sprites" : "one pass");
            SetEffect(stage);
            ExpectBytesNear(Render(200, 120, sprites), stage, 0, "same size");
            // The filter's weights are fixed point on llvmpipe: one step
            // off the exact bilinear value where neighbours differ much.
            SetEffect(small);
            ExpectBytesNear(Render(200, 120, sprites), Stretched(small, 200, 120), 1, "stretched");
        }
    }
}

// A fast spark's streak fades out inside the piece's reach, the distance
// past which nothing of a piece is drawn: along its direction of flight its
// tail falls below 2 % of the head's alpha before the reach ends, at one and
// at three picture heights a second. Stretched twice, the tail ran on past
// the reach and was cut off there at nearly full brightness.
TEST_F(DebrisRenderGLTest, AFastSparksStreakEndsWithinItsReach)
{
    constexpr int kW = 480;
    constexpr int kH = 270;
    const int row = RowOf("Sparks");
    ASSERT_LT(row, vyx::kDebrisMaterialCount);
    SetMaterial(row);
    SetEffect(Bytes(kW, kH)); // transparent: the spark shows by its glow
    const double aspect = static_cast<double>(kW) / kH;
    for (const float speed : {1.0f, 3.0f}) { // picture heights a second
        SCOPED_TRACE(speed);
        Scene scene(kPieces, Dead());
        Piece spark = At(kW * 0.75f, kH * 0.5f, kW, kH, 0.012f, 0.0f);
        spark.s0.b = speed / static_cast<float>(aspect); // flying right
        scene[7] = spark;
        SetScene(scene);
        DrawRender(kW, kH, false, GL_RGBA32F);
        const Picture out = ReadBack(output);
        const Placement place = Place(spark, aspect, inputs.material);
        const int centreX = static_cast<int>(std::floor(place.cx * kH));
        const int y = static_cast<int>(std::floor(place.cy * kH));
        float head = 0.0f;
        for (int x = 0; x < kW; ++x)
            head = std::max(head, out.At(x, y).a);
        ASSERT_GT(head, 0.5f);
        // The farthest pixel behind the head that still holds 2 % of it.
        double tail = 0.0;
        for (int x = centreX; x >= 0; --x)
            if (out.At(x, y).a >= 0.02f * head)
                tail = place.cx * kH - (x + 0.5);
        EXPECT_GT(tail, 2.0 * place.size * kH) << "the streak runs behind the head";
        EXPECT_LT(tail, place.reach * kH - 1.0) << "the streak is cut at the reach (" << place.reach * kH << " px)";
    }
}

// ---------------------------------------------------------------------------
// In float the output is valid premultiplied colour everywhere, for every
// shape, whatever the glows and the drops' own light add; over a
// transparent effect the pieces still show, the emissive ones by their glow.

class DebrisValidTest : public DebrisRenderGLTest, public testing::WithParamInterface<int> {};

TEST_P(DebrisValidTest, FloatOutputIsValidPremultipliedColour)
{
    SetMaterial(GetParam());
    SetScene(LivelyScene(23u));
    // Bright and opaque on the right, nothing on the left.
    SetEffect(Draw(200, 120, [](float u, float) {
        return u < 0.5f ? Rgba{} : Rgba{1.0f, 0.95f, 0.9f, 1.0f};
    }));
    DrawRender(200, 120, true, GL_RGBA32F);
    const Picture out = ReadBack(output);
    int invalid = 0;
    int shownOverNothing = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const Rgba& p = out.At(x, y);
            const bool valid = p.a >= 0.0f && p.a <= 1.0f && p.r >= 0.0f && p.g >= 0.0f && p.b >= 0.0f &&
                               p.r <= p.a && p.g <= p.a && p.b <= p.a;
            if (!valid && ++invalid <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): (" << p.r << ", " << p.g << ", " << p.b << ", "
                              << p.a << ")";
            if (x < 95 && p.a > 0.25f)
                ++shownOverNothing;
        }
    EXPECT_EQ(invalid, 0);
    EXPECT_GE(shownOverNothing, 50) << "the pieces hardly show over a transparent effect";
}

INSTANTIATE_TEST_SUITE_P(Materials, DebrisValidTest, testing::Range(0, vyx::kDebrisMaterialCount),
                         [](const auto& info) { return RowName(info.param); });

// ---------------------------------------------------------------------------
// Depth decides the layer: a piece flying at the camera (z below -0.05) is
// drawn over an opaque effect; one at the performer's depth or behind it is
// hidden by it and shows only where the effect is transparent.

TEST_F(DebrisRenderGLTest, PiecesInFrontCoverTheEffectAndThoseBehindDoNot)
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 120;
    // Transparent on the left, opaque blue on the right.
    const Bytes stage = Draw(kWidth, kHeight, [](float u, float) {
        return Rgba{0.2f, 0.3f, 0.8f, Smoothstep(0.4f, 0.5f, u)};
    });
    SetEffect(stage);
    // Both pieces' tiles opaque red, so a piece shows as red.
    Bytes red = RandomAtlas(6u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* texel = red.At(x, y);
            texel[0] = 255, texel[1] = 0, texel[2] = 0, texel[3] = 255;
        }
    SetAtlas(red);
    const int overOpaque[2] = {150, 60};
    const int overNothing[2] = {40, 60};

    for (int row : {0, 6}) { // a lit fragment and a glowing light
        SCOPED_TRACE(RowName(row));
        SetMaterial(row);
        for (float z : {-0.6f, -0.06f, -0.05f, 0.0f, 1.5f}) {
            SCOPED_TRACE("z " + std::to_string(z));
            Scene scene(kPieces, Dead());
            scene[0] = At(150.5f, 60.5f, kWidth, kHeight, 0.06f, z);
            scene[1] = At(40.5f, 60.5f, kWidth, kHeight, 0.06f, z);
            SetScene(scene);
            const Bytes out = Render(kWidth, kHeight, true);

            const std::uint8_t* hidden = out.At(overNothing[0], overNothing[1]);
            EXPECT_GT(hidden[3], 64) << "a piece over nothing shows in either layer";
            const std::uint8_t* covered = out.At(overOpaque[0], overOpaque[1]);
            const std::uint8_t* effectThere = stage.At(overOpaque[0], overOpaque[1]);
            if (z < -0.05f) {
                EXPECT_GT(int(covered[0]) - int(effectThere[0]), 64) << "in front, the piece covers the effect";
            } else {
                int changed = 0;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        if (stage.At(x, y)[3] == 255 && !std::equal(out.At(x, y), out.At(x, y) + 4, stage.At(x, y)))
                            ++changed;
                EXPECT_EQ(changed, 0) << "behind, the opaque effect hides the piece";
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The light around each pixel, on its map a quarter of the effect's size:
// at every texel's centre the effect a twentieth of the picture's height to
// either side and above and below, filtered and clamped at the picture's
// edges, averaged, un-premultiplied and weighted by how much of it there
// is; nothing where there is next to nothing. Sizes that do not divide by
// four round the map up, and its texels still sit where their centres are.

TEST_F(DebrisRenderGLTest, EnvironmentMapHoldsTheLightAroundEachTexel)
{
    const struct {
        const char* name;
        Rgba (*effect)(float u, float v);
        int width, height;
    } cases[] = {{"stage", Stage, 200, 120}, {"stage_odd_size", Stage, 203, 117}, {"nothing", Transparent, 64, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes picture = Draw(c.width, c.height, c.effect);
        SetEffect(picture);
        EXPECT_EQ(environment.Width(), (c.width + 3) / 4);
        EXPECT_EQ(environment.Height(), (c.height + 3) / 4);
        const Bytes got = ReadBytes(environment);
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        int checked = 0;
        int off = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(got.width);
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(got.height);
                std::array<float, 4> around{};
                for (const auto& tap : {Bilinear(picture, u + 0.05f / aspect, v), Bilinear(picture, u - 0.05f / aspect, v),
                                        Bilinear(picture, u, v + 0.05f), Bilinear(picture, u, v - 0.05f)})
                    for (int k = 0; k < 4; ++k)
                        around[static_cast<size_t>(k)] += 0.25f * tap[static_cast<size_t>(k)];
                // Un-premultiplying a faint sum magnifies the filter's
                // fixed-point steps, and they decide which side of the
                // threshold a sum near it falls: only sums of some weight
                // are compared level for level, and nothing must come of
                // none at all.
                const float a = around[3];
                if (a > 0.0f && a < 0.1f)
                    continue;
                ++checked;
                for (int k = 0; k < 3; ++k) {
                    const float want = a > 1e-3f ? around[static_cast<size_t>(k)] / a * std::min(a + 0.15f, 1.0f) : 0.0f;
                    const int delta = std::abs(static_cast<int>(got.At(x, y)[k]) - static_cast<int>(ToByte(want)));
                    if (delta > (a > 1e-3f ? 2 : 0) && ++off <= 4)
                        ADD_FAILURE() << "texel (" << x << ", " << y << ") channel " << k << ": got "
                                      << int(got.At(x, y)[k]) << ", want " << int(ToByte(want));
                }
            }
        EXPECT_EQ(off, 0);
        EXPECT_GT(checked, got.width * got.height / 2);
    }
}

// ---------------------------------------------------------------------------
// The atlas pass: a piece born this frame gets, in its tile, the square of
// the effect of side twice its size (picture heights) centred on its birth
// point; every other tile is the previous atlas to the bit.

TEST_F(DebrisRenderGLTest, AtlasCapturesTheBirthPatchAndKeepsTheRest)
{
    // A smooth picture (a few steps between neighbours, so fixed point
    // filter weights stay within one step), different in every channel, so
    // a patch from a wrong place or scale differs by several steps.
    const Bytes stage = Draw(64, 48, [](float u, float v) {
        return Rgba{0.1f + 0.8f * u, 0.05f + 0.9f * v, 0.5f + 0.4f * std::sin(6.0f * u + 4.0f * v),
                    0.55f + 0.45f * u * v};
    });
    SetEffect(stage);
    inputs.previousAtlas = atlas.Texture(); // the random atlas
    const Bytes before = ReadBytes(atlas);
    ASSERT_TRUE(writtenAtlas.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8)); // the written one
    Clear(writtenAtlas, {1.0f, 0.0f, 1.0f, 1.0f});

    Scene scene = DeadScene(51u);
    for (Piece& piece : scene)
        piece.s2.b = 0.0f;
    struct Birth {
        int index;
        float u, v, size;
    };
    // Corners of the atlas, and a patch reaching over the effect's edge.
    const Birth births[] = {{0, 0.5f, 0.5f, 0.1f}, {17, 0.3f, 0.7f, 0.05f}, {95, 0.62f, 0.2f, 0.15f},
                            {11, 0.02f, 0.97f, 0.08f}};
    for (const Birth& birth : births) {
        Piece& piece = scene[static_cast<size_t>(birth.index)];
        piece.s0 = {birth.u, birth.v, 0.3f, -0.2f};
        piece.s1.r = 1.0f;
        piece.s2 = {birth.size, 3.0f, 1.0f, 1.0f};
    }
    SetScene(scene);
    vyx::DrawDebrisAtlas(programs.atlas, quad, writtenAtlas, inputs);
    const Bytes after = ReadBytes(writtenAtlas);

    Bytes want = before;
    for (const Birth& birth : births) {
        const int tx = birth.index % 12;
        const int ty = birth.index / 12;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float lx = (static_cast<float>(x) + 0.5f) / 16.0f - 1.0f;
                const float ly = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
                const std::array<float, 4> c =
                    Bilinear(stage, birth.u + lx * birth.size / inputs.aspect, birth.v + ly * birth.size);
                for (int k = 0; k < 4; ++k)
                    want.At(32 * tx + x, 32 * ty + y)[k] = ToByte(c[static_cast<size_t>(k)]);
            }
    }
    // Born tiles: one step for rounding the filtered value; kept tiles: exact.
    ExpectBytesNear(after, want, 1, "atlas");
    int kept = 0;
    for (int y = 0; y < kAtlasHeight; ++y)
        for (int x = 0; x < kAtlasWidth; ++x) {
            const int tile = 12 * (y / 32) + x / 32;
            if (scene[static_cast<size_t>(tile)].s2.b < 0.5f) {
                kept += std::equal(after.At(x, y), after.At(x, y) + 4, before.At(x, y)) ? 1 : 0;
            }
        }
    EXPECT_EQ(kept, (kPieces - 4) * 32 * 32) << "a tile not born this frame changed";
}

// ---------------------------------------------------------------------------
// Each pass leaves the caller's GL state as it found it. The render pass
// draws into the caller's framebuffer over the caller's viewport, which may
// sit anywhere in it: outside it nothing changes and inside it the picture
// is the one drawn at the origin.

TEST_F(DebrisRenderGLTest, PassesLeaveTheCallersStateAlone)
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 120;
    SetMaterial(7);
    SetEffect(Draw(kWidth, kHeight, Stage));
    SetScene(LivelyScene(61u));
    const Bytes atOrigin = Render(kWidth, kHeight, true);

    ASSERT_TRUE(writtenAtlas.Create(kAtlasWidth, kAtlasHeight, GL_RGBA8));
    inputs.previousAtlas = atlas.Texture();
    caller.SetUp(programs.atlas.Handle());
    vyx::DrawDebrisAtlas(programs.atlas, quad, writtenAtlas, inputs);
    caller.ExpectRestored(writtenAtlas);
    caller.Release();

    // The sprites blend into the layers: the blending found is back after.
    caller.SetUp(programs.atlas.Handle());
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MIN);
    vyx::DrawDebrisLayers(programs.render, quad, layers, inputs);
    caller.ExpectRestored(layers.tiles); // its last draw marks the tiles
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), static_cast<GLint>(GL_SRC_ALPHA));
    EXPECT_EQ(Integer(GL_BLEND_DST_RGB), static_cast<GLint>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), static_cast<GLint>(GL_ONE));
    EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), static_cast<GLint>(GL_ZERO));
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), static_cast<GLint>(GL_FUNC_SUBTRACT));
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_ALPHA), static_cast<GLint>(GL_MIN));
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glDisable(GL_BLEND);
    caller.Release();

    ASSERT_TRUE(host.Create(kWidth + 12, kHeight + 8, GL_RGBA8));
    Clear(host, CallerState::kColour);
    caller.SetUp(programs.atlas.Handle());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host.Framebuffer());
    glViewport(8, 4, kWidth, kHeight);
    vyx::DrawDebrisCompose(programs.render, quad, layers, 8, 4, inputs);

    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(host.Framebuffer()));
    EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(caller.read.Framebuffer()));
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0));
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(TextureOnUnit(unit), 0) << "unit " << unit;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 8);
    EXPECT_EQ(viewport[1], 4);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const Bytes drawn = ReadBytes(host);
    const std::uint8_t untouched[4] = {ToByte(CallerState::kColour.r), ToByte(CallerState::kColour.g),
                                       ToByte(CallerState::kColour.b), ToByte(CallerState::kColour.a)};
    int outside = 0;
    Bytes inside(kWidth, kHeight);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const bool in = x >= 8 && x < 8 + kWidth && y >= 4 && y < 4 + kHeight;
            if (in)
                std::copy(drawn.At(x, y), drawn.At(x, y) + 4, inside.At(x - 8, y - 4));
            else
                outside += std::equal(untouched, untouched + 4, drawn.At(x, y)) ? 0 : 1;
        }
    EXPECT_EQ(outside, 0) << "pixels outside the viewport changed";
    // The quad's uv is interpolated from window positions 8 and 4 pixels
    // further on, which rounds its last bits differently at some pixels; the
    // pieces' edges turn that into one step of 8 bits at a few of them.
    EXPECT_LE(ExpectBytesNear(inside, atOrigin, 1, "offset viewport"), kWidth * kHeight / 100);
}

} // namespace
