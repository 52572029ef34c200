#pragma once
// The effect-building layer above CFFGLPlugin: the main program composed
// from a fragment text, the full-screen quad, the SDK clock and the uniforms
// set before every render, and the hooks an effect framework overrides.

#include "sdk/CFFGLPlugin.h"
#include "sdk/FullScreenQuad.h"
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
    void SetFragmentShader(std::string source) { fragmentSource = std::move(source); }
    const std::string& FragmentShader() const { return fragmentSource; }

    // Fragment header + one "uniform float NAME;" line per parameter, in
    // list order + the given source. Nothing else is inserted.
    std::string ComposeFragmentSource(std::string_view source) const;

    virtual std::string_view VertexShaderText() const = 0;
    virtual std::string_view FragmentHeaderText() const = 0;

protected:
    // Hooks, in the order the SDK calls them. InitPasses runs after the main
    // program and the quad exist; ReleasePasses at every GL release.
    virtual FFResult InitPasses() { return FF_SUCCESS; }
    virtual FFResult Render(const ProcessOpenGLStruct& frame);
    virtual void ReleasePasses() {}
    virtual void Update() {}

    // Composes a source like the main one and compiles it with the vertex
    // shader, for variant programs of the same effect.
    bool CompileComposed(ShaderProgram& program, std::string_view source) const;
    // Sets on a bound variant program what the main program gets before
    // every frame: the standard uniforms and one per parameter.
    void SetHostUniforms(const ShaderProgram& program) const;

    int AddRangeParam(std::string name, float minimum, float maximum, float defaultValue);
    int AddOptionParam(std::string name, std::vector<std::string> labels, int defaultIndex);

    ShaderProgram& MainProgram() { return mainProgram; }
    const FullScreenQuad& Quad() const { return quad; }

private:
    void AdvanceClock();
    void SetStandardUniforms();
    void CacheParameterLocations();

    std::string fragmentSource;
    ShaderProgram mainProgram;
    FullScreenQuad quad;
    std::vector<GLint> parameterLocations;
    std::chrono::steady_clock::time_point constructed;
    float time = 0.0f;
    float deltaTime = 0.0f;
    int frame = 0;
};

} // namespace ffglqs
