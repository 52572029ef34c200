// Which tiles the main pass draws on: a tile is live when any texel the look
// can read from it holds something, however faint or invalid, and dead
// otherwise. A single texel in an empty picture shows whether the reach of
// linear filtering and of the displacement is counted.

#include "fx/passes/TileCullPass.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include "EmbeddedText.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace vyxgl;

namespace {

constexpr int kSize = 96; // the target, the input and the field: 3 x 3 tiles

struct Texel {
    int x, y;
    float value;
};

struct LivenessCase {
    const char* what;
    Texel input;        // alpha of one input texel; value 0 for none
    Texel field;        // wide blur of one field texel; value 0 for none
    float reachUV;
    bool live[3][3];    // [row][column]
};

void Fill(ffglqs::RenderTarget& target, Texel texel, int channel)
{
    std::vector<float> texels(static_cast<size_t>(kSize * kSize * 4), 0.0f);
    texels[static_cast<size_t>((texel.y * kSize + texel.x) * 4 + channel)] = texel.value;
    glBindTexture(GL_TEXTURE_2D, target.Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(TileCullGLTest, ATileIsLiveExactlyWhereTheLookCanReadSomething)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LivenessCase cases[] = {
        {"nothing anywhere", {0, 0, 0.0f}, {0, 0, 0.0f}, 0.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"a faint input texel inside the middle tile", {48, 48, 1e-6f}, {0, 0, 0.0f}, 0.0f,
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"an input texel that is no number", {48, 48, nan}, {0, 0, 0.0f}, 0.0f, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"an input texel at a tile's edge, which filtering reaches from the next", {31, 48, 1.0f}, {0, 0, 0.0f},
         0.0f, {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}},
        {"a field texel's wide blur", {0, 0, 0.0f}, {80, 10, 1e-20f}, 0.0f, {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"the displacement's reach", {48, 48, 1.0f}, {0, 0, 0.0f}, 0.02f, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    };
    vyx::TileCullPrograms programs;
    ASSERT_TRUE(vyx::CompileTileCullPrograms(programs, vyx::text::fx_tiled_vertex));
    ffglqs::FullScreenQuad quad;
    ASSERT_TRUE(quad.Initialise());
    ffglqs::RenderTarget input, field, occupancy, live;
    ASSERT_TRUE(input.Create(kSize, kSize, GL_RGBA32F));
    ASSERT_TRUE(field.Create(kSize, kSize, GL_RGBA32F));
    ASSERT_TRUE(occupancy.Create(3, 3, GL_RGBA8));
    ASSERT_TRUE(live.Create(3, 3, GL_RGBA8));
    for (const LivenessCase& c : cases) {
        Fill(input, c.input, 3);
        Fill(field, c.field, 2);
        vyx::TileCullInputs inputs;
        inputs.workingInput = input.Texture();
        inputs.maskField = field.Texture();
        inputs.target = {kSize, kSize};
        inputs.reachUV = c.reachUV;
        vyx::DrawTileLiveness(programs, quad, occupancy, live, inputs);
        const std::vector<float> got = vyx::test::EffectHarness::ReadTexture(live.Framebuffer(), 3, 3);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(got[static_cast<size_t>((row * 3 + column) * 4)] > 0.5f, c.live[row][column])
                    << c.what << ": tile " << column << ", " << row;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    input.Release();
    field.Release();
    occupancy.Release();
    live.Release();
    quad.Release();
    vyx::ReleaseTileCullPrograms(programs);
}

} // namespace
