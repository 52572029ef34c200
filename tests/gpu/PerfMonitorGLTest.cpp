// The performance monitor and the per-pass timer with real GL queries: the
// switch and where the log goes, the 5-second windows, the query ring and
// its release, the frame driver's calls, and the pass timer's count over
// instances and contexts. The monitor's clock, FX_PERF and folder list are
// fakes, so no test waits or touches the user's folders.

#include "diagnostics/PassTimer.h"
#include "diagnostics/PerfMonitor.h"
#include "fx/FXBase.h"
#include "host/GLContext.h"
#include "sdk/GLLoader.h"
#include "sdk/PluginInfo.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace vyxgl;
using vyx::test::EffectHarness;

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ the fake world

struct FakeWorld {
    double now = 0.0;
    bool perfVariable = false;
    std::vector<std::string> folders;
};
FakeWorld gWorld;

double FakeNow()
{
    return gWorld.now;
}
bool FakePerfVariable()
{
    return gWorld.perfVariable;
}
const std::vector<std::string>& FakeFolders()
{
    return gWorld.folders;
}
const vyx::PerfWorld kFakeWorld = {&FakeNow, &FakePerfVariable, &FakeFolders};

// A fresh folder per test under the system's temporary folder.
fs::path FreshFolder()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const fs::path folder = fs::temp_directory_path() / "vyx_perf_tests" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each line with its line feed.
std::vector<std::string> Lines(const fs::path& path)
{
    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The fields of a log line, as printed.
struct LoggedLine {
    std::string name; // the 16-column field
    std::string width, height, scale, fps, gpuAverage, gpuMaximum, cpuAverage, cpuMaximum;
};

bool Parse(const std::string& line, LoggedLine& out)
{
    static const std::regex pattern(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  (.{16})  +(\d+)x(\d+) +scale +(\d+)%  +([\d.]+) fps)"
        R"(  gpu +(-?[\d.]+) ms \(max +([\d.]+)\)  cpu +([\d.]+) ms \(max +([\d.]+)\)\n)");
    std::smatch match;
    if (!std::regex_match(line, match, pattern))
        return false;
    out = {match[1], match[2], match[3], match[4], match[5], match[6], match[7], match[8], match[9]};
    return true;
}

LoggedLine ParseOrFail(const std::string& line)
{
    LoggedLine parsed;
    EXPECT_TRUE(Parse(line, parsed)) << "not a log line: " << line;
    return parsed;
}

// The name field as the line must show it: the registered plugin's name,
// if this program links the registration, padded to 16 columns.
std::string NameField()
{
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    std::string name = info ? std::string(info->Info().PluginName, strnlen(info->Info().PluginName, 16)) : "";
    return name + std::string(16 - name.size(), ' ');
}

// glIsQuery is not among the plugin's entry points: whether a query object
// exists in the current context.
bool IsQuery(GLuint name)
{
    using IsQueryFunc = GLboolean (*)(GLuint);
    static const auto isQuery = reinterpret_cast<IsQueryFunc>(vyx::GetGLProcAddress("glIsQuery"));
    return isQuery(name) == GL_TRUE;
}

// ------------------------------------------------------ the monitor on its own

class PerfMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = FreshFolder();
        fs::create_directories(root / "first");
        fs::create_directories(root / "second");
        first = (root / "first").string() + "/";
        second = (root / "second").string() + "/";
        gWorld = FakeWorld{0.0, false, {first, second}};
        vyx::SetPerfWorldForTesting(&kFakeWorld);
        ASSERT_TRUE(work.Create(16, 16));
    }
    void TearDown() override
    {
        vyx::ReleasePerfQueries(state);
        vyx::ReleasePerfQueries(other);
        work.Release();
        vyx::SetPerfWorldForTesting(nullptr);
        if (!savedCurrent.empty())
            fs::current_path(savedCurrent);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void Mark(const std::string& folder) { std::ofstream(folder + "perf_on") << "on\n"; }
    void Unmark(const std::string& folder) { fs::remove(folder + "perf_on"); }

    // One frame from `start` to `end` on the fake clock, with a clear in
    // between so the GPU has work between the two timestamps. glFinish
    // makes its timestamps available to the next frame.
    void Frame(vyx::PerfState& perf, double start, double end, int width = 64, int height = 32,
               float scale = 1.0f)
    {
        gWorld.now = start;
        vyx::BeginPerfFrame(perf);
        glBindFramebuffer(GL_FRAMEBUFFER, work.OutputFramebuffer());
        glViewport(0, 0, 16, 16);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gWorld.now = end;
        vyx::EndPerfFrame(perf, width, height, scale);
        glFinish();
    }

    fs::path root;
    std::string first, second;
    fs::path savedCurrent;
    EffectHarness work;
    vyx::PerfState state;
    vyx::PerfState other;
};

// A frame is 1/32 s of CPU time (31.25 ms, exact in binary) unless said
// otherwise; all clock values are multiples of 1/32, so every difference
// the monitor takes is exact.
constexpr double kTick = 0.03125;

TEST_F(PerfMonitorTest, OffWithoutMarkerOrVariable)
{
    for (double t = 0.0; t <= 12.0; t += 1.0) {
        Frame(state, t, t + kTick);
        EXPECT_FALSE(state.enabled) << t;
        EXPECT_FALSE(state.queriesCreated) << t;
    }
    EXPECT_FALSE(fs::exists(first + "perf.log"));
    EXPECT_FALSE(fs::exists(second + "perf.log"));

    // Off, it still looks every 3 s (at 0, 3, ..., 12, 15) and no more often.
    Mark(second);
    Frame(state, 14.0, 14.0 + kTick);
    EXPECT_FALSE(state.enabled);
    Frame(state, 15.0, 15.0 + kTick);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.queriesCreated);
}

TEST_F(PerfMonitorTest, FirstFrameChecksTheSwitchAtOnce)
{
    Mark(first);
    gWorld.now = 0.0;
    vyx::BeginPerfFrame(state);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.queriesCreated);
    EXPECT_EQ(state.logFolder, first);
    EXPECT_DOUBLE_EQ(state.nextCheckTime, 3.0);
    EXPECT_DOUBLE_EQ(state.nextLogTime, 5.0);
    gWorld.now = kTick;
    vyx::EndPerfFrame(state, 64, 32, 1.0f);
}

struct SwitchCase {
    const char* what;
    bool markFirst, markSecond, secondMarkIsFolder, variable;
    int logIn; // 0 first, 1 second
};

TEST_F(PerfMonitorTest, MarkerSearchAndWhereTheLogGoes)
{
    const SwitchCase cases[] = {
        {"marker in the second only", false, true, false, false, 1},
        {"markers in both: the first wins", true, true, false, false, 0},
        {"variable without marker: the first folder", false, false, false, true, 0},
        {"variable and a marker in the second: beside the marker", false, true, false, true, 1},
        {"a folder named perf_on counts", false, true, true, false, 1},
    };
    for (const SwitchCase& c : cases) {
        if (c.markFirst)
            Mark(first);
        if (c.markSecond && c.secondMarkIsFolder)
            fs::create_directory(second + "perf_on");
        else if (c.markSecond)
            Mark(second);
        gWorld.perfVariable = c.variable;

        vyx::PerfState perf;
        Frame(perf, 0.0, kTick);
        Frame(perf, 5.0, 5.0 + kTick);
        const std::string& logFolder = c.logIn == 0 ? first : second;
        const std::string& quiet = c.logIn == 0 ? second : first;
        EXPECT_EQ(perf.logFolder, logFolder) << c.what;
        EXPECT_EQ(Lines(logFolder + "perf.log").size(), 1u) << c.what;
        EXPECT_FALSE(fs::exists(quiet + "perf.log")) << c.what;

        vyx::ReleasePerfQueries(perf);
        for (const std::string& folder : {first, second}) {
            fs::remove_all(folder + "perf_on");
            fs::remove(folder + "perf.log");
        }
    }
}

TEST_F(PerfMonitorTest, VariableWithoutAnyFolderLogsInTheCurrentFolder)
{
    gWorld.folders.clear();
    gWorld.perfVariable = true;
    fs::create_directories(root / "current");
    savedCurrent = fs::current_path();
    fs::current_path(root / "current");

    Frame(state, 0.0, kTick);
    Frame(state, 5.0, 5.0 + kTick);
    EXPECT_EQ(state.logFolder, "");
    EXPECT_EQ(Lines(root / "current" / "perf.log").size(), 1u);
}

TEST_F(PerfMonitorTest, ALineAtTheEndOfEachFiveSecondWindow)
{
    Mark(first);
    const fs::path log = first + "perf.log";
    // Six frames, one of them twice as long; the check at 3 s must not
    // restart the window.
    Frame(state, 0.0, kTick);
    Frame(state, 1.0, 1.0 + kTick);
    Frame(state, 2.0, 2.0 + 2 * kTick);
    Frame(state, 3.0, 3.0 + kTick);
    Frame(state, 4.9375, 4.96875);
    EXPECT_FALSE(fs::exists(log)) << "a line before 5 s";
    Frame(state, 4.96875, 5.0);
    std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 1u);
    LoggedLine line = ParseOrFail(lines[0]);
    EXPECT_EQ(line.name, NameField());
    EXPECT_EQ(line.width, "64");
    EXPECT_EQ(line.height, "32");
    EXPECT_EQ(line.scale, "100");
    EXPECT_EQ(line.fps, "1.2");          // 6 frames in 5 s
    EXPECT_EQ(line.cpuAverage, "36.46"); // (5 x 31.25 + 62.5) / 6
    EXPECT_EQ(line.cpuMaximum, "62.50");

    // The next window starts where the line was written.
    EXPECT_EQ(state.frameCount, 0);
    EXPECT_DOUBLE_EQ(state.windowStart, 5.0);
    Frame(state, 7.0, 7.0 + kTick);
    Frame(state, 9.9375, 9.96875);
    EXPECT_EQ(Lines(log).size(), 1u);
    Frame(state, 9.96875, 10.0);
    lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u);
    line = ParseOrFail(lines[1]);
    EXPECT_EQ(line.fps, "0.6"); // 3 frames in 5 s
    EXPECT_EQ(line.cpuAverage, "31.25");
    EXPECT_EQ(line.cpuMaximum, "31.25"); // the first window's maximum is gone
    EXPECT_EQ(lines[0].find('\r'), std::string::npos);
}

TEST_F(PerfMonitorTest, RemovingTheMarkerStopsAtTheNextCheckAndRecreatingRestarts)
{
    Mark(first);
    const fs::path log = first + "perf.log";
    // A long frame that must not reach the line of the restarted monitor.
    Frame(state, 0.0, 0.5);
    Frame(state, 1.0, 1.0 + kTick);
    Unmark(first);
    Frame(state, 2.0, 2.0 + kTick);
    EXPECT_TRUE(state.enabled) << "off before the next check";
    Frame(state, 3.0, 3.0 + kTick);
    EXPECT_FALSE(state.enabled) << "still on after the check at 3 s";
    Frame(state, 4.0, 4.0 + kTick);
    Mark(first);
    Frame(state, 5.0, 5.0 + kTick); // the old window would end here
    EXPECT_FALSE(state.enabled) << "on before the next check";
    EXPECT_FALSE(fs::exists(log));

    // Back on at the check at 6 s, with a fresh window ending at 11 s.
    for (double t = 6.0; t <= 10.0; t += 1.0)
        Frame(state, t, t + kTick);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(fs::exists(log));
    Frame(state, 11.0 - kTick, 11.0);
    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 1u);
    const LoggedLine line = ParseOrFail(lines[0]);
    EXPECT_EQ(line.fps, "1.2"); // 6 frames since 6 s
    EXPECT_EQ(line.cpuMaximum, "31.25");
}

TEST_F(PerfMonitorTest, VariableKeepsTheMonitorOnWithoutMarker)
{
    Mark(first);
    gWorld.perfVariable = true;
    Frame(state, 0.0, kTick);
    Unmark(first);
    Frame(state, 3.0, 3.0 + kTick);
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.logFolder, first);
    Frame(state, 5.0, 5.0 + kTick);
    EXPECT_EQ(Lines(first + "perf.log").size(), 1u);
    gWorld.perfVariable = false; // read afresh at every check
    Frame(state, 6.0, 6.0 + kTick);
    EXPECT_FALSE(state.enabled);
    Frame(state, 11.0, 11.0 + kTick);
    EXPECT_EQ(Lines(first + "perf.log").size(), 1u);
}

TEST_F(PerfMonitorTest, TwoInstancesAppendTheirOwnLinesToOneFile)
{
    Mark(first);
    // Each window starts at the instance's own first frame.
    Frame(state, 0.0, kTick, 64, 32, 1.0f);
    Frame(other, 0.5, 0.5 + kTick, 48, 24, 0.5f);
    Frame(state, 2.0, 2.0 + kTick, 64, 32, 1.0f);
    Frame(state, 5.0, 5.0 + kTick, 64, 32, 1.0f);
    ASSERT_EQ(Lines(first + "perf.log").size(), 1u);
    Frame(other, 5.0, 5.0 + kTick, 48, 24, 0.5f);
    ASSERT_EQ(Lines(first + "perf.log").size(), 1u);
    Frame(other, 5.5, 5.5 + kTick, 48, 24, 0.5f);
    const std::vector<std::string> lines = Lines(first + "perf.log");
    ASSERT_EQ(lines.size(), 2u);
    const LoggedLine a = ParseOrFail(lines[0]);
    const LoggedLine b = ParseOrFail(lines[1]);
    EXPECT_EQ(a.width + "x" + a.height + " " + a.scale, "64x32 100");
    EXPECT_EQ(b.width + "x" + b.height + " " + b.scale, "48x24 50");
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.fps, "0.6"); // 3 frames in 5.03125 s
    EXPECT_EQ(b.fps, "0.6"); // 3 frames in 5.03125 s
}

TEST_F(PerfMonitorTest, GpuTimeOnlyFromCollectedResults)
{
    Mark(first);
    const fs::path log = first + "perf.log";
    // A window of one frame: its timestamps are collected at the start of
    // the next frame at the earliest.
    Frame(state, 0.0, 5.0);
    EXPECT_TRUE(state.pending[0]);
    std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 1u);
    LoggedLine line = ParseOrFail(lines[0]);
    EXPECT_EQ(line.gpuAverage, "-1.00");
    EXPECT_EQ(line.gpuMaximum, "0.00");

    gWorld.now = 6.0;
    vyx::BeginPerfFrame(state);
    EXPECT_FALSE(state.pending[0]);
    EXPECT_EQ(state.gpuSampleCount, 1);
    gWorld.now = 6.0 + kTick;
    vyx::EndPerfFrame(state, 64, 32, 1.0f);
    glFinish();
    Frame(state, 8.0, 8.0 + kTick);
    Frame(state, 10.0, 10.0 + kTick);
    lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u);
    line = ParseOrFail(lines[1]);
    EXPECT_NE(line.gpuAverage, "-1.00");
    EXPECT_GE(std::stod(line.gpuAverage), 0.0);
    EXPECT_GE(std::stod(line.gpuMaximum), std::stod(line.gpuAverage));
}

TEST_F(PerfMonitorTest, ReleaseDeletesTheQueriesAndTheNextFrameMakesNewOnes)
{
    Mark(first);
    for (int k = 0; k < 5; ++k)
        Frame(state, k * 0.5, k * 0.5 + kTick); // every ring slot used
    ASSERT_TRUE(state.queriesCreated);
    std::vector<GLuint> names;
    for (int slot = 0; slot < 4; ++slot) {
        names.push_back(state.queryBegin[slot]);
        names.push_back(state.queryEnd[slot]);
    }
    for (GLuint name : names)
        EXPECT_TRUE(IsQuery(name)) << name;

    vyx::ReleasePerfQueries(state);
    EXPECT_FALSE(state.queriesCreated);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(state.pending[slot]) << slot;
    for (GLuint name : names)
        EXPECT_FALSE(IsQuery(name)) << name;

    // Measuring goes on with new queries and the same window.
    Frame(state, 4.0, 4.0 + kTick);
    Frame(state, 5.0, 5.0 + kTick);
    EXPECT_TRUE(state.queriesCreated);
    EXPECT_TRUE(IsQuery(state.queryBegin[0]));
    EXPECT_TRUE(IsQuery(state.queryEnd[0]));
    EXPECT_EQ(Lines(first + "perf.log").size(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ------------------------------------------------------- through the effect

class FlatEffect : public FXBase {
public:
    FlatEffect() { SetupEffect("void main() { fragColor = vec4( 0.5 ); }\n", false, 0, 0); }
    void Set(const char* name, float value) { Parameters().SetValue(Parameters().IndexOf(name), value); }
};

std::vector<std::uint8_t> Opaque(int width, int height)
{
    return std::vector<std::uint8_t>(static_cast<size_t>(width * height * 4), 255);
}

TEST_F(PerfMonitorTest, TheFrameDriverReportsItsViewportAndRenderScale)
{
    Mark(first);
    EffectHarness harness;
    ASSERT_TRUE(harness.Create(64, 32));
    harness.SetInput(Opaque(64, 32), 64, 32);
    FlatEffect effect;
    ASSERT_EQ(vyx::SetUpInstance(effect, {0, 0, 64, 32}), FF_SUCCESS);
    effect.Set("Render_Scale", 2.0f); // 75%

    gWorld.now = 0.0;
    EXPECT_EQ(harness.Process(effect), FF_SUCCESS);
    EXPECT_FALSE(fs::exists(first + "perf.log"));
    gWorld.now = 5.0;
    EXPECT_EQ(harness.Process(effect), FF_SUCCESS);
    const std::vector<std::string> lines = Lines(first + "perf.log");
    ASSERT_EQ(lines.size(), 1u);
    const LoggedLine line = ParseOrFail(lines[0]);
    EXPECT_EQ(line.width + "x" + line.height, "64x32");
    EXPECT_EQ(line.scale, "75");
    EXPECT_EQ(line.fps, "0.4");

    // The instance's GL release deletes its queries.
    effect.DeInitGL();
    harness.Release();
}

// ---------------------------------------------------------- the pass timer

class PassTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = FreshFolder();
        outPath = root / "passes.txt";
        out = std::fopen(outPath.string().c_str(), "w");
        ASSERT_NE(out, nullptr);
        vyx::ResetPassTimerForTesting(true, out);
        // The monitor stays off and away from the user's folders.
        gWorld = FakeWorld{};
        vyx::SetPerfWorldForTesting(&kFakeWorld);
        ASSERT_TRUE(harness.Create(64, 32));
        harness.SetInput(Opaque(64, 32), 64, 32);
        ASSERT_EQ(vyx::SetUpInstance(a, {0, 0, 64, 32}), FF_SUCCESS);
    }
    void TearDown() override
    {
        vyx::test::GLTestEnvironment::context.MakeCurrent();
        a.DeInitGL();
        b.DeInitGL();
        harness.Release();
        vyx::ResetPassTimerForTesting(false, nullptr);
        vyx::SetPerfWorldForTesting(nullptr);
        if (out)
            std::fclose(out);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string Printed() const { return ReadFile(outPath); }

    fs::path root;
    fs::path outPath;
    std::FILE* out = nullptr;
    EffectHarness harness;
    FlatEffect a;
    FlatEffect b;
};

const std::regex kPassLine(R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3})"
                           R"( state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}\n)");

TEST_F(PassTimerTest, PrintsOnEveryThirtiethFrameOfAllInstances)
{
    ASSERT_EQ(vyx::SetUpInstance(b, {0, 0, 64, 32}), FF_SUCCESS);
    for (int frame = 1; frame <= 30; ++frame) {
        ASSERT_EQ(harness.Process(frame % 2 ? a : b), FF_SUCCESS);
        if (frame < 30) {
            ASSERT_EQ(Printed(), "") << "printed at frame " << frame;
        }
    }
    EXPECT_TRUE(std::regex_match(Printed(), kPassLine)) << Printed();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The queries belong to the context that used the timer first; frames of
// an instance in another context are neither timed nor counted.
TEST_F(PassTimerTest, FramesInAnotherContextAreIgnored)
{
    ASSERT_EQ(harness.Process(a), FF_SUCCESS); // the timer is now the first context's

    vyx::host::GLContext secondContext;
    std::string error;
    ASSERT_TRUE(secondContext.Create(error)) << error;
    {
        EffectHarness secondHarness;
        ASSERT_TRUE(secondHarness.Create(64, 32));
        secondHarness.SetInput(Opaque(64, 32), 64, 32);
        FlatEffect c;
        ASSERT_EQ(vyx::SetUpInstance(c, {0, 0, 64, 32}), FF_SUCCESS);
        for (int frame = 1; frame <= 29; ++frame) {
            ASSERT_EQ(secondHarness.Process(c), FF_SUCCESS);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
        }
        EXPECT_EQ(Printed(), "") << "the second context's frames were counted";
        c.DeInitGL();
        secondHarness.Release();
    }
    ASSERT_TRUE(vyx::test::GLTestEnvironment::context.MakeCurrent());
    secondContext.Destroy();

    for (int frame = 2; frame <= 30; ++frame) {
        ASSERT_EQ(harness.Process(a), FF_SUCCESS);
        if (frame < 30) {
            ASSERT_EQ(Printed(), "") << "printed at frame " << frame;
        }
    }
    EXPECT_TRUE(std::regex_match(Printed(), kPassLine)) << Printed();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A host that re-creates its GL context: the owner is gone, so after three
// seconds' worth of frames (90) elsewhere the next context takes the timer
// over with queries of its own. Frames count since the library was loaded,
// the owner's one included, so the line follows the 29th timed frame.
TEST_F(PassTimerTest, AnotherContextTakesOverWhenTheOwnerIsGone)
{
    ASSERT_EQ(harness.Process(a), FF_SUCCESS); // the first context owns the timer
    a.DeInitGL();

    vyx::host::GLContext secondContext;
    std::string error;
    ASSERT_TRUE(secondContext.Create(error)) << error;
    {
        EffectHarness secondHarness;
        // A wide viewport keeps the analysis fields small.
        ASSERT_TRUE(secondHarness.Create(64, 16));
        secondHarness.SetInput(Opaque(64, 16), 64, 16);
        FlatEffect c;
        ASSERT_EQ(vyx::SetUpInstance(c, {0, 0, 64, 16}), FF_SUCCESS);
        for (int frame = 1; frame <= 90 + 29; ++frame) {
            ASSERT_EQ(secondHarness.Process(c), FF_SUCCESS);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
            if (frame < 90 + 29) {
                ASSERT_EQ(Printed(), "") << "printed at frame " << frame;
            }
        }
        EXPECT_TRUE(std::regex_match(Printed(), kPassLine)) << Printed();
        c.DeInitGL();
        secondHarness.Release();
    }
    ASSERT_TRUE(vyx::test::GLTestEnvironment::context.MakeCurrent());
    secondContext.Destroy();
}

} // namespace
