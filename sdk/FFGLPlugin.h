#pragma once
// The effect-building layer above CFFGLPlugin: the main program composed
// from a fragment text (in variants, all compiled at GL set-up, one chosen
// per frame), the full-screen quad, the SDK clock and the uniforms set
// before every render, and the hooks an effect framework overrides.

#include "sdk/CFFGLPlugin.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/HostGLState.h"
#include "sdk/ShaderProgram.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace ffglqs {

class Plugin : public CFFGLPlugin {
public:
    Plugin();

    FFResult InitGL(const FFGLViewportStruct& viewport) override;
    FFResult DeInitGL() override;
    FFResult ProcessOpenGL(const ProcessOpenGLStruct& frame) override;

    // The effect's fragment text, kept for composition at every GL set-up.
    // It is variant 0; further variants of it (the same text with work
    // compiled out) are added after it and compiled with it.
    void SetFragmentShader(std::string source);
    const std::string& FragmentShader() const { return fragmentSources[0]; }
    int AddFragmentVariant(std::string source);
    int FragmentVariantCount() const { return static_cast<int>(fragmentSources.size()); }
    const std::string& FragmentVariant(int index) const { return fragmentSources[static_cast<size_t>(index)]; }

    // Fragment header + one "uniform float NAME;" line per parameter, in
    // list order + the given source. Nothing else is inserted.
    std::string ComposeFragmentSource(std::string_view source) const;

    virtual std::string_view VertexShaderText() const = 0;
    virtual std::string_view FragmentHeaderText() const = 0;

protected:
    // Where the uniforms every main program gets live in one program,
    // resolved once after it links (-1 where the compiler removed one).
    struct HostUniforms {
        GLint time = -1, deltaTime = -1, frame = -1, resolution = -1, bpm = -1, phase = -1;
        std::vector<GLint> parameters; // in parameter order
    };

    // Hooks, in the order the SDK calls them. InitPasses runs after the main
    // program and the quad exist; ReleasePasses at every GL release.
    virtual FFResult InitPasses() { return FF_SUCCESS; }
    virtual FFResult Render(const ProcessOpenGLStruct& frame);
    virtual void ReleasePasses() {}
    virtual void Update() {}
    // The variant the next frame draws with; called before Update.
    virtual int ChooseFragmentVariant() const { return 0; }
    // How many texture units, from unit 0, the plugin's passes bind: the
    // host's bindings and samplers on them are saved and put back around
    // every call.
    virtual int TextureUnitsUsed() const { return HostGLState::kMaxUnits; }

    // Composes a source like the main one and compiles it with the vertex
    // shader, for variant programs of the same effect.
    bool CompileComposed(ShaderProgram& program, std::string_view source) const;
    // Sets on a bound program what the main program gets before every
    // frame: the standard uniforms and one per parameter, at locations
    // resolved once with ResolveHostUniforms.
    HostUniforms ResolveHostUniforms(const ShaderProgram& program) const;
    void SetHostUniforms(const HostUniforms& uniforms) const;

    int AddRangeParam(std::string name, float minimum, float maximum, float defaultValue);
    int AddOptionParam(std::string name, std::vector<std::string> labels, int defaultIndex);

    // The variant chosen for the current frame (variant 0 outside a frame).
    ShaderProgram& MainProgram() { return mainPrograms[static_cast<size_t>(activeVariant)]; }
    const FullScreenQuad& Quad() const { return quad; }
    // What the plugin's texture units sample with inside a call.
    GLuint Sampler() const { return sampler; }
    // Seconds on the SDK's clock (the `time` uniform's), for rules that
    // wait a while: monotonic, and stepped per frame under VYX_CLOCK_STEP.
    double ClockSeconds() const { return clockSeconds; }

private:
    void AdvanceClock();
    bool CompileMainVariants();
    void ReleaseMainVariants();
    bool CreateSampler();

    std::vector<std::string> fragmentSources = std::vector<std::string>(1);
    std::vector<ShaderProgram> mainPrograms = std::vector<ShaderProgram>(1);
    std::vector<HostUniforms> mainUniforms = std::vector<HostUniforms>(1);
    int activeVariant = 0;
    FullScreenQuad quad;
    // Linear, clamp to edge, no mipmaps: what every texture the plugin
    // reads is sampled with, the host's input included.
    GLuint sampler = 0;
    std::chrono::steady_clock::time_point constructed;
    double clockStep = 0.0; // seconds per frame; 0 follows the wall clock
    double clockSeconds = 0.0;
    float time = 0.0f;
    float deltaTime = 0.0f;
    int frame = 0;
};

} // namespace ffglqs
