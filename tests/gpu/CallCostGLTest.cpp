// What a call costs the host beyond its draws: the GL queries it makes (on
// a driver that runs GL on a thread of its own each one waits for it), and
// work that must not be redone or retried on every frame: compiling, and
// asking again for targets the driver could not make.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/CreationRetry.h"
#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/DebrisRenderPass.h"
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
    X(void, glGetIntegeri_v, (GLenum p, GLuint i, GLint * d), (p, i, d))                                       \
    X(void, glGetBooleani_v, (GLenum p, GLuint i, GLboolean * d), (p, i, d))                                   \
    X(GLboolean, glIsEnabledi, (GLenum c, GLuint i), (c, i))                                                   \
    X(void, glGetTexLevelParameteriv, (GLenum t, GLint l, GLenum p, GLint * d), (t, l, p, d))                  \
    X(const GLubyte*, glGetStringi, (GLenum n, GLuint i), (n, i))                                              \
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

// ---- Counting the target creations the driver is asked for ----------------

struct Refusal {
    GLenum format = 0;
    int width = 0; // 0: any size
    int height = 0;
    bool refuse = false; // false: count only
};

Refusal gRefusal;
int gAsked = 0;

bool Matches(int width, int height, GLenum format)
{
    return format == gRefusal.format && (gRefusal.width == 0 || (width == gRefusal.width && height == gRefusal.height));
}

// Counts the creations of targets of one kind and refuses them on request,
// as a driver out of memory does, for the length of a scope.
class Refusing {
public:
    explicit Refusing(Refusal refusal)
    {
        gRefusal = refusal;
        gAsked = 0;
        ffglqs::RenderTarget::SetCreationVeto([](int width, int height, GLenum format) {
            if (!Matches(width, height, format))
                return false;
            ++gAsked;
            return gRefusal.refuse;
        });
    }
    ~Refusing() { ffglqs::RenderTarget::SetCreationVeto(nullptr); }
    Refusing(const Refusing&) = delete;
    Refusing& operator=(const Refusing&) = delete;
};

// The first material (option value) whose pieces fill the given layers.
float MaterialWithLayers(vyx::DebrisLayerSet set, float after = 1.0f)
{
    for (int row = 0; row < vyx::kDebrisMaterialCount; ++row) {
        const float option = static_cast<float>(row + 2);
        const int shape = vyx::DebrisShapeVariant(vyx::kDebrisMaterials[static_cast<size_t>(row)]);
        if (option > after && vyx::DebrisLayersOf(shape) == set)
            return option;
    }
    ADD_FAILURE() << "no material fills layer set " << static_cast<int>(set);
    return 0.0f;
}

// The effect's clock steps by half a second a call, which makes the retry's
// pause four calls long. An instance reads the step when it is made.
struct HalfSecondClock {
    HalfSecondClock() { setenv("VYX_CLOCK_STEP", "0.5", 1); }
    ~HalfSecondClock() { unsetenv("VYX_CLOCK_STEP"); }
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

    FFResult Frame() { return harness.ProcessTestSubject(effect, frame++, 30.0); }

    HalfSecondClock clock; // before the effect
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
        {"debris, four layers, in motion", {{"Material", MaterialWithLayers(vyx::DebrisLayerSet::Both)},
                                            {"Debris", 1.0f}, {"Motion_Mode", 1.0f}}},
        {"debris, lit, scaled", {{"Material", 2.0f}, {"Debris", 1.0f}, {"Volume_3D", 1.0f}, {"Render_Scale", 2.0f}}},
    };
    // The host's state, read once: the draw and read framebuffers, viewport
    // 0 and its scissor box (4); the active unit, program, vertex array,
    // array and pixel-unpack buffers (5); a texture and a sampler on each of
    // the 15 units up to the working input's alpha on 14 (30); blending, its
    // two equations and four factors and the colour mask on each of the 4
    // draw buffers a pass writes at once (32); the polygon mode and provoking
    // vertex (2); 11 capabilities; the clip origin and depth mode where the
    // context can change them (2). Then whether the input is a texture (1).
    ASSERT_EQ(effect.TextureUnitsUsed(), 15);
    const int expected = vyxgl::extras.glClipControl != nullptr ? 87 : 85;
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

// The one-pass debris form, which stands in when the layers cannot be made,
// is compiled at set-up with every other program: the frames that draw it
// compile nothing.
TEST_F(CallCostTest, TheOnePassDebrisFormIsCompiledAtSetUp)
{
    Set({{"Material", MaterialWithLayers(vyx::DebrisLayerSet::Solid)}, {"Debris", 1.0f}});
    const Refusing layers({GL_RGBA16F, kWidth, kHeight, true});
    const Counting counting;
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gShaderCompiles, 0);
    EXPECT_GE(gAsked, 1) << "the layers were refused";
}

// A set of targets the driver could not make is asked for once, then again
// only when what is wanted changes or after a pause: a driver out of memory
// is not asked the same question at every frame.
TEST_F(CallCostTest, ARefusedTargetIsAskedForAgainOnlyOnAChangeOrAfterAPause)
{
    const float solid = MaterialWithLayers(vyx::DebrisLayerSet::Solid);
    Set({{"Material", solid}, {"Debris", 1.0f}});
    const Refusing layers({GL_RGBA16F, kWidth, kHeight, true});
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 1);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 1) << "the same layers, within the pause";

    Set({{"Material", MaterialWithLayers(vyx::DebrisLayerSet::Solid, solid)}});
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 2) << "another material";
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 2);

    // Four frames of half a second: the pause is over.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 3) << "after the pause";
}

// The field set fails the frame when it cannot be made, and is not asked
// for again until the viewport changes its size or the pause is over.
TEST_F(CallCostTest, ARefusedFieldSetFailsFramesWithoutAskingAgain)
{
    const Refusing fields({GL_RGBA32F, 0, 0, true});
    EXPECT_EQ(Frame(), FF_FAIL);
    const int first = gAsked;
    EXPECT_GE(first, 1);
    EXPECT_EQ(Frame(), FF_FAIL);
    EXPECT_EQ(gAsked, first) << "within the pause";

    ASSERT_EQ(effect.Resize({0, 0, kWidth, kWidth}), FF_SUCCESS);
    EXPECT_EQ(Frame(), FF_FAIL);
    EXPECT_EQ(gAsked, 2 * first) << "a new field size";

    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Frame(), FF_FAIL);
    EXPECT_EQ(gAsked, 2 * first);
    EXPECT_EQ(Frame(), FF_FAIL);
    EXPECT_EQ(gAsked, 3 * first) << "after the pause";
}

// A family released after its feature was off for the idle pause keeps the
// retry rule when it comes back: refused, it is asked for once, then again
// only after the pause, and the frames go on without it.
TEST_F(CallCostTest, AReleasedFamilyRefusedOnItsReturnIsNotAskedForAtEveryFrame)
{
    const int width = kWidth + 4; // the stabilised input keeps the padded input's size
    const int height = kHeight + 4;
    Set({{"Motion_Mode", 1.0f}});
    ASSERT_EQ(Frame(), FF_SUCCESS);
    ASSERT_GT(effect.TargetMemory().reveal, 0);
    Set({{"Motion_Mode", 0.0f}});
    for (int k = 0; k < 6; ++k) // three seconds
        ASSERT_EQ(Frame(), FF_SUCCESS);
    ASSERT_EQ(effect.TargetMemory().reveal, 0) << "released";

    const Refusing reveal({GL_R32F, width, height, true});
    Set({{"Motion_Mode", 1.0f}});
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 1);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 1) << "within the pause";
    EXPECT_GT(effect.TargetMemory().stabilisation, 0) << "the stabiliser runs on without the reveal";
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 2) << "after the pause";
}

// Materials whose pieces fill as many layers share the layers: switching
// between them relabels the layers instead of making them anew.
TEST_F(CallCostTest, MaterialsWithAsManyLayersShareThem)
{
    const Refusing layers({GL_RGBA16F, kWidth, kHeight, false});
    const float solid = MaterialWithLayers(vyx::DebrisLayerSet::Solid);
    const float glowing = MaterialWithLayers(vyx::DebrisLayerSet::Glowing);
    Set({{"Material", solid}, {"Debris", 1.0f}});
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 2) << "two layers made";
    for (float material : {glowing, solid, MaterialWithLayers(vyx::DebrisLayerSet::Solid, solid), glowing}) {
        Set({{"Material", material}});
        ASSERT_EQ(Frame(), FF_SUCCESS);
    }
    EXPECT_EQ(gAsked, 2) << "none made again";
    Set({{"Material", MaterialWithLayers(vyx::DebrisLayerSet::Both)}});
    ASSERT_EQ(Frame(), FF_SUCCESS);
    EXPECT_EQ(gAsked, 8) << "four layers for pieces that are partly light, and the two they resolve into";
}

} // namespace
