// The probe itself: it reports bad runs instead of drawing garbage, and leaves the GL state of
// the test context as it found it, so one probe cannot change what the next one reads.

#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/ProbeCompare.h"
#include "tests/gpu/ShaderProbe.h"

#include "sdk/RenderTarget.h"

#include <gtest/gtest.h>

#include <string>

using namespace vyxgl;

namespace vyx::test {
namespace {

using ref::Vec4;

// Only for state that is a single integer: a name that returns more, such as GL_VIEWPORT with its
// four, would write past `value`, so the viewport is read into an array below.
GLint Get(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

TEST(ShaderProbeGLTest, LeavesFramebuffersViewportProgramAndUnitsAsItFoundThem)
{
    ffglqs::RenderTarget host;
    ASSERT_TRUE(host.Create(8, 8, GL_RGBA8));
    glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
    // An offset, partial viewport differs from both the host's full 8x8 and the probe's own 2x1
    // picture, so a probe that reset it to either would be caught.
    glViewport(1, 2, 5, 6);

    ProbeRun run;
    // Two cases and no width give a picture two columns wide, and At(1) below reads the second
    // case.
    run.args = {{{1.0f, 2.0f, 3.0f, 4.0f}}, {{5.0f, 6.0f, 7.0f, 8.0f}}};
    run.textures["inputTexture"] = SolidTexture(0, {0.5f, 0.5f, 0.5f, 1.0f});
    // Zero texels here and in `inertiaField` keep bodyVel() from adding to the expected sum.
    run.textures["physField"] = SolidTexture(5, {});
    run.textures["inertiaField"] = SolidTexture(7, {});
    run.textures["echoTex3"] = SolidTexture(12, {0.25f, 0.0f, 0.0f, 1.0f});
    run.fragmentSource = ProbeLibrarySource(
        "vec4 probe() { return arg( 0 ) + srcPM( vec2( 0.5 ) ) + echoAt( 3, vec2( 0.5 ) ) + vec4( bodyVel( vec2( 0.5 ) ), 0.0, 0.0 ); }");
    const ProbeResult result = RunProbe(run);
    ASSERT_TRUE(result.ok) << result.error;
    // Red is 5 + 0.5 + 0.25 = 5.75 and alpha is 8 + 1 + 1 = 10, so a texture bound to the wrong
    // unit would change the sum.
    EXPECT_TRUE(Near(result.At(1), {5.75f, 6.5f, 7.5f, 10.0f}, 1e-6f)) << "the probe read its inputs";

    // GL_FRAMEBUFFER set both bindings, so each is checked: restoring just one would leave the
    // other on the probe's target.
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(host.Framebuffer()));
    EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(host.Framebuffer()));
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 5);
    EXPECT_EQ(viewport[3], 6);
    EXPECT_EQ(Get(GL_CURRENT_PROGRAM), 0);
    // Must come before the loop, which changes the active unit itself.
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0));
    for (int unit = 0; unit < 16; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), 0) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.Release();
}

TEST(ShaderProbeGLTest, RejectsABadRunWithAReason)
{
    const std::string source = ProbeLibrarySource("vec4 probe() { return arg( 0 ); }");
    struct BadRun {
        const char* what;
        ProbeRun run;
        const char* reason;
    };
    BadRun bad[] = {
        {"no size and no cases", {}, "positive size"},
        {"cases of different lengths", {}, "same, non-zero number of arguments"},
        {"too few texels", {}, "texels for its size"},
        {"the arguments' unit", {}, "allowed 0..14"},
        {"a probe that does not compile", {}, "does not compile"},
    };
    for (BadRun& b : bad)
        b.run.fragmentSource = source;
    bad[1].run.args = {{{}}, {{}, {}}};
    // A valid width gets this run past the size check, so the texel count is what rejects it: 2 x
    // 2 needs four and three are left.
    bad[2].run.width = 1;
    bad[2].run.textures["maskField"] = SolidTexture(1, {}, 2, 2);
    bad[2].run.textures["maskField"].texels.pop_back();
    bad[3].run.width = 1;
    bad[3].run.textures["preTex"] = SolidTexture(15, {});
    bad[4].run.width = 1;
    bad[4].run.fragmentSource = ProbeLibrarySource("vec4 probe() { return undefinedThing; }");

    // The failed compile writes its log to standard error; it is expected there.
    for (const BadRun& b : bad) {
        const ProbeResult result = RunProbe(b.run);
        EXPECT_FALSE(result.ok) << b.what;
        // Matching the reason shows that the intended check refused the run, not an earlier one.
        EXPECT_NE(result.error.find(b.reason), std::string::npos) << b.what << ": " << result.error;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace vyx::test
