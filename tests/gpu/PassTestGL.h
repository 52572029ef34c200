#pragma once
// What the tests of the fixed passes share: float targets filled with
// crafted pictures, read back exactly, compared texel by texel, and the
// GL state a draw leaves for its caller.

#include "sdk/GLFunctions.h"
#include "sdk/RenderTarget.h"
#include "sdk/ScopedBindings.h"
#include "tests/reference/MaskFieldReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vyx::test {

using vyx::ref::Picture;
using vyx::ref::Rgba;

static_assert(sizeof(Rgba) == 4 * sizeof(float), "Rgba is read back as four packed floats");

inline Rgba Premultiplied(float r, float g, float b, float a)
{
    return {r * a, g * a, b * a, a};
}

inline Rgba Grey(float straight, float a = 1.0f)
{
    return Premultiplied(straight, straight, straight, a);
}

inline GLint Integer(GLenum name)
{
    GLint value = -1;
    vyxgl::glGetIntegerv(name, &value);
    return value;
}

inline GLint TextureOnUnit(int unit)
{
    vyxgl::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const GLint texture = Integer(GL_TEXTURE_BINDING_2D);
    vyxgl::glActiveTexture(GL_TEXTURE0);
    return texture;
}

// (Re)creates `target` in full float at the picture's size and fills it, so
// the pass reads exactly the values written.
inline void Fill(ffglqs::RenderTarget& target, const Picture& picture)
{
    target.Release();
    ASSERT_TRUE(target.Create(picture.width, picture.height, GL_RGBA32F));
    vyxgl::glBindTexture(GL_TEXTURE_2D, target.Texture());
    vyxgl::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    vyxgl::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA,
                           GL_FLOAT, picture.texels.data());
    vyxgl::glBindTexture(GL_TEXTURE_2D, 0);
}

inline Picture ReadBack(const ffglqs::RenderTarget& target)
{
    Picture picture(target.Width(), target.Height());
    ffglqs::ScopedFBOBinding bind(target.Framebuffer());
    vyxgl::glPixelStorei(GL_PACK_ALIGNMENT, 4);
    vyxgl::glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_FLOAT,
                        picture.texels.data());
    return picture;
}

inline void Clear(const ffglqs::RenderTarget& target, const Rgba& colour)
{
    ffglqs::ScopedFBOBinding bind(target.Framebuffer());
    vyxgl::glViewport(0, 0, target.Width(), target.Height());
    vyxgl::glClearColor(colour.r, colour.g, colour.b, colour.a);
    vyxgl::glClear(GL_COLOR_BUFFER_BIT);
}

// Reports the first few texels whose channels differ by more than
// `tolerance`, and how many do.
inline void ExpectPicturesNear(const Picture& got, const Picture& want, float tolerance)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    auto near = [tolerance](float g, float w) { return std::fabs(g - w) <= tolerance; };
    int mismatches = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            const Rgba& g = got.At(x, y);
            const Rgba& w = want.At(x, y);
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

// A caller's GL state as a host leaves it around a pass: different draw and
// read framebuffers, a program in use and a unit other than 0 active. After
// the pass the framebuffer bindings must be the caller's again, no program
// bound, unit 0 active, every unit a pass may use empty, the viewport at the
// pass's target and no error raised; the caller's picture must be unchanged.
class CallerState {
public:
    void SetUp(GLuint someProgram)
    {
        ASSERT_TRUE(draw.Create(8, 8, GL_RGBA8));
        ASSERT_TRUE(read.Create(8, 8, GL_RGBA8));
        Clear(draw, kColour);
        vyxgl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw.Framebuffer());
        vyxgl::glBindFramebuffer(GL_READ_FRAMEBUFFER, read.Framebuffer());
        vyxgl::glUseProgram(someProgram);
        vyxgl::glActiveTexture(GL_TEXTURE0 + 2);
    }

    void ExpectRestored(const ffglqs::RenderTarget& passTarget)
    {
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(draw.Framebuffer()));
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(read.Framebuffer()));
        EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0));
        for (int unit = 0; unit < 8; ++unit)
            EXPECT_EQ(TextureOnUnit(unit), 0) << "unit " << unit;
        GLint viewport[4] = {};
        vyxgl::glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], passTarget.Width());
        EXPECT_EQ(viewport[3], passTarget.Height());
        EXPECT_EQ(vyxgl::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        vyxgl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ExpectPicturesNear(ReadBack(draw), Picture(8, 8, kColour), 1e-6f);
    }

    void Release()
    {
        vyxgl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        vyxgl::glUseProgram(0);
        vyxgl::glActiveTexture(GL_TEXTURE0);
        draw.Release();
        read.Release();
    }

    // Exact in 8 bits, so the read-back compares equal.
    static constexpr Rgba kColour = {0.2f, 0.4f, 0.6f, 1.0f};

    ffglqs::RenderTarget draw;
    ffglqs::RenderTarget read;
};

} // namespace vyx::test
