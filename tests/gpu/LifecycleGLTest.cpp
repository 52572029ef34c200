// The GL set-up and release of an instance as instantiation runs it.

#include "fx/FXBase.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>

using namespace vyxgl;

namespace {

// Runs effect instances through set-up, release and destruction on a real GL context and checks
// results, release counts and GL errors. CountingEffect is the probe: vyx::SetUpInstance drives
// its InitPasses and ReleasePasses overrides, and the tests then read the counter and the main
// program's state. ClearedGLTable and the loader test work on the global entry point table
// instead. The context is shared, so a test that releases it makes it current again before it
// ends.
const FFGLViewportStruct kViewport = {0, 0, 64, 36};

// Declares neither fragColor nor Level, so it compiles only with the declarations the effect puts
// around it; Level matches the parameter the constructor adds.
const char* const kPlainBody = "void main() { fragColor = vec4( Level ); }\n";

class CountingEffect : public FXBase {
public:
    explicit CountingEffect(const char* body = kPlainBody, bool failPasses = false)
        : failPasses(failPasses)
    {
        AddRangeParam("Level", 0.0f, 1.0f, 0.5f);
        SetupEffect(body, false, 0, 0);
    }
    // With failPasses set, the base version is skipped, so the failure comes after the main
    // program was built from a valid body.
    FFResult InitPasses() override { return failPasses ? FF_FAIL : FXBase::InitPasses(); }
    void ReleasePasses() override
    {
        // Counts calls, not freed objects: a repeated release still adds one.
        ++releases;
        FXBase::ReleasePasses();
    }
    bool MainReady() { return MainProgram().IsReady(); }

    int releases = 0;
    bool failPasses;
};

TEST(LifecycleGLTest, ABodyThatDoesNotCompileFailsTheSetUpAndReleasesTwice)
{
    CountingEffect effect("void main() { fragColor = undefinedThing; }");
    // Capture has to start before the set-up, which is what writes the shader log.
    testing::internal::CaptureStderr();
    const FFResult result = vyx::SetUpInstance(effect, kViewport);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FF_FAIL);
    EXPECT_NE(log.find("Fragment Shader error:"), std::string::npos) << log;
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << "the compiler's log follows the prefix";
    EXPECT_EQ(effect.releases, 2);
    EXPECT_FALSE(effect.MainReady());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(LifecycleGLTest, AFailingPassSetUpFailsTheInstanceAndFreesTheMainProgram)
{
    CountingEffect effect(kPlainBody, true);
    EXPECT_EQ(vyx::SetUpInstance(effect, kViewport), FF_FAIL);
    EXPECT_EQ(effect.releases, 2);
    EXPECT_FALSE(effect.MainReady());
}

TEST(LifecycleGLTest, ReleaseRunsTwiceWithoutHarm)
{
    CountingEffect effect;
    ASSERT_EQ(vyx::SetUpInstance(effect, kViewport), FF_SUCCESS);
    EXPECT_TRUE(effect.MainReady());
    EXPECT_EQ(effect.Viewport().width, 64u);
    effect.DeInitGL();
    effect.DeInitGL();
    // One per DeInitGL call, so the successful set-up added none.
    EXPECT_EQ(effect.releases, 2);
    EXPECT_FALSE(effect.MainReady());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(LifecycleGLTest, ASecondSetUpAfterReleaseWorks)
{
    CountingEffect effect;
    ASSERT_EQ(vyx::SetUpInstance(effect, kViewport), FF_SUCCESS);
    effect.DeInitGL();
    ASSERT_EQ(vyx::SetUpInstance(effect, kViewport), FF_SUCCESS);
    EXPECT_TRUE(effect.MainReady());
    effect.DeInitGL();
}

// Snapshot of the loaded entry points; while it is cleared any GL call by
// the plugin would jump through a null pointer and crash the test.
struct ClearedGLTable {
// These member initialisers run before the constructor's body, so each pointer is saved before it
// is nulled. The members carry the functions' own names, hence the vyxgl:: qualifier for the
// global ones.
#define VYX_SAVE(ret, name, params) ret(VYX_GLAPI* name) params = vyxgl::name;
    VYX_GL_FUNCTIONS(VYX_SAVE)
#undef VYX_SAVE
    ClearedGLTable()
    {
#define VYX_CLEAR(ret, name, params) vyxgl::name = nullptr;
        VYX_GL_FUNCTIONS(VYX_CLEAR)
#undef VYX_CLEAR
    }
    ~ClearedGLTable()
    {
#define VYX_RESTORE(ret, name, params) vyxgl::name = name;
        VYX_GL_FUNCTIONS(VYX_RESTORE)
#undef VYX_RESTORE
    }
};

TEST(LifecycleGLTest, DestructionMakesNoGLCallAndNeedsNoContext)
{
    auto* effect = new CountingEffect;
    ASSERT_EQ(vyx::SetUpInstance(*effect, kViewport), FF_SUCCESS);
    effect->DeInitGL();
    vyx::test::GLTestEnvironment::context.ReleaseCurrent();
    {
        // The inner scope restores the table right after the delete, before MakeCurrent and later
        // tests need it.
        ClearedGLTable cleared;
        delete effect;
    }
    ASSERT_TRUE(vyx::test::GLTestEnvironment::context.MakeCurrent());
}

} // namespace

namespace {

// Without a current context no entry point can be found: loading fails,
// names the first missing function and leaves the loaded table alone.
TEST(GLLoaderTest, FailsWithoutACurrentContextAndKeepsTheTable)
{
    auto* const clearBefore = vyxgl::glClear;
    vyx::test::GLTestEnvironment::context.ReleaseCurrent();
    std::string missing;
    const bool loaded = vyxgl::LoadGLFunctions(missing);
    // The context comes back before the results are checked, so a failed expectation can't leave
    // later tests without one.
    ASSERT_TRUE(vyx::test::GLTestEnvironment::context.MakeCurrent());
    EXPECT_FALSE(loaded);
    EXPECT_EQ(missing, "glGetError");
    // glClear stands as a sample for the whole table.
    EXPECT_EQ(vyxgl::glClear, clearBefore);
    EXPECT_TRUE(vyxgl::LoadGLFunctions(missing));
}

} // namespace
