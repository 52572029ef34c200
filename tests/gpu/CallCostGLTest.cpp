// What a call costs the host beyond its draws: the GL queries it makes (on
// a driver that runs GL on a thread of its own each one waits for it), and
// work that must not be redone or retried on every frame: compiling, and
// asking again for targets the driver could not make.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/DebrisRenderPass.h"
#include "host/TestSubject.h"
#include "sdk/HostGLState.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using vyx::test::EffectHarness;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;

// ---- Counting the plugin's GL calls ----------------------------------------
// The plugin calls GL through the function table it loaded; for the length
// of a Counting scope the entries that ask GL something, and those that
// compile, go through counters first.

int gQueries = 0;
int gShaderCompiles = 0;

#define VYX_COUNTED_QUERIES(X)                                                                                 \
    X(GLenum, glGetError, (void), ())                                                                          \
    X(void, glGetIntegerv, (GLenum p, GLint * d), (p, d))                                                      \
    X(void, glGetBooleanv, (GLenum p, GLboolean * d), (p, d))                                                  \
    X(GLboolean, glIsEnabled, (GLenum c), (c))                                                                 \
    X(GLboolean, glIsTexture, (GLuint t), (t))                                                                 \
    X(GLboolean, glIsQuery, (GLuint q), (q))                                                                   \
    X(GLenum, glCheckFramebufferStatus, (GLenum t), (t))                                                       \
    X(void, glGetShaderiv, (GLuint s, GLenum p, GLint * d), (s, p, d))                                         \
    X(void, glGetProgramiv, (GLuint s, GLenum p, GLint * d), (s, p, d))                                        \
    X(GLint, glGetUniformLocation, (GLuint s, const GLchar* n), (s, n))                                        \
    X(void, glGetQueryObjectiv, (GLuint q, GLenum p, GLint * d), (q, p, d))                                    \
    X(void, glGetQueryObjectui64v, (GLuint q, GLenum p, GLuint64 * d), (q, p, d))

#define VYX_SAVED(ret, name, params, args) ret(VYX_GLAPI* saved_##name) params = nullptr;
VYX_COUNTED_QUERIES(VYX_SAVED)
#undef VYX_SAVED
GLuint(VYX_GLAPI* saved_glCreateShader)(GLenum) = nullptr;

#define VYX_COUNTER(ret, name, params, args)                                                                   \
    ret VYX_GLAPI counted_##name params                                                                        \
    {                                                                                                          \
        ++gQueries;                                                                                            \
        return saved_##name args;                                                                              \
    }
VYX_COUNTED_QUERIES(VYX_COUNTER)
#undef VYX_COUNTER

GLuint VYX_GLAPI counted_glCreateShader(GLenum type)
{
    ++gShaderCompiles;
    return saved_glCreateShader(type);
}

class Counting {
public:
    Counting()
    {
#define VYX_SWAP(ret, name, params, args)                                                                      \
    saved_##name = vyxgl::name;                                                                                \
    vyxgl::name = counted_##name;
        VYX_COUNTED_QUERIES(VYX_SWAP)
#undef VYX_SWAP
        saved_glCreateShader = vyxgl::glCreateShader;
        vyxgl::glCreateShader = counted_glCreateShader;
        gQueries = gShaderCompiles = 0;
    }
    ~Counting()
    {
#define VYX_RESTORE(ret, name, params, args) vyxgl::name = saved_##name;
        VYX_COUNTED_QUERIES(VYX_RESTORE)
#undef VYX_RESTORE
        vyxgl::glCreateShader = saved_glCreateShader;
    }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

class CallCostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Create(kWidth, kHeight));
        ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    }
    void TearDown() override
    {
        effect.DeInitGL();
        harness.Release();
    }

    void Set(const std::map<std::string, float>& values)
    {
        ffglqs::ParameterRegistry& params = effect.Parameters();
        for (const auto& [name, value] : values) {
            ASSERT_GE(params.IndexOf(name), 0) << name;
            params.SetValue(params.IndexOf(name), value);
        }
    }

    FFResult Frame()
    {
        const vyx::host::Image input = vyx::host::RenderTestSubject(frame, kWidth, kHeight, 30.0);
        harness.SetInput(input.rgba, kWidth, kHeight, 4);
        const FFResult result = harness.Process(effect, frame / 30.0);
        ++frame;
        return result;
    }

    Qiro_Orvane effect;
    EffectHarness harness;
    int frame = 0;
};

struct RouteCase {
    const char* name;
    std::map<std::string, float> settings;
};

// Whatever the route, the effect's switches and the passes a frame runs, a
// call asks GL the same few questions: those of the host's state, read
// once, and whether the input is a texture. No pass asks anything.
TEST_F(CallCostTest, ACallAsksAFixedNumberOfQuestions)
{
    const RouteCase routes[] = {
        {"direct", {}},
        {"scaled", {{"Render_Scale", 3.0f}}},
        {"debris, four layers, in motion", {{"Material", 8.0f},
                                            {"Debris", 1.0f}, {"Motion_Mode", 1.0f}}},
        {"debris, lit, scaled", {{"Material", 2.0f}, {"Debris", 1.0f}, {"Volume_3D", 1.0f}, {"Render_Scale", 2.0f}}},
    };
    const int expected = ffglqs::HostGLState::QueryCount(effect.TextureUnitsUsed()) + 1;
    for (const RouteCase& route : routes) {
        SCOPED_TRACE(route.name);
        Set(route.settings);
        for (int k = 0; k < 3; ++k) // every target made
            ASSERT_EQ(Frame(), FF_SUCCESS);
        for (int k = 0; k < 3; ++k) {
            const Counting counting;
            ASSERT_EQ(Frame(), FF_SUCCESS);
            EXPECT_EQ(gQueries, expected) << "frame " << k;
        }
    }
    std::printf("GL queries per call: %d\n", expected);
}

} // namespace
