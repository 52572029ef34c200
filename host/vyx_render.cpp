// vyx-render: a headless FFGL host on the command line. Loads an effect,
// feeds it the test subject, PNGs or a clip, writes PNGs, clips, a preview,
// a contact sheet and timings.

#include "host/BenchStats.h"
#include "host/ContactSheet.h"
#include "host/FrameSource.h"
#include "host/GLContext.h"
#include "host/HostDriver.h"
#include "host/ParameterAssignment.h"
#include "host/Paths.h"
#include "host/ProgressBar.h"
#include "host/RenderOptions.h"
#include "host/VideoFile.h"

#include "VyxVersion.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

using namespace vyx::host;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kSheetCells = 12;
constexpr int kSheetColumns = 4;
constexpr int kSheetCellWidth = 320;

std::string DefaultPlugin()
{
#if defined(VYX_PLUGIN_NAME) && defined(__linux__)
    // A copy of the pair, as a release archive holds it, takes the plugin
    // beside the program; in the build tree it is the one this build made.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path beside = self.parent_path() / VYX_PLUGIN_NAME;
    if (!error && std::filesystem::is_regular_file(beside, error))
        return Utf8FromPath(beside);
#endif
#ifdef VYX_DEFAULT_PLUGIN
    return VYX_DEFAULT_PLUGIN;
#else
    return "";
#endif
}

// Every failure is one line on stderr, however the message was built.
int Fail(std::string message, int code = kExitFailed)
{
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::fprintf(stderr, "vyx-render: %s\n", message.c_str());
    return code;
}

void Warn(const std::string& message)
{
    std::fprintf(stderr, "vyx-render: warning: %s\n", message.c_str());
}

// Ctrl-C ends the render between frames, so unfinished clips are removed
// rather than left behind half written.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

bool ChooseSize(const RenderOptions& options, const FrameSource& source, int& width, int& height, std::string& error)
{
    if (options.width > 0) {
        width = options.width;
        height = options.height;
        return true;
    }
    if (!source.NaturalSize(width, height)) {
        width = 1280;
        height = 720;
        return true;
    }
    // Checked like a --size, so a giant picture fails before any GL work.
    return ParseSize(std::to_string(width) + "x" + std::to_string(height), width, height, error);
}

// Sets every --set before the first frame; the ramps among them are kept
// to be moved frame by frame.
bool ApplyAssignments(HostDriver& driver, const RenderOptions& options, std::vector<ParameterAssignment>& ramps,
    std::string& error)
{
    for (const auto& [name, value] : options.assignments) {
        ParameterAssignment assignment;
        if (!ResolveAssignment(name, value, driver.Parameters(), assignment, error))
            return false;
        if (assignment.isRamp)
            ramps.push_back(assignment);
        const bool ok = assignment.isText ? driver.SetParameterText(assignment.index, assignment.text)
                                          : driver.SetParameter(assignment.index, assignment.value);
        if (!ok) {
            error = "the plugin refused " + name + "=" + value;
            return false;
        }
    }
    return true;
}

struct RenderState {
    std::vector<ParameterAssignment> ramps;
    VideoWriter clip;
    VideoWriter preview;
    std::vector<int> sheetFrames;
    std::vector<Image> sheetImages;
    std::vector<double> pluginSeconds;
    std::vector<double> copySeconds;
    std::set<std::string> warned;
};

std::string FramePath(const std::string& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", index);
    return Utf8FromPath(PathFromUtf8(folder) / name);
}

// A frame call's report as a verdict: failures end the render, GL state
// left changed only warns when strict mode is off.
bool Accept(const CallReport& report, const std::string& what, bool strict, std::set<std::string>& warned,
    std::string& error)
{
    if (report.Ok())
        return true;
    if (!report.hostError.empty() || !report.pluginOk || strict) {
        error = what + ": " + report.Message();
        return false;
    }
    for (const std::string& line : report.stateErrors)
        if (warned.insert(line).second)
            Warn(what + ": the plugin changed the host's GL state: " + line);
    return true;
}

bool WriteOutputs(const RenderOptions& options, int index, const Image& output, RenderState& state, std::string& error)
{
    if (options.OutIsVideo() && !state.clip.Write(output, error))
        return false;
    if (!options.preview.empty() && !state.preview.Write(output, error))
        return false;
    if (!options.out.empty() && !options.OutIsVideo()) {
        if (!options.OutIsFile() && !WritePng(FramePath(options.out, index), output, error))
            return false;
        if (options.OutIsFile() && index == options.frames - 1 && !WritePng(options.out, output, error))
            return false;
    }
    if (std::find(state.sheetFrames.begin(), state.sheetFrames.end(), index) != state.sheetFrames.end())
        state.sheetImages.push_back(output);
    return true;
}

bool RenderOneFrame(HostDriver& driver, FrameSource& source, const RenderOptions& options, int index, int width,
    int height, RenderState& state, std::string& error)
{
    Image input;
    if (!source.Frame(index, width, height, options.fps, input, error))
        return false;
    FrameRequest request;
    request.input = &input;
    request.time = index / options.fps;
    request.bpm = static_cast<float>(options.bpm);
    request.barPhase = BarPhase(request.time, options.bpm);
    request.timed = options.bench;
    const std::string what = "frame " + std::to_string(index);

    for (const ParameterAssignment& ramp : state.ramps) {
        if (!driver.SetParameter(ramp.index, ramp.ValueAt(index, options.frames))) {
            error = what + ": the plugin refused a ramped value of parameter " + std::to_string(ramp.index);
            return false;
        }
    }
    const bool wanted = !options.out.empty() || !options.preview.empty() || !state.sheetFrames.empty();
    Image output;
    const CallReport processed = driver.ProcessFrame(request, wanted ? &output : nullptr);
    if (!Accept(processed, what, options.strict, state.warned, error))
        return false;
    if (options.bench) {
        // The baseline runs right after the plugin, on the same input and
        // into the same framebuffer, so both see the same machine load.
        const CallReport copy = driver.CopyFrame(request, nullptr);
        if (!copy.Ok()) {
            error = what + ": the baseline copy failed: " + copy.Message();
            return false;
        }
        state.pluginSeconds.push_back(processed.seconds);
        state.copySeconds.push_back(copy.seconds);
    }
    return !wanted || WriteOutputs(options, index, output, state, error);
}

// Clips are opened before the first frame, so a missing ffmpeg or an
// unwritable place fails at once rather than after the whole render.
bool OpenClips(const RenderOptions& options, int width, int height, RenderState& state, std::string& error)
{
    if (options.OutIsVideo()) {
        const VideoContainer container = VideoContainerFor(options.out);
        if (!state.clip.Open(options.out, container, width, height, options.fps, error))
            return false;
        if (!KeepsAlpha(container))
            std::fprintf(stderr, "vyx-render: note: %s keeps no alpha: the picture is composited over black\n",
                options.out.c_str());
    }
    return options.preview.empty()
        || state.preview.Open(options.preview, VideoContainerFor(options.preview), width, height, options.fps, error);
}

bool FinishClips(const RenderOptions& options, RenderState& state, std::string& error)
{
    return (!options.OutIsVideo() || state.clip.Finish(error))
        && (options.preview.empty() || state.preview.Finish(error));
}

bool PrepareOutputFolder(const RenderOptions& options, std::string& error)
{
    if (options.out.empty() || options.OutIsFile() || options.OutIsVideo())
        return true;
    std::error_code code;
    std::filesystem::create_directories(PathFromUtf8(options.out), code);
    if (code)
        error = "cannot create output folder '" + options.out + "': " + code.message();
    return !code;
}

void PrintBench(const RenderOptions& options, const RenderState& state, int width, int height)
{
    // The first frames carry one-off costs (shader compiles, allocations).
    const int warmUp = options.frames > 4 ? 2 : 0;
    auto timed = [warmUp](const std::vector<double>& all) { return std::vector<double>(all.begin() + warmUp, all.end()); };
    std::fputs(FormatBenchTable(Summarise(timed(state.pluginSeconds)), Summarise(timed(state.copySeconds)), width,
        height, warmUp).c_str(), stdout);
}

// Everything after a successful instantiation: settings, frames, teardown,
// then the sheet and the timings.
int Render(HostDriver& driver, FrameSource& source, const RenderOptions& options, int width, int height)
{
    std::string error;
    RenderState state;
    if (!ApplyAssignments(driver, options, state.ramps, error))
        return Fail(error, kExitUsage);
    if (!PrepareOutputFolder(options, error) || !OpenClips(options, width, height, state, error))
        return Fail(error);
    if (!options.sheet.empty())
        state.sheetFrames = ContactSheetFrames(options.frames, kSheetCells);
    ProgressBar progress(options.frames);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < options.frames; ++i) {
        if (options.realtime)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(i / options.fps));
        if (interrupted)
            error = "interrupted at frame " + std::to_string(i) + "; nothing was finished";
        if (interrupted || !RenderOneFrame(driver, source, options, i, width, height, state, error)) {
            progress.Finish();
            return Fail(error);
        }
        progress.Update(i + 1);
    }
    progress.Finish();
    if (!FinishClips(options, state, error))
        return Fail(error);

    if (!Accept(driver.Deinstantiate(), "de-instantiation", options.strict, state.warned, error))
        return Fail(error);
    if (!options.sheet.empty()) {
        const Image sheet = MakeContactSheet(state.sheetImages, kSheetColumns, std::min(kSheetCellWidth, width));
        if (!WritePng(options.sheet, sheet, error))
            return Fail(error);
    }
    if (options.bench)
        PrintBench(options, state, width, height);
    return 0;
}

// A clip sets the frame count and rate the command line left open.
void TakeClipTiming(const FrameSource& source, RenderOptions& options)
{
    double fps = 0;
    int frames = 0;
    if (!source.NaturalTiming(fps, frames))
        return;
    if (!options.framesGiven)
        options.frames = frames;
    if (!options.fpsGiven && fps > 0)
        options.fps = std::min(fps, 1000.0);
}

int Run(RenderOptions options)
{
    std::string error;
    FrameSource source;
    if (!options.listParameters && !source.Open(options.input, error))
        return Fail(error);
    TakeClipTiming(source, options);
    int width = 0;
    int height = 0;
    if (!ChooseSize(options, source, width, height, error))
        return Fail("input '" + options.input + "': " + error);

    // The context outlives the driver, which releases its instance in it.
    GLContext context;
    if (!context.Create(error))
        return Fail(error);
    HostDriver driver;
    if (!driver.Open(options.pluginPath, error))
        return Fail(error);
    const CallReport instantiated = driver.Instantiate(width, height);
    if (options.listParameters) {
        if (!instantiated.Ok())
            Warn("instantiation failed (" + instantiated.Message() + "); display names are missing");
        std::fputs(FormatParameterList(driver.Description(), driver.Parameters()).c_str(), stdout);
        return 0;
    }
    if (!instantiated.pluginOk || !instantiated.hostError.empty())
        return Fail("plugin '" + driver.Description().name + "' failed to instantiate at " + std::to_string(width) + "x"
            + std::to_string(height) + ": " + instantiated.Message());
    std::set<std::string> warned;
    if (!Accept(instantiated, "instantiation", options.strict, warned, error))
        return Fail(error);
    return Render(driver, source, options, width, height);
}

} // namespace

int main(int argc, char** argv)
{
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return Fail(error, kExitUsage);
    if (options.help) {
        std::fputs(RenderUsage(DefaultPlugin()).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vyx-render %s\n", vyx::kVersionText);
        return 0;
    }
    if (options.pluginPath.empty())
        options.pluginPath = DefaultPlugin();
    if (options.pluginPath.empty())
        return Fail("no plugin given: use --plugin PATH", kExitUsage);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    return Run(options);
}
