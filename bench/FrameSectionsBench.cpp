// Times each section of the Orvane frame at the common output sizes, beside
// a plain full-screen copy measured the same way in the same run. On a
// software rasteriser a timer query only times the submission, so every
// figure is wall time around a drained pipeline (glFinish before and after).
//
// Usage: vyx_bench_sections [FRAMES]

#include "effects/orvane/Qiro_Orvane.h"
#include "host/GLContext.h"
#include "host/TestSubject.h"
#include "sdk/GLFunctions.h"
#include "sdk/PluginMain.h"
#include "sdk/ScopedBindings.h"

#include "EmbeddedText.h"

#include <algorithm>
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

// The Orvane effect with its frame sections callable one by one.
class SectionedOrvane : public Qiro_Orvane {
public:
    struct Times {
        std::vector<double> stab, fields, main, blit, debris, whole;
    };

    void TimeSections(const ProcessOpenGLStruct& frame, Times& times)
    {
        FrameState state;
        if (!BeginFrame(frame, state))
            return;
        times.stab.push_back(Milliseconds([&] { RunStabSection(state); }));
        times.fields.push_back(Milliseconds([&] { RunFieldsSection(state); }));
        times.main.push_back(Milliseconds([&] { RunMainSection(state); }));
        times.blit.push_back(Milliseconds([&] { RunBlitSection(state); }));
        times.debris.push_back(Milliseconds([&] { RunDebrisSection(state); }));
        EndFrame(state);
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

void BenchSize(int width, int height, int frames, const std::string& renderScale, bool debris = false)
{
    SectionedOrvane orvane;
    const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
    if (vyx::SetUpInstance(orvane, viewport) != FF_SUCCESS) {
        std::fprintf(stderr, "vyx_bench_sections: the effect failed to set up\n");
        std::exit(1);
    }
    const float scaleIndex = renderScale == "50%" ? 3.0f : 0.0f;
    orvane.Parameters().SetValue(orvane.Parameters().IndexOf("Render_Scale"), scaleIndex);
    if (debris) {
        orvane.Parameters().SetValue(orvane.Parameters().IndexOf("Material"), 1.0f); // "Auto"
        orvane.Parameters().SetValue(orvane.Parameters().IndexOf("Debris"), 1.0f);
    }

    const Output out = CreateOutput(width, height);
    MovingSubject subject(width, height);
    const GLuint input = subject.Texture();
    FFGLTextureStruct record{static_cast<FFUInt32>(width), static_cast<FFUInt32>(height),
                             static_cast<FFUInt32>(width), static_cast<FFUInt32>(height), input};
    FFGLTextureStruct* records[1] = {&record};
    const ProcessOpenGLStruct frame{1, records, out.framebuffer};

    ffglqs::ShaderProgram copy;
    copy.Compile(std::string(vyx::text::fx_fullscreen_vertex), std::string(vyx::text::fx_blit));
    ffglqs::FullScreenQuad quad;
    quad.Initialise();

    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    glViewport(0, 0, width, height);
    SectionedOrvane::Times times;
    std::vector<double> baseline;
    // The first frames create the targets, warm the driver up and, with
    // debris, let the pieces fill the scene.
    const int warmUp = debris ? 10 : 2;
    for (int i = 0; i < frames + warmUp; ++i) {
        subject.Show(i);
        orvane.SetTime(i / 30.0);
        // The whole process call sets the SDK uniforms the sections reuse.
        const double whole = Milliseconds([&] { orvane.ProcessOpenGL(frame); });
        SectionedOrvane::Times sections;
        orvane.TimeSections(frame, sections);
        const double copied = Milliseconds([&] {
            ffglqs::ScopedShaderBinding bind(copy.Handle());
            copy.SetSampler("src", 0);
            ffglqs::ScopedUnitTextureBinding source(0, input);
            quad.Draw();
        });
        if (i >= warmUp) {
            times.whole.push_back(whole);
            baseline.push_back(copied);
            times.stab.insert(times.stab.end(), sections.stab.begin(), sections.stab.end());
            times.fields.insert(times.fields.end(), sections.fields.begin(), sections.fields.end());
            times.main.insert(times.main.end(), sections.main.begin(), sections.main.end());
            times.blit.insert(times.blit.end(), sections.blit.begin(), sections.blit.end());
            times.debris.insert(times.debris.end(), sections.debris.begin(), sections.debris.end());
        }
    }
    const double copyMs = Median(baseline);
    std::printf("%dx%d, Render_Scale %s%s, %d frames, median ms (x copy baseline %.2f ms)\n", width,
                height, renderScale.c_str(), debris ? ", Material Auto, Debris 1" : "", frames, copyMs);
    auto row = [copyMs](const char* name, const std::vector<double>& values) {
        if (values.empty()) {
            std::printf("  %-8s   not in the frame yet\n", name);
            return;
        }
        const double ms = Median(values);
        std::printf("  %-8s %9.2f ms  %6.2fx\n", name, ms, copyMs > 0 ? ms / copyMs : 0.0);
    };
    row("stab", times.stab);
    row("fields", times.fields);
    row("main", times.main);
    row("blit", times.blit);
    row("debris", times.debris);
    row("frame", times.whole);

    quad.Release();
    copy.Release();
    orvane.DeInitGL();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &out.framebuffer);
    glDeleteTextures(1, &out.texture);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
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
    BenchSize(1280, 720, frames, "Auto");
    BenchSize(1920, 1080, frames, "Auto");
    BenchSize(3840, 2160, frames, "Auto");
    BenchSize(3840, 2160, frames, "50%");
    BenchSize(1920, 1080, frames, "Auto", true);
    return 0;
}
