// One long show, simulated: the Orvane look in Motion mode with debris on a
// subject that moves for nine minutes and stands still for one, over and
// over, the host's clock advancing frame by frame, at a small size so that
// an hour takes minutes. Every ten simulated minutes it prints what a long
// show must keep flat: births per second, the share of distinct birth
// places, the largest motion-reveal trail and stabilised-alpha residue left
// after the still minute, memory and live GL objects.
//
// Usage: vyx_bench_hour [MINUTES] [FPS]
//   MINUTES defaults to 60 simulated minutes, FPS to 60 frames a second.

#include "bench/GLCensus.h"
#include "effects/orvane/Qiro_Orvane.h"
#include "host/GLContext.h"
#include "host/Image.h"
#include "sdk/GLFunctions.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using vyx::test::EffectHarness;

namespace {

// A strip keeps the analysis field at its smallest (480 x 32).
constexpr int kWidth = 480;
constexpr int kHeight = 32;

// A soft disc of radius 10 swinging across the strip every two seconds, or
// standing at its middle.
std::vector<std::uint8_t> Subject(double seconds, bool moving)
{
    const double x = moving ? 240.0 + 160.0 * std::sin(seconds * 3.14159265) : 240.0;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4), 0);
    for (int y = 0; y < kHeight; ++y)
        for (int px = 0; px < kWidth; ++px) {
            const double d = std::hypot(px + 0.5 - x, y + 0.5 - 16.0) - 10.0;
            const auto a = static_cast<std::uint8_t>(std::lround(255.0 * std::clamp(0.5 - d / 2.0, 0.0, 1.0)));
            std::uint8_t* p = &rgba[static_cast<size_t>((y * kWidth + px) * 4)];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(0.8 * a));
            p[3] = a;
        }
    return rgba;
}

// The newest debris state: S0 (position) and S2 (spawned flag in blue).
std::pair<std::vector<float>, std::vector<float>> DebrisState(const FXBase& fx)
{
    const std::vector<const ffglqs::RenderTarget*> targets = FXBaseInspector::DebrisTargets(fx);
    const int index = FXBaseInspector::View(fx).debrisIndex;
    const ffglqs::RenderTarget& s0 = *targets[static_cast<size_t>(1 + 5 * index)];
    const ffglqs::RenderTarget& s2 = *targets[static_cast<size_t>(3 + 5 * index)];
    return {EffectHarness::ReadTexture(s0.Framebuffer(), s0.Width(), 1),
            EffectHarness::ReadTexture(s2.Framebuffer(), s2.Width(), 1)};
}

float Largest(const std::vector<float>& texels, int channel)
{
    float largest = 0.0f;
    for (size_t i = static_cast<size_t>(channel); i < texels.size(); i += 4)
        largest = std::max(largest, std::fabs(texels[i]));
    return largest;
}

} // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 60;
    const double fps = argc > 2 ? std::max(15.0, std::atof(argv[2])) : 60.0;
    vyx::host::GLContext context;
    std::string error;
    std::string missing;
    if (!context.Create(error) || !vyxgl::LoadGLFunctions(missing)) {
        std::fprintf(stderr, "vyx_bench_hour: %s%s\n", error.c_str(), missing.empty() ? "" : (" missing " + missing).c_str());
        return 1;
    }
    EffectHarness harness;
    Qiro_Orvane effect;
    if (!harness.Create(kWidth, kHeight) || vyx::SetUpInstance(effect, {0, 0, kWidth, kHeight}) != FF_SUCCESS) {
        std::fprintf(stderr, "vyx_bench_hour: the effect did not set up\n");
        return 1;
    }
    ffglqs::ParameterRegistry& params = effect.Parameters();
    params.SetValue(params.IndexOf("Motion_Mode"), 1.0f);
    params.SetValue(params.IndexOf("Material"), 1.0f); // Auto
    params.SetValue(params.IndexOf("Debris"), 1.0f);

    std::printf("%d simulated minutes at %.0f frames a second, %dx%d; every ten minutes, nine moving and one still:\n",
                minutes, fps, kWidth, kHeight);
    std::printf("%6s %9s %9s %9s %9s %9s %6s %6s %6s\n", "minute", "births/s", "distinct", "trail", "residue",
                "rss kB", "tex", "fbo", "prog");
    const auto started = std::chrono::steady_clock::now();
    const long framesPerBlock = std::lround(600.0 * fps);
    const long movingFrames = std::lround(540.0 * fps);
    long frame = 0;
    for (int block = 0; block < minutes / 10; ++block) {
        long births = 0;
        std::set<std::pair<float, float>> places;
        std::vector<std::uint8_t> input;
        for (long k = 0; k < framesPerBlock; ++k, ++frame) {
            const double seconds = static_cast<double>(frame) / fps;
            input = Subject(seconds, k < movingFrames);
            harness.SetInput(input, kWidth, kHeight);
            if (harness.Process(effect, seconds) != FF_SUCCESS) {
                std::fprintf(stderr, "vyx_bench_hour: frame %ld failed\n", frame);
                return 2;
            }
            const auto [s0, s2] = DebrisState(effect);
            for (size_t i = 0; i + 3 < s2.size(); i += 4)
                if (s2[i + 2] > 0.5f) {
                    ++births;
                    places.emplace(s0[i], s0[i + 1]);
                }
        }
        // After the still minute: what the reveal and the stabiliser left.
        const float trail = Largest(EffectHarness::ReadTexture(FXBaseInspector::RevealFramebuffer(effect), kWidth,
                                                               kHeight), 0);
        // The stabiliser's settled alpha, in red.
        const std::vector<float> stable =
            EffectHarness::ReadTexture(FXBaseInspector::StableInputAlphaFramebuffer(effect), kWidth, kHeight);
        float residue = 0.0f;
        for (size_t i = 0; i < input.size(); i += 4)
            residue = std::max(residue, std::fabs(stable[i] - static_cast<float>(input[i + 3]) / 255.0f));
        const vyx::bench::Census census = vyx::bench::TakeCensus();
        std::printf("%6d %9.2f %8.1f%% %9.4f %9.4f %9ld %6d %6d %6d\n", (block + 1) * 10,
                    static_cast<double>(births) / (static_cast<double>(movingFrames) / fps),
                    births > 0 ? 100.0 * static_cast<double>(places.size()) / static_cast<double>(births) : 0.0,
                    trail, residue, census.residentKb, census.textures, census.framebuffers, census.programs);
        std::fflush(stdout);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld frames in %.0f s of wall time\n", frame, wall);
    effect.DeInitGL();
    harness.Release();
    return 0;
}
