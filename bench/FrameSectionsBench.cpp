// Times each section of the frame at the common output sizes, beside a
// plain full-screen copy measured the same way in the same run. On a
// software rasteriser a timer query only times the submission, so every
// figure is wall time around a drained pipeline (glFinish before and after).
//
// Usage: vyx_bench_sections [FRAMES] [CASE...]
//   cases: 720, 1080, 4k, 4k50 (Render_Scale 50%), 1080debris (Material
//   "Auto", Debris 1), 1080-<material> (that material, Debris 1: 1080-fragment,
//   1080-gas-fire, ...), 1080memory (an effect with every kind of memory);
//   all of them when none is named. The debris cases run 48 frames first,
//   so the pieces fill the scene as on stage.
// Or: vyx_bench_sections memory WIDTHxHEIGHT
//   the GPU memory of one instance's render targets by family, at that
//   output size: the defaults, Motion mode, Auto debris, after switching
//   debris and Motion mode off (and what the call that switches them on
//   again costs), and each material at Debris 1.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/physics/DebrisMaterials.h"
#include "host/GLContext.h"
#include "host/TestSubject.h"
#include "sdk/GLFunctions.h"
#include "sdk/PluginMain.h"
#include "sdk/ScopedBindings.h"
#include "tests/support/TestEffects.h"

#include "EmbeddedText.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace vyxgl;

namespace {

double Milliseconds(const std::function<void()>& work)
{
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The frame's sections in order, as the per-pass timer names them.
const char* const kSections[] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};
constexpr int kSectionCount = 8;

using Times = std::vector<double>[kSectionCount];

// An effect with its frame sections callable one by one.
template <class Effect>
class Sectioned : public Effect {
public:
    void TimeSections(const ProcessOpenGLStruct& frame, Times& times)
    {
        // As inside a process call: the host's state read once, the passes
        // asking GL nothing.
        const ffglqs::ScopedHostGLState hostState(this->TextureUnitsUsed(), this->Sampler());
        typename Effect::FrameState state;
        if (!this->BeginFrame(frame, state))
            return;
        const std::function<void()> sections[kSectionCount] = {
            [&] { this->RunStabSection(state); },  [&] { this->RunFieldsSection(state); },
            [&] { this->RunHistSection(state); },  [&] { this->RunPreSection(state); },
            [&] { this->RunStateSection(state); }, [&] { this->RunMainSection(state); },
            [&] { this->RunBlitSection(state); },  [&] { this->RunDebrisSection(state); },
        };
        for (int k = 0; k < kSectionCount; ++k)
            times[k].push_back(Milliseconds(sections[k]));
        this->EndFrame(state);
    }
};

struct Output {
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

Output CreateOutput(int width, int height)
{
    Output out;
    glGenTextures(1, &out.texture);
    glBindTexture(GL_TEXTURE_2D, out.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &out.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.texture, 0);
    return out;
}

// The built-in subject walking, a few frames rendered once and played in a
// loop, so motion, physics and debris see a moving body as on stage.
class MovingSubject {
public:
    MovingSubject(int width, int height) : width(width), height(height)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            pictures.push_back(vyx::host::RenderTestSubject(frame, width, height, 30.0));
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~MovingSubject() { glDeleteTextures(1, &texture); }

    void Show(int frame)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        pictures[static_cast<size_t>(frame % kFrames)].rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLuint Texture() const { return texture; }

private:
    static constexpr int kFrames = 8;
    int width, height;
    std::vector<vyx::host::Image> pictures;
    GLuint texture = 0;
};

struct BenchCase {
    std::string name;
    int width, height;
    float renderScaleIndex; // 0 "Auto", 3 "50%"
    float material;         // the option's value: 0 "None", 1 "Auto", 2.. the rows
    bool memory;
    std::string label;
};

// "Gas Fire" as "gas-fire".
std::string Slug(const char* name)
{
    std::string slug(name);
    for (char& c : slug)
        c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return slug;
}

std::vector<BenchCase> Cases()
{
    std::vector<BenchCase> cases = {
        {"720", 1280, 720, 0.0f, 0.0f, false, "Render_Scale Auto"},
        {"1080", 1920, 1080, 0.0f, 0.0f, false, "Render_Scale Auto"},
        {"4k", 3840, 2160, 0.0f, 0.0f, false, "Render_Scale Auto"},
        {"4k50", 3840, 2160, 3.0f, 0.0f, false, "Render_Scale 50%"},
        {"1080debris", 1920, 1080, 0.0f, 1.0f, false, "Material Auto, Debris 1"},
    };
    for (int row = 0; row < vyx::kDebrisMaterialCount; ++row) {
        const char* name = vyx::kDebrisMaterialNames[static_cast<size_t>(row)];
        cases.push_back({"1080-" + Slug(name), 1920, 1080, 0.0f, static_cast<float>(row + 2), false,
                         std::string("Material ") + name + ", Debris 1"});
    }
    cases.push_back({"1080memory", 1920, 1080, 0.0f, 0.0f, true, "an effect with echo history, pre-pass and state"});
    return cases;
}

void PrintMemory(const FXBase::TargetBytes& bytes)
{
    auto mb = [](long long b) { return static_cast<double>(b) / (1024.0 * 1024.0); };
    const long long total = bytes.fields + bytes.stabilisation + bytes.reveal + bytes.main + bytes.debris;
    std::printf("  targets  fields %.1f MB, stabilisation %.1f MB, reveal %.1f MB, main %.1f MB, debris %.1f MB, "
                "total %.1f MB\n",
                mb(bytes.fields), mb(bytes.stabilisation), mb(bytes.reveal), mb(bytes.main), mb(bytes.debris),
                mb(total));
}

template <class Effect>
void Bench(const BenchCase& c, int frames)
{
    Sectioned<Effect> effect;
    const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(c.width), static_cast<FFUInt32>(c.height)};
    if (vyx::SetUpInstance(effect, viewport) != FF_SUCCESS) {
        std::fprintf(stderr, "vyx_bench_sections: the effect failed to set up\n");
        std::exit(1);
    }
    ffglqs::ParameterRegistry& params = effect.Parameters();
    params.SetValue(params.IndexOf("Render_Scale"), c.renderScaleIndex);
    const bool debris = c.material > 0.0f;
    if (debris) {
        params.SetValue(params.IndexOf("Material"), c.material);
        params.SetValue(params.IndexOf("Debris"), 1.0f);
    }
    if (c.memory)
        params.SetValue(params.IndexOf("Delay"), 0.0f); // an echo capture every frame

    const Output out = CreateOutput(c.width, c.height);
    MovingSubject subject(c.width, c.height);
    const GLuint input = subject.Texture();
    FFGLTextureStruct record{static_cast<FFUInt32>(c.width), static_cast<FFUInt32>(c.height),
                             static_cast<FFUInt32>(c.width), static_cast<FFUInt32>(c.height), input};
    FFGLTextureStruct* records[1] = {&record};
    const ProcessOpenGLStruct frame{1, records, out.framebuffer};

    ffglqs::ShaderProgram copy;
    copy.Compile(std::string(vyx::text::fx_fullscreen_vertex), std::string(vyx::text::fx_blit));
    ffglqs::FullScreenQuad quad;
    quad.Initialise();

    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    glViewport(0, 0, c.width, c.height);
    Times times;
    std::vector<double> whole;
    std::vector<double> baseline;
    // The first frames create the targets, warm the driver up and, with
    // debris, let the pieces fill the scene.
    const int warmUp = debris ? 48 : 2;
    for (int i = 0; i < frames + warmUp; ++i) {
        subject.Show(i);
        effect.SetTime(i / 30.0);
        // The whole process call sets the SDK uniforms the sections reuse.
        const double wholeMs = Milliseconds([&] { effect.ProcessOpenGL(frame); });
        // A little later, so the timed sections see time pass as well: 0.02 s
        // is the shortest echo interval, so the timed sections capture.
        effect.SetTime(i / 30.0 + 0.02);
        Times sections;
        effect.TimeSections(frame, sections);
        const double copied = Milliseconds([&] {
            ffglqs::ScopedShaderBinding bind(copy.Handle());
            copy.SetSampler("src", 0);
            ffglqs::ScopedUnitTextureBinding source(0, input);
            quad.Draw();
        });
        if (i < warmUp)
            continue;
        whole.push_back(wholeMs);
        baseline.push_back(copied);
        for (int k = 0; k < kSectionCount; ++k)
            times[k].insert(times[k].end(), sections[k].begin(), sections[k].end());
    }
    const double copyMs = Median(baseline);
    std::printf("%dx%d, %s, %d frames, median ms (x copy baseline %.2f ms)\n", c.width, c.height, c.label.c_str(),
                frames, copyMs);
    auto row = [copyMs](const char* name, const std::vector<double>& values) {
        const double ms = Median(values);
        std::printf("  %-8s %9.2f ms  %6.2fx\n", name, ms, copyMs > 0 ? ms / copyMs : 0.0);
    };
    for (int k = 0; k < kSectionCount; ++k)
        row(kSections[k], times[k]);
    row("frame", whole);
    PrintMemory(effect.TargetMemory());

    quad.Release();
    copy.Release();
    effect.DeInitGL();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &out.framebuffer);
    glDeleteTextures(1, &out.texture);
}

} // namespace

using Settings = std::vector<std::pair<const char*, float>>;

// One instance at an output size, driven a frame at a time with the
// effect's clock stepping half a second a frame, so the idle pause after
// which switched-off families are released passes in six frames.
class MemoryRun {
public:
    MemoryRun(int width, int height)
        : width(width), height(height), subject(width, height),
          record{static_cast<FFUInt32>(width), static_cast<FFUInt32>(height), static_cast<FFUInt32>(width),
                 static_cast<FFUInt32>(height), subject.Texture()}
    {
        const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
        if (vyx::SetUpInstance(effect, viewport) != FF_SUCCESS) {
            std::fprintf(stderr, "vyx_bench_sections: the effect failed to set up\n");
            std::exit(1);
        }
        out = CreateOutput(width, height);
    }
    ~MemoryRun()
    {
        effect.DeInitGL();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &out.framebuffer);
        glDeleteTextures(1, &out.texture);
    }
    MemoryRun(const MemoryRun&) = delete;
    MemoryRun& operator=(const MemoryRun&) = delete;

    void Set(const Settings& settings)
    {
        ffglqs::ParameterRegistry& params = effect.Parameters();
        for (const auto& [name, value] : settings)
            params.SetValue(params.IndexOf(name), value);
    }
    // The calls' times in milliseconds, GPU drained before and after each.
    std::vector<double> Frames(int count)
    {
        FFGLTextureStruct* records[1] = {&record};
        const ProcessOpenGLStruct frame{1, records, out.framebuffer};
        glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
        glViewport(0, 0, width, height);
        std::vector<double> times;
        for (int i = 0; i < count; ++i, ++shown) {
            subject.Show(shown);
            effect.SetTime(shown / 30.0);
            times.push_back(Milliseconds([&] { effect.ProcessOpenGL(frame); }));
        }
        return times;
    }
    FXBase::TargetBytes Memory() const { return effect.TargetMemory(); }

private:
    int width, height;
    Qiro_Orvane effect;
    MovingSubject subject;
    FFGLTextureStruct record;
    Output out;
    int shown = 0;
};

// The targets one instance holds at an output size: with the defaults,
// Motion mode and Auto debris, after switching debris and Motion mode off
// for the idle pause, and after a few frames with each material.
void ReportMemory(int width, int height)
{
    setenv("VYX_CLOCK_STEP", "0.5", 1); // read by each instance when it is made
    std::printf("%dx%d, render targets of one instance by family\n", width, height);
    const Settings motion = {{"Motion_Mode", 1.0f}};
    const Settings debris = {{"Material", 1.0f}, {"Debris", 1.0f}};
    const Settings both = {{"Motion_Mode", 1.0f}, {"Material", 1.0f}, {"Debris", 1.0f}};
    const std::pair<const char*, Settings> steady[] = {
        {"Defaults", {}}, {"Motion mode", motion}, {"Material Auto, Debris 1", debris},
        {"Motion mode, Material Auto, Debris 1", both}};
    for (const auto& [name, settings] : steady) {
        MemoryRun run(width, height);
        run.Set(settings);
        run.Frames(3);
        std::printf("%s\n", name);
        PrintMemory(run.Memory());
    }
    {
        MemoryRun run(width, height);
        run.Set(both);
        run.Frames(3);
        run.Set({{"Motion_Mode", 0.0f}, {"Debris", 0.0f}});
        run.Frames(5); // 2.5 s since the last frame that used them
        std::printf("Debris 0 and Motion mode off, 2.5 s later\n");
        PrintMemory(run.Memory());
        run.Frames(1);
        std::printf("3 s later\n");
        PrintMemory(run.Memory());
        // Both on again: the first call makes their targets anew.
        run.Set(both);
        const double first = run.Frames(1)[0];
        const double steady = Median(run.Frames(5));
        std::printf("Both on again: the first call %.1f ms, steady calls %.1f ms (%.2fx)\n", first, steady,
                    steady > 0 ? first / steady : 0.0);
    }
    for (int row = 0; row < vyx::kDebrisMaterialCount; ++row) {
        MemoryRun run(width, height);
        run.Set({{"Material", static_cast<float>(row + 2)}, {"Debris", 1.0f}});
        run.Frames(3);
        std::printf("Material %s, Debris 1\n", vyx::kDebrisMaterialNames[static_cast<size_t>(row)]);
        PrintMemory(run.Memory());
    }
    unsetenv("VYX_CLOCK_STEP");
}

int main(int argc, char** argv)
{
    const bool memory = argc > 2 && std::string(argv[1]) == "memory";
    const int frames = !memory && argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    vyx::host::GLContext context;
    std::string error;
    if (!context.Create(error)) {
        std::fprintf(stderr, "vyx_bench_sections: %s\n", error.c_str());
        return 1;
    }
    std::string missing;
    if (!vyxgl::LoadGLFunctions(missing)) {
        std::fprintf(stderr, "vyx_bench_sections: GL function %s missing\n", missing.c_str());
        return 1;
    }
    if (memory) {
        int width = 0, height = 0;
        if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "vyx_bench_sections: memory takes a size such as 3840x2160\n");
            return 1;
        }
        ReportMemory(width, height);
        return 0;
    }
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
    for (const BenchCase& c : Cases()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end())
            continue;
        if (c.memory)
            Bench<vyx::test::MemoryEffect>(c, frames);
        else
            Bench<Qiro_Orvane>(c, frames);
    }
    return 0;
}
