// Which tiles the main pass draws on: a tile is live when any texel the look
// can read from it holds something (any input alpha, however faint, or a
// wide blur at the faint floor or above) or is invalid, and dead otherwise.
// A single texel in an empty picture shows whether the reach of linear
// filtering and of the displacement is counted; the displacement reaches
// only as far as the inertia field under the tile allows.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/TargetHelpers.h"
#include "fx/passes/StabilisePass.h"
#include "fx/passes/TileCullPass.h"
#include "host/TestSubject.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include "EmbeddedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

using namespace vyxgl;

namespace {

constexpr int kSize = 96; // the target, the input and the field: 3 x 3 tiles
// The inertia field is a quarter of the target's size, so a tile covers a
// cell of 8 x 8 of its texels.
constexpr int kCell = 8;

struct Texel {
    int x, y;
    float value;
};

struct LivenessCase {
    const char* what;
    Texel input;        // alpha of one input texel; value 0 for none
    Texel field;        // wide blur of one field texel; value 0 for none
    float displacement; // the displacement's length all over the inertia field
    float inertia;
    bool live[3][3];    // [row][column]
};

void Fill(ffglqs::RenderTarget& target, Texel texel, int channel)
{
    const int size = target.Width();
    std::vector<float> texels(static_cast<size_t>(size * size * 4), 0.0f);
    texels[static_cast<size_t>((texel.y * size + texel.x) * 4 + channel)] = texel.value;
    glBindTexture(GL_TEXTURE_2D, target.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A displacement of `length` pointing down-left in the texels of `target`
// whose cells `wanted` says yes to, zero elsewhere.
void FillDisplacement(ffglqs::RenderTarget& target, float length, bool (*wanted)(int cellX, int cellY))
{
    const int size = target.Width();
    std::vector<float> texels(static_cast<size_t>(size * size * 4), 0.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (wanted(x / kCell, y / kCell)) {
                texels[static_cast<size_t>((y * size + x) * 4 + 0)] = -0.6f * length;
                texels[static_cast<size_t>((y * size + x) * 4 + 1)] = -0.8f * length;
            }
    glBindTexture(GL_TEXTURE_2D, target.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool Everywhere(int, int) { return true; }

// The programs and targets of one grid: the target, input and mask field
// `size` texels a side, the inertia field a quarter of that.
struct TileFixture {
    explicit TileFixture(int size) : size(size)
    {
        const vyx::TileGrid grid = vyx::TileGridFor({size, size});
        ok = vyx::CompileTileCullPrograms(programs) && quad.Initialise() &&
             input.Create(size, size, GL_RGBA32F) && field.Create(size, size, GL_RGBA32F) &&
             inertiaField.Create(size / 4, size / 4, GL_RGBA16F) &&
             occupancy.Create(grid.columns, grid.rows, GL_RGBA8) && live.Create(grid.columns, grid.rows, GL_RGBA8);
    }
    ~TileFixture()
    {
        for (ffglqs::RenderTarget* t : {&input, &field, &inertiaField, &occupancy, &live})
            t->Release();
        quad.Release();
        vyx::ReleaseTileCullPrograms(programs);
    }

    // Tile (column, row) is live. The working input's alpha is that of
    // `input` unless another is given, with its tile marks when they are
    // given.
    std::vector<bool> Draw(float inertia, GLuint workingAlpha = 0, GLuint workingInputTiles = 0, float maxUV = 1.0f)
    {
        vyx::TileCullInputs inputs;
        inputs.workingAlpha = workingAlpha != 0 ? workingAlpha : input.Texture();
        inputs.workingInputTiles = workingInputTiles;
        inputs.maxU = inputs.maxV = maxUV;
        inputs.maskField = field.Texture();
        inputs.inertiaField = inertiaField.Texture();
        inputs.target = {size, size};
        inputs.inertia = inertia;
        vyx::DrawTileLiveness(programs, quad, occupancy, live, inputs);
        const std::vector<float> got = vyx::test::EffectHarness::ReadTexture(live.Framebuffer(), live.Width(), live.Height());
        std::vector<bool> tiles;
        for (std::size_t i = 0; i < got.size(); i += 4)
            tiles.push_back(got[i] > 0.5f);
        return tiles;
    }

    int size;
    bool ok = false;
    vyx::TileCullPrograms programs;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget input, field, inertiaField, occupancy, live;
};

TEST(TileCullGLTest, ATileIsLiveExactlyWhereTheLookCanReadSomething)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Texel none{0, 0, 0.0f};
    const Texel centre{48, 48, 1.0f};
    const LivenessCase cases[] = {
        {"nothing anywhere", none, none, 0.0f, 1.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"a faint input texel inside the middle tile", {48, 48, 1e-6f}, none, 0.0f, 1.0f,
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"an input texel that is no number", {48, 48, nan}, none, 0.0f, 1.0f, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"an input texel at a tile's edge, which filtering reaches from the next", {31, 48, 1.0f}, none, 0.0f,
         1.0f, {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}},
        {"a field texel's wide blur at the faint floor", none, {80, 10, vyx::kFaintWideBlur}, 0.0f, 1.0f,
         {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"a field texel's wide blur just below the faint floor", none,
         {80, 10, vyx::kFaintWideBlur * (1.0f - 1e-4f)}, 0.0f, 1.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"a field texel's wide blur that is no number", none, {80, 10, nan}, 0.0f, 1.0f,
         {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"the greatest displacement reaches the next tiles", centre, none, 0.02f, 1.0f,
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"a displacement beyond the limit reaches no further", centre, none, 0.5f, 1.0f,
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"a body at rest moves nothing, whatever Inertia", centre, none, 0.0f, 2.0f,
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"a displacement inside the dead zone moves nothing", centre, none, 0.0014f, 2.0f,
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"a displacement just past the dead zone moves", centre, none, 0.0016f, 1.0f,
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"Inertia 0 moves nothing", centre, none, 0.02f, 0.0f, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"a displacement that is no number bounds nothing", centre, none, nan, 1.0f,
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    };
    TileFixture fixture(kSize);
    ASSERT_TRUE(fixture.ok);
    for (const LivenessCase& c : cases) {
        Fill(fixture.input, c.input, 3);
        Fill(fixture.field, c.field, 2);
        FillDisplacement(fixture.inertiaField, c.displacement, Everywhere);
        const std::vector<bool> live = fixture.Draw(c.inertia);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(live[static_cast<size_t>(row * 3 + column)], c.live[row][column])
                    << c.what << ": tile " << column << ", " << row;
    }
    // The stabiliser's alpha store, one 16-bit channel read as alpha, counts
    // as the input's alpha does: its faintest level in one texel makes that
    // tile live, and nothing else (its alpha read as 1 would make all live).
    Fill(fixture.input, none, 3);
    Fill(fixture.field, none, 2);
    FillDisplacement(fixture.inertiaField, 0.0f, Everywhere);
    ffglqs::RenderTarget settled;
    ASSERT_TRUE(settled.Create(kSize, kSize, vyx::kInputStableAlphaFormat));
    vyx::ReadRedAsAlpha(settled);
    Fill(settled, {48, 48, 1.0f / 65535.0f}, 0);
    const std::vector<bool> live = fixture.Draw(1.0f, settled.Texture());
    for (int tile = 0; tile < 9; ++tile)
        EXPECT_EQ(live[static_cast<size_t>(tile)], tile == 4) << "the alpha store: tile " << tile;
    settled.Release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where the stabiliser marked the tiles of the working input it drew (it
// is transparent black on all others), the marks stand for the search of
// the input. Whatever the input's size against the target's and however
// much of it is padding, every main tile that the search finds live from a
// texel of an input tile is live by that tile's mark, and the marks make
// nothing live that no marked tile's texels reach.
TEST(TileCullGLTest, TheInputsTileMarksStandForItsSearch)
{
    struct Case {
        const char* what;
        int inputSize;
        float maxUV;
    };
    const Case cases[] = {
        {"the input as large as the target", 96, 1.0f},
        {"an input twice the target's size", 192, 1.0f},
        {"an input with a quarter of padding", 128, 0.75f},
        {"an input smaller than the target", 64, 1.0f},
    };
    TileFixture fixture(kSize);
    ASSERT_TRUE(fixture.ok);
    Fill(fixture.field, {0, 0, 0.0f}, 2);
    FillDisplacement(fixture.inertiaField, 0.0f, Everywhere);
    for (const Case& c : cases) {
        ffglqs::RenderTarget input, marks;
        const vyx::TileGrid inputGrid = vyx::TileGridFor({c.inputSize, c.inputSize});
        ASSERT_TRUE(input.Create(c.inputSize, c.inputSize, GL_RGBA32F));
        ASSERT_TRUE(marks.Create(inputGrid.columns, inputGrid.rows, GL_RGBA32F));
        EXPECT_EQ(fixture.Draw(1.0f, input.Texture(), marks.Texture(), c.maxUV), std::vector<bool>(9, false))
            << c.what << ": nothing marked";
        for (int ty = 0; ty < inputGrid.rows; ++ty)
            for (int tx = 0; tx < inputGrid.columns; ++tx) {
                Fill(marks, {tx, ty, 1.0f}, 0);
                const std::vector<bool> byMarks = fixture.Draw(1.0f, input.Texture(), marks.Texture(), c.maxUV);
                std::vector<bool> byAnyTexel(9, false);
                for (const int y : {32 * ty, 32 * ty + 31})
                    for (const int x : {32 * tx, 32 * tx + 31}) {
                        Fill(input, {x, y, 1.0f}, 3);
                        const std::vector<bool> bySearch = fixture.Draw(1.0f, input.Texture(), 0, c.maxUV);
                        for (int t = 0; t < 9; ++t) {
                            EXPECT_TRUE(!bySearch[static_cast<size_t>(t)] || byMarks[static_cast<size_t>(t)])
                                << c.what << ": texel " << x << ", " << y << " makes tile " << t % 3 << ", "
                                << t / 3 << " live, its mark does not";
                            byAnyTexel[static_cast<size_t>(t)] =
                                byAnyTexel[static_cast<size_t>(t)] || bySearch[static_cast<size_t>(t)];
                        }
                    }
                Fill(input, {0, 0, 0.0f}, 3);
                // A mark reaches as far as the tile's own corners do, plus
                // the rounding margin of a texel on each side of the reach.
                int extra = 0;
                for (int t = 0; t < 9; ++t)
                    extra += byMarks[static_cast<size_t>(t)] && !byAnyTexel[static_cast<size_t>(t)] ? 1 : 0;
                EXPECT_LE(extra, 0) << c.what << ": input tile " << tx << ", " << ty;
            }
        input.Release();
        marks.Release();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// 6 x 6 tiles over 6 x 6 cells of the inertia field. The subject sits in
// tile (2, 2); only the tiles whose own pixels can read a displacement
// reach further than themselves.
TEST(TileCullGLTest, OnlyTheDisplacementNearATileWidensIt)
{
    TileFixture fixture(192);
    ASSERT_TRUE(fixture.ok);
    Fill(fixture.input, {80, 80, 1.0f}, 3);
    Fill(fixture.field, {0, 0, 0.0f}, 2);
    struct Case {
        const char* what;
        bool (*moving)(int, int);
        std::vector<std::pair<int, int>> live; // (column, row)
    };
    const Case cases[] = {
        {"a displacement in the far corner leaves the subject's neighbours dead",
         [](int x, int y) { return x == 5 && y == 5; }, {{2, 2}}},
        {"a displacement everywhere makes every neighbour live", Everywhere,
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
    };
    for (const Case& c : cases) {
        FillDisplacement(fixture.inertiaField, 0.02f, c.moving);
        const std::vector<bool> live = fixture.Draw(2.0f);
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column) {
                const bool expected =
                    std::find(c.live.begin(), c.live.end(), std::make_pair(column, row)) != c.live.end();
                EXPECT_EQ(live[static_cast<size_t>(row * 6 + column)], expected)
                    << c.what << ": tile " << column << ", " << row;
            }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The tiles the main pass skips are exactly where the look draws nothing:
// the Orvane look on the moving subject, culled and drawn whole, frame by
// frame with the same clock, gives the same picture, with the body riding
// far (Inertia 2) and on every route to the host's framebuffer.
TEST(TileCullGLTest, TheCulledLookIsTheWholeLook)
{
    constexpr int kW = 480;
    constexpr int kH = 270;
    setenv("VYX_CLOCK_STEP", "0.0333333333", 1); // read by each instance: both clocks agree
    struct Case {
        const char* what;
        float inertia;
        float renderScale; // the option's index: 1 Full, 2 75%
        float material;    // 0 None, 1 Auto
        vyx::Size instantiated; // the viewport the instance was made with
    };
    // A host that never sends a resize renders at another size than it
    // instantiated with: the field, the look's resolution and the tiles
    // then follow different viewports.
    const Case cases[] = {
        {"Inertia 2, straight into the host's framebuffer", 2.0f, 1.0f, 0.0f, {kW, kH}},
        {"Inertia 1 at 75 %", 1.0f, 2.0f, 0.0f, {kW, kH}},
        {"Inertia 2 with debris", 2.0f, 1.0f, 1.0f, {kW, kH}},
        {"Inertia 2, made tall and drawn wide", 2.0f, 1.0f, 0.0f, {200, 400}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::uint8_t>> outputs[2];
        for (int culled = 0; culled < 2; ++culled) {
            vyx::test::EffectHarness harness;
            Qiro_Orvane effect;
            ASSERT_TRUE(harness.Create(kW, kH));
            ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, static_cast<FFUInt32>(c.instantiated.width),
                                                   static_cast<FFUInt32>(c.instantiated.height)}),
                      FF_SUCCESS);
            FXBaseInspector::SetTileCulling(effect, culled == 1);
            ffglqs::ParameterRegistry& params = effect.Parameters();
            params.SetValue(params.IndexOf("Inertia"), c.inertia);
            params.SetValue(params.IndexOf("Render_Scale"), c.renderScale);
            params.SetValue(params.IndexOf("Material"), c.material);
            params.SetValue(params.IndexOf("Debris"), 1.0f);
            for (int frame = 0; frame < 12; ++frame) {
                const vyx::host::Image input = vyx::host::RenderTestSubject(frame, kW, kH, 30.0);
                harness.SetInput(input.rgba, kW, kH);
                ASSERT_EQ(harness.Process(effect, frame / 30.0), FF_SUCCESS);
                outputs[culled].push_back(harness.ReadOutput());
            }
            effect.DeInitGL();
            harness.Release();
        }
        // The tiles' own quads interpolate the coordinates in other last
        // bits than the whole quad. Most colours move by a step at most, but
        // where the chrome's bands or an arc's edge are steep a lone pixel
        // moves by a few; a tile skipped where the look draws is a thousand
        // pixels or more.
        for (size_t frame = 0; frame < outputs[0].size(); ++frame) {
            const std::vector<std::uint8_t>& whole = outputs[0][frame];
            const std::vector<std::uint8_t>& culled = outputs[1][frame];
            size_t beyondAStep = 0;
            for (size_t i = 0; i < whole.size(); ++i)
                beyondAStep += std::abs(int(whole[i]) - int(culled[i])) > 1 ? 1 : 0;
            EXPECT_LE(beyondAStep, whole.size() / 2000) << c.what << ", frame " << frame;
        }
    }
    unsetenv("VYX_CLOCK_STEP");
}

// On the host's framebuffer the tiles the look skips are cleared, and only
// inside the host's viewport: a host that draws the effect into part of a
// larger picture keeps the rest, and gets its scissor box back. Every call
// finds an old opaque picture, which must not show through a skipped tile.
TEST(TileCullGLTest, TheSkippedTilesAreClearedInsideTheViewportOnly)
{
    constexpr int kW = 480;
    constexpr int kH = 270;
    constexpr int kX = 24; // the viewport inside the host's picture
    constexpr int kY = 10;
    constexpr int kOuterW = kW + 40;
    constexpr int kOuterH = kH + 30;
    const GLfloat old[4] = {0.2f, 0.6f, 0.4f, 1.0f};
    setenv("VYX_CLOCK_STEP", "0.0333333333", 1);
    // [0] the whole look at the origin, [1] culled inside the larger picture
    std::vector<std::vector<std::uint8_t>> pictures[2];
    for (int inset = 0; inset < 2; ++inset) {
        vyx::test::EffectHarness harness;
        Qiro_Orvane effect;
        ASSERT_TRUE(inset == 1 ? harness.Create(kOuterW, kOuterH) : harness.Create(kW, kH));
        if (inset == 1)
            harness.SetViewport(kX, kY, kW, kH);
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kW, kH}), FF_SUCCESS);
        FXBaseInspector::SetTileCulling(effect, inset == 1);
        for (int frame = 0; frame < 6; ++frame) {
            glBindFramebuffer(GL_FRAMEBUFFER, harness.OutputFramebuffer());
            glClearBufferfv(GL_COLOR, 0, old);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glScissorIndexed(0, 3, 5, 7, 9); // the host's, with the test off
            // The subject cut off at 55 % of the width, so the tiles on the right are skipped.
            vyx::host::Image input = vyx::host::RenderTestSubject(frame, kW, kH, 30.0);
            for (int y = 0; y < kH; ++y)
                std::fill(input.rgba.begin() + (y * kW + kW * 11 / 20) * 4, input.rgba.begin() + (y + 1) * kW * 4, 0);
            harness.SetInput(input.rgba, kW, kH);
            ASSERT_EQ(harness.Process(effect, frame / 30.0), FF_SUCCESS);
            GLint box[4] = {};
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{3, 5, 7, 9})) << "frame " << frame;
            const std::vector<std::uint8_t> drawn = harness.ReadOutput();
            if (inset == 0) {
                pictures[0].push_back(drawn);
                continue;
            }
            std::vector<std::uint8_t> inside;
            int outsideChanged = 0;
            for (int y = 0; y < kOuterH; ++y)
                for (int x = 0; x < kOuterW; ++x) {
                    const std::uint8_t* p = &drawn[static_cast<size_t>((y * kOuterW + x) * 4)];
                    if (x >= kX && x < kX + kW && y >= kY && y < kY + kH)
                        inside.insert(inside.end(), p, p + 4);
                    else
                        outsideChanged += p[0] == 51 && p[1] == 153 && p[2] == 102 && p[3] == 255 ? 0 : 1;
                }
            EXPECT_EQ(outsideChanged, 0) << "frame " << frame << ": pixels outside the viewport changed";
            pictures[1].push_back(inside);
        }
        effect.DeInitGL();
        harness.Release();
    }
    // Window positions further on round the quads' coordinates in other
    // last bits, as for the culled look above; a skipped tile that kept the
    // old picture differs in a thousand pixels or more.
    ASSERT_EQ(pictures[1].size(), pictures[0].size());
    for (size_t frame = 0; frame < pictures[0].size(); ++frame) {
        // The subject shows, and most of the viewport is transparent.
        size_t shown = 0;
        for (size_t i = 3; i < pictures[0][frame].size(); i += 4)
            shown += pictures[0][frame][i] > 0 ? 1 : 0;
        EXPECT_GT(shown, static_cast<size_t>(kW * kH / 20)) << "frame " << frame;
        EXPECT_LT(shown, static_cast<size_t>(kW * kH / 2)) << "frame " << frame;
        size_t beyondAStep = 0;
        for (size_t i = 0; i < pictures[0][frame].size(); ++i)
            beyondAStep += std::abs(int(pictures[0][frame][i]) - int(pictures[1][frame][i])) > 1 ? 1 : 0;
        EXPECT_LE(beyondAStep, pictures[0][frame].size() / 2000) << "frame " << frame;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    unsetenv("VYX_CLOCK_STEP");
}

} // namespace
