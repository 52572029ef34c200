#include "sdk/FFGLPlugin.h"

#include "sdk/ScopedBindings.h"

using namespace vyxgl;

namespace ffglqs {

Plugin::Plugin() : constructed(std::chrono::steady_clock::now())
{
}

std::string Plugin::ComposeFragmentSource(std::string_view source) const
{
    std::string composed(FragmentHeaderText());
    const ParameterRegistry& params = Parameters();
    for (int i = 0; i < params.Count(); ++i)
        composed += "uniform float " + params.At(i)->name + ";\n";
    composed += source;
    return composed;
}

bool Plugin::CompileComposed(ShaderProgram& program, std::string_view source) const
{
    return program.Compile(std::string(VertexShaderText()), ComposeFragmentSource(source));
}

FFResult Plugin::InitGL(const FFGLViewportStruct& viewport)
{
    if (!CompileComposed(mainProgram, fragmentSource) || !quad.Initialise()) {
        DeInitGL();
        return FF_FAIL;
    }
    CacheParameterLocations();
    if (InitPasses() == FF_FAIL) {
        DeInitGL();
        return FF_FAIL;
    }
    StoreViewport(viewport);
    return FF_SUCCESS;
}

FFResult Plugin::DeInitGL()
{
    mainProgram.Release();
    quad.Release();
    parameterLocations.clear();
    ReleasePasses();
    return FF_SUCCESS;
}

FFResult Plugin::ProcessOpenGL(const ProcessOpenGLStruct& frameRecord)
{
    AdvanceClock();
    ScopedShaderBinding bindMain(mainProgram.Handle());
    SetStandardUniforms();
    Update();
    return Render(frameRecord);
}

FFResult Plugin::Render(const ProcessOpenGLStruct&)
{
    return FF_SUCCESS;
}

void Plugin::AdvanceClock()
{
    const std::chrono::duration<double> sinceStart = std::chrono::steady_clock::now() - constructed;
    const float now = static_cast<float>(sinceStart.count());
    deltaTime = now - time;
    time = now;
    ++frame;
}

void Plugin::SetStandardUniforms()
{
    const FFGLViewportStruct& vp = Viewport();
    mainProgram.SetFloat("time", time);
    mainProgram.SetFloat("deltaTime", deltaTime);
    mainProgram.SetInt("frame", frame);
    mainProgram.SetVec2("resolution", static_cast<float>(vp.width), static_cast<float>(vp.height));
    mainProgram.SetFloat("bpm", Bpm());
    mainProgram.SetFloat("phase", BarPhase());
    const ParameterRegistry& params = Parameters();
    for (size_t i = 0; i < parameterLocations.size(); ++i)
        if (parameterLocations[i] >= 0)
            glUniform1f(parameterLocations[i], params.UsableValue(static_cast<int>(i)));
}

void Plugin::SetHostUniforms(const ShaderProgram& program) const
{
    const FFGLViewportStruct& vp = Viewport();
    program.SetFloat("time", time);
    program.SetFloat("deltaTime", deltaTime);
    program.SetInt("frame", frame);
    program.SetVec2("resolution", static_cast<float>(vp.width), static_cast<float>(vp.height));
    program.SetFloat("bpm", Bpm());
    program.SetFloat("phase", BarPhase());
    const ParameterRegistry& params = Parameters();
    for (int i = 0; i < params.Count(); ++i)
        program.SetFloat(params.At(i)->name, params.UsableValue(i));
}

void Plugin::CacheParameterLocations()
{
    const ParameterRegistry& params = Parameters();
    parameterLocations.assign(static_cast<size_t>(params.Count()), -1);
    for (int i = 0; i < params.Count(); ++i)
        parameterLocations[static_cast<size_t>(i)] = mainProgram.Location(params.At(i)->name);
}

int Plugin::AddRangeParam(std::string name, float minimum, float maximum, float defaultValue)
{
    return Parameters().AddRange(std::move(name), minimum, maximum, defaultValue);
}

int Plugin::AddOptionParam(std::string name, std::vector<std::string> labels, int defaultIndex)
{
    return Parameters().AddOption(std::move(name), std::move(labels), defaultIndex);
}

} // namespace ffglqs
