/*
 * Measures the stretch between BeginPerfFrame and EndPerfFrame and, while switched on, logs
 * averages per window. BeginPerfFrame looks for the switch when due, gathers finished GPU results
 * and stamps the start; EndPerfFrame stamps the end, adds the CPU time and, once the window is
 * over, writes the line and opens the next window. GPU timestamps go through a ring of four query
 * pairs, so a result is added in a later frame than the one it measures. Apart from the
 * replaceable PerfWorld, the state lives in the caller's PerfState.
 */
#include "diagnostics/PerfMonitor.h"

#include "diagnostics/FileAccess.h"
#include "diagnostics/UserFolders.h"
#include "sdk/GLFunctions.h"
#include "sdk/PluginInfo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace vyxgl;

namespace vyx {
namespace {

constexpr double kCheckInterval = 3.0; // seconds between looks for the switch
constexpr double kLogInterval = 5.0;   // seconds per logged window

double SteadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool PerfVariableSet()
{
    return std::getenv("FX_PERF") != nullptr;
}

const PerfWorld kRealWorld = {&SteadyNow, &PerfVariableSet, &UserFolders};
const PerfWorld* gWorld = &kRealWorld;

// Leaves pending queries alone, so a frame still in flight adds its GPU time to the new window.
void StartWindow(PerfState& state, double now)
{
    state.nextLogTime = now + kLogInterval;
    state.windowStart = now;
    state.frameCount = 0;
    state.gpuSampleCount = 0;
    state.cpuTotal = state.cpuMaximum = 0.0;
    state.gpuTotal = state.gpuMaximum = 0.0;
}

// Looks for the marker in the candidate folders, in order; the log goes
// beside the first marker found, or into the first candidate when only the
// variable asks for logging.
void CheckSwitch(PerfState& state, double now)
{
    state.nextCheckTime = now + kCheckInterval;
    const bool variableSet = gWorld->perfVariableSet();
    const std::vector<std::string>& folders = gWorld->folders();
    // Emptied on each look so that a removed or moved marker takes effect; still empty after the
    // loop means no marker was found.
    state.logFolder.clear();
    for (const std::string& folder : folders) {
        if (FileStamp(folder + "perf_on") != -1) {
            state.logFolder = folder;
            break;
        }
    }
    if (state.logFolder.empty() && !variableSet) {
        state.enabled = false;
        return;
    }
    if (state.logFolder.empty() && !folders.empty())
        state.logFolder = folders.front();
    // Only a change from off to on opens a window here. Doing so on each look would keep
    // postponing the log line: a window opened at 0 s is due at 5 s, but the look at 3 s would
    // move that to 8 s.
    if (!state.enabled)
        StartWindow(state, now);
    state.enabled = true;
}

// Adds the GPU times whose results are ready, never waiting for one.
void CollectGpuSamples(PerfState& state)
{
    for (int slot = 0; slot < 4; ++slot) {
        if (!state.pending[slot])
            continue;
        GLint available = 0;
        // Asking about the end stamp is enough: it was issued after the begin stamp, so once it is
        // ready neither read below has to wait.
        glGetQueryObjectiv(state.queryEnd[slot], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available)
            continue;
        GLuint64 begin = 0;
        GLuint64 end = 0;
        glGetQueryObjectui64v(state.queryBegin[slot], GL_QUERY_RESULT, &begin);
        glGetQueryObjectui64v(state.queryEnd[slot], GL_QUERY_RESULT, &end);
        state.pending[slot] = false;
        // The times are unsigned, so an end before its begin would wrap to a huge value; such a
        // pair is dropped, though its slot is freed.
        if (begin < end) {
            const double milliseconds = static_cast<double>(end - begin) / 1e6;
            state.gpuTotal += milliseconds;
            state.gpuMaximum = std::max(state.gpuMaximum, milliseconds);
            ++state.gpuSampleCount;
        }
    }
}

std::string PluginName()
{
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    if (info == nullptr)
        return "";
    // Sixteen bytes, not necessarily terminated.
    const char* name = info->Info().PluginName;
    return std::string(name, strnlen(name, 16));
}

std::string LocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void WriteLine(const PerfState& state, double now, int width, int height, float renderScale)
{
    // The floor of 0.001 s keeps the frame rate finite when the clock has not moved. 300 frames in
    // 5 s give 60 fps.
    const double elapsed = std::max(now - state.windowStart, 0.001);
    PerfLine line;
    line.time = LocalTime();
    line.name = PluginName();
    line.width = width;
    line.height = height;
    line.renderScale = renderScale;
    line.framesPerSecond = state.frameCount / elapsed;
    line.gpuAverage = state.gpuSampleCount > 0 ? state.gpuTotal / state.gpuSampleCount : -1.0;
    line.gpuMaximum = state.gpuMaximum;
    line.cpuAverage = state.cpuTotal / (state.frameCount > 0 ? state.frameCount : 1);
    line.cpuMaximum = state.cpuMaximum;
    std::FILE* file = OpenForAppend(state.logFolder + "perf.log");
    if (file == nullptr)
        return; // the line is lost; measuring goes on
    const std::string text = FormatPerfLine(line);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace

std::string FormatPerfLine(const PerfLine& line)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
                  line.time.c_str(), line.name.c_str(), line.width, line.height, line.renderScale * 100.0,
                  line.framesPerSecond, line.gpuAverage, line.gpuMaximum, line.cpuAverage, line.cpuMaximum);
    return text;
}

void SetPerfWorldForTesting(const PerfWorld* world)
{
    gWorld = world != nullptr ? world : &kRealWorld;
}

void BeginPerfFrame(PerfState& state)
{
    const double now = gWorld->now();
    if (now >= state.nextCheckTime)
        CheckSwitch(state, now);
    if (!state.enabled)
        return;
    // This time was read before CheckSwitch, so a frame that looks for the marker includes that
    // file access in its CPU time.
    state.frameStart = now;
    if (!state.queriesCreated) {
        glGenQueries(4, state.queryBegin);
        glGenQueries(4, state.queryEnd);
        state.queriesCreated = true;
        std::fill(std::begin(state.pending), std::end(state.pending), false);
        state.ringPosition = 0;
    }
    // Must come before the test below: a result that has just arrived frees its slot for this
    // frame.
    CollectGpuSamples(state);
    if (!state.pending[state.ringPosition])
        glQueryCounter(state.queryBegin[state.ringPosition], GL_TIMESTAMP);
}

void EndPerfFrame(PerfState& state, int viewportWidth, int viewportHeight, float renderScale)
{
    if (!state.enabled)
        return;
    const double now = gWorld->now();
    // When the GPU lags four frames behind, the slot is still in flight and
    // this frame gets no GPU time.
    if (!state.pending[state.ringPosition]) {
        glQueryCounter(state.queryEnd[state.ringPosition], GL_TIMESTAMP);
        state.pending[state.ringPosition] = true;
        state.ringPosition = (state.ringPosition + 1) % 4;
    }
    const double cpu = (now - state.frameStart) * 1000.0;
    ++state.frameCount;
    state.cpuTotal += cpu;
    state.cpuMaximum = std::max(state.cpuMaximum, cpu);
    if (now >= state.nextLogTime) {
        WriteLine(state, now, viewportWidth, viewportHeight, renderScale);
        StartWindow(state, now);
    }
}

// Clearing the flags makes the next enabled BeginPerfFrame create new queries in the context then
// current; unread GPU times are dropped, while the window's totals stay.
void ReleasePerfQueries(PerfState& state)
{
    if (state.queriesCreated) {
        glDeleteQueries(4, state.queryBegin);
        glDeleteQueries(4, state.queryEnd);
    }
    state.queriesCreated = false;
    std::fill(std::begin(state.pending), std::end(state.pending), false);
}

} // namespace vyx
