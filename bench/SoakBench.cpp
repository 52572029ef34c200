// A soak run of the built plugin, driven through the host driver exactly as
// a host drives it: many instance life cycles, then many frames whose sizes,
// parameters, materials and routes keep changing. It reports resident
// memory, the heap in use and the live GL objects at the start, after a
// warm-up, periodically and at the end of each phase, and the growth.
//
// Usage: vyx_bench_soak [PLUGIN] [CYCLES] [FRAMES] [SEED]
//   PLUGIN defaults to this build's VyxOrvane ("-" for it too); CYCLES to 1000
//   instantiate / process / de-instantiate cycles; FRAMES to 10000 frames
//   over three instances; SEED to 1. The exit status is 2 when any call was
//   not clean under the strict check or any frame was not valid colour.
//
// The heap figure is glibc's main arena only, and both it and the resident
// size wander by several MB between censuses of the same work (the driver
// compiles, caches and rasterises on threads of its own): read growth as a
// trend over the censuses, not as the difference of two of them.

#include "bench/GLCensus.h"
#include "host/GL.h"
#include "host/GLContext.h"
#include "host/HostDriver.h"
#include "host/TestSubject.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

using namespace vyx::host;

namespace {

using vyx::bench::Census;
using vyx::bench::PrintCensus;
using vyx::bench::PrintGrowth;
using vyx::bench::PrintHeader;
using vyx::bench::TakeCensus;

// ---- Driving ----------------------------------------------------------------

struct Size {
    int width, height;
};

// Small outputs, odd sizes and other aspects as well as the usual one. The
// mask field is 480 texels wide whatever the viewport, so on llvmpipe every
// one of these frames costs about the same, some 60 ms: the phases take
// about 3 and 12 minutes on two idle cores. None is tall, as a tall
// viewport makes a tall field and costs several times as much.
const Size kSizes[] = {{64, 36}, {96, 54}, {160, 90}, {320, 180}, {127, 71}, {100, 75}, {320, 120}, {250, 141}};
constexpr int kSizeCount = static_cast<int>(sizeof kSizes / sizeof kSizes[0]);

// The built-in subject, eight frames per size rendered once and replayed.
class Subjects {
public:
    const Image& Get(int frame, Size size)
    {
        std::vector<Image>& frames = cache_[{size.width, size.height}];
        if (frames.empty())
            for (int i = 0; i < 8; ++i)
                frames.push_back(RenderTestSubject(i, size.width, size.height, 30.0));
        return frames[static_cast<size_t>(frame % 8)];
    }

private:
    std::map<std::pair<int, int>, std::vector<Image>> cache_;
};

struct Tally {
    int frames = 0;
    int failed = 0;        // the call was not clean: the plugin failed or the strict check complained
    int invalidPixels = 0; // frames with colour above alpha
    void Note(const std::string& where, const CallReport& report)
    {
        ++frames;
        if (report.Ok())
            return;
        if (++failed <= 10)
            std::printf("  not clean (%s): %s\n", where.c_str(), report.Message().c_str());
    }
};

bool ValidPremultiplied(const Image& image)
{
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (image.rgba[i + c] > image.rgba[i + 3] + 1)
                return false;
    return true;
}

// One random host value: mostly within the range, sometimes beyond it and
// rarely no number at all.
float RandomValue(const ParameterDescription& p, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float roll = unit(random);
    if (roll < 0.02f) {
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f};
        return odd[random() % 4];
    }
    if (!p.options.empty()) {
        const float last = static_cast<float>(p.options.size() - 1);
        if (roll < 0.1f)
            return roll < 0.06f ? -1.0f : last + 1.5f;
        return static_cast<float>(random() % p.options.size());
    }
    const float span = p.maximum - p.minimum;
    if (roll < 0.15f)
        return p.minimum - span * 0.5f + unit(random) * span * 2.0f;
    return p.minimum + unit(random) * span;
}

class Soak {
public:
    Soak(std::string path, unsigned seed) : path_(std::move(path)), random_(seed) {}

    bool OpenDriver(HostDriver& driver)
    {
        std::string error;
        if (!driver.Open(path_, error)) {
            std::fprintf(stderr, "vyx_bench_soak: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    void Set(HostDriver& driver, const char* name, float value)
    {
        if (const ParameterDescription* p = driver.FindParameter(name))
            driver.SetParameter(p->index, value);
    }

    void SetRandom(HostDriver& driver)
    {
        const std::vector<ParameterDescription>& params = driver.Parameters();
        const ParameterDescription& p = params[random_() % params.size()];
        driver.SetParameter(p.index, RandomValue(p, random_));
    }

    void Frame(HostDriver& driver, const Image& input, double time, Tally& tally, const std::string& where)
    {
        FrameRequest request;
        request.input = &input;
        request.time = time;
        Image out;
        tally.Note(where, driver.ProcessFrame(request, &out));
        if (!ValidPremultiplied(out))
            ++tally.invalidPixels;
    }

    // Phase A: instantiate at a size, a few parameters, two frames, tear down.
    void Cycle(HostDriver& driver, int cycle, Tally& tally)
    {
        const Size size = kSizes[cycle % kSizeCount];
        const std::string where = "cycle " + std::to_string(cycle);
        const CallReport made = driver.Instantiate(size.width, size.height);
        tally.Note(where + " instantiate", made);
        if (!made.pluginOk)
            return;
        for (int k = 0; k < 3; ++k)
            SetRandom(driver);
        // Every fourth cycle takes the debris route, which makes the most targets.
        if (cycle % 4 == 0) {
            Set(driver, "Material", 1.0f);
            Set(driver, "Debris", 1.0f);
        }
        for (int frame = 0; frame < 2; ++frame)
            Frame(driver, subjects_.Get(cycle + frame, size), frame / 30.0, tally, where);
        tally.Note(where + " de-instantiate", driver.Deinstantiate());
    }

    // Phase B: one frame of one long-lived instance, its settings changing on
    // a schedule of its own (offset per instance, so the instances differ).
    struct Live {
        HostDriver driver;
        int frames = 0;
        int offset = 0;
        Size output{160, 90};
        Size input{160, 90};
        double time = 0.0;
    };

    void LiveFrame(Live& live, Tally& tally)
    {
        HostDriver& driver = live.driver;
        const int n = live.frames + live.offset;
        if (n % 25 == 0) {
            live.output = kSizes[random_() % kSizeCount];
            // Now and then a host sends a picture of another size than its output.
            live.input = random_() % 3 == 0 ? kSizes[random_() % kSizeCount] : live.output;
            tally.Note("resize", driver.ResizeOutput(live.output.width, live.output.height));
        }
        if (n % 10 == 0)
            for (int k = 0; k < 2; ++k)
                SetRandom(driver);
        if (n % 40 == 0)
            Set(driver, "Material", static_cast<float>((n / 40) % 12)); // every label in turn
        if (n % 60 == 0)
            Set(driver, "Debris", (n / 60) % 2 == 0 ? 0.0f : 1.0f);
        if (n % 50 == 0)
            Set(driver, "Render_Scale", static_cast<float>((n / 50) % 4)); // Auto, Full, 75%, 50%
        if (n % 70 == 0)
            Set(driver, "Motion_Mode", static_cast<float>((n / 70) % 2));
        // Time mostly runs at 30 frames a second; sometimes it jumps or stands still.
        const unsigned step = random_() % 100;
        live.time += step < 2 ? 5.0 : step < 4 ? 0.0 : 1.0 / 30.0;
        Frame(driver, subjects_.Get(live.frames, live.input), live.time, tally, "frame " + std::to_string(n));
        ++live.frames;
    }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::mt19937 random_;
    Subjects subjects_;
};

void PrintTally(const char* phase, const Tally& tally, double seconds)
{
    std::printf("%s: %d calls, %d not clean, %d frames with colour above alpha, %.1f s\n", phase, tally.frames,
                tally.failed, tally.invalidPixels, seconds);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const bool named = argc > 1 && std::string(argv[1]) != "-";
    const std::string path = named ? argv[1] : VYX_DEFAULT_PLUGIN;
    const int cycles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10000;
    const unsigned seed = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 1u;

    GLContext context;
    std::string error;
    if (!context.Create(error)) {
        std::fprintf(stderr, "vyx_bench_soak: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\nplugin %s, %d cycles, %d frames, seed %u\n\n", context.Description().c_str(), path.c_str(),
                cycles, frames, seed);
    Soak soak(path, seed);
    PrintHeader();
    const Census start = TakeCensus();
    PrintCensus("start", start);

    // ---- Phase A: instance life cycles ------------------------------------
    // The first cycles fill the driver's caches (compiled shader variants,
    // its own internal objects); growth is counted from after them.
    HostDriver cycler;
    if (!soak.OpenDriver(cycler))
        return 1;
    Tally cycleTally;
    auto phaseStart = std::chrono::steady_clock::now();
    const int cycleWarmUp = std::min(cycles, 24);
    const int cycleReport = std::max(1, cycles / 5);
    Census cycleWarm;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle == cycleWarmUp) {
            cycleWarm = TakeCensus();
            PrintCensus("A after warm-up (" + std::to_string(cycle) + ")", cycleWarm);
        } else if (cycle > cycleWarmUp && cycle % cycleReport == 0) {
            PrintCensus("A cycle " + std::to_string(cycle), TakeCensus());
        }
        soak.Cycle(cycler, cycle, cycleTally);
    }
    if (cycles <= cycleWarmUp)
        cycleWarm = TakeCensus();
    const Census cycleEnd = TakeCensus();
    PrintCensus("A end", cycleEnd);
    PrintGrowth("A growth after warm-up", cycleWarm, cycleEnd);
    PrintTally("phase A", cycleTally, SecondsSince(phaseStart));
    cycler.Close();
    std::printf("\n");

    // ---- Phase B: long-lived instances, changing everything ---------------
    constexpr int kInstances = 3;
    std::vector<std::unique_ptr<Soak::Live>> lives;
    Tally frameTally;
    for (int i = 0; i < kInstances; ++i) {
        lives.push_back(std::make_unique<Soak::Live>());
        Soak::Live& live = *lives.back();
        live.offset = 17 * i;
        if (!soak.OpenDriver(live.driver))
            return 1;
        frameTally.Note("instantiate", live.driver.Instantiate(live.output.width, live.output.height));
    }
    phaseStart = std::chrono::steady_clock::now();
    // The warm-up covers every material, route, size and motion mode at
    // least once on each instance: 600 frames per instance.
    const int frameWarmUp = std::min(frames, 600 * kInstances);
    const int frameReport = std::max(1, frames / 5);
    Census frameWarm;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == frameWarmUp) {
            frameWarm = TakeCensus();
            PrintCensus("B after warm-up (" + std::to_string(frame) + ")", frameWarm);
        } else if (frame > frameWarmUp && frame % frameReport == 0) {
            PrintCensus("B frame " + std::to_string(frame), TakeCensus());
        }
        soak.LiveFrame(*lives[static_cast<size_t>(frame % kInstances)], frameTally);
    }
    if (frames <= frameWarmUp)
        frameWarm = TakeCensus();
    const Census frameEnd = TakeCensus();
    PrintCensus("B end", frameEnd);
    PrintGrowth("B growth after warm-up", frameWarm, frameEnd);
    PrintTally("phase B", frameTally, SecondsSince(phaseStart));
    for (auto& live : lives)
        live->driver.Close();
    lives.clear();

    const Census closed = TakeCensus();
    PrintCensus("all closed", closed);
    PrintGrowth("all closed - start", start, closed);
    return cycleTally.failed + frameTally.failed + cycleTally.invalidPixels + frameTally.invalidPixels > 0 ? 2 : 0;
}
