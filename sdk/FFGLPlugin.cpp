#include "sdk/FFGLPlugin.h"

#include "sdk/ScopedBindings.h"

#include <cmath>
#include <cstdlib>

using namespace vyxgl;

namespace ffglqs {

namespace {

// VYX_CLOCK_STEP=seconds makes the clock advance by that much per frame
// instead of with the wall clock, so an offline render or a reference test
// gets the same arcs and pulse on every run. Anything but a positive finite
// number leaves the wall clock.
double ClockStepFromEnvironment()
{
    const char* text = std::getenv("VYX_CLOCK_STEP");
    if (text == nullptr)
        return 0.0;
    char* end = nullptr;
    const double step = std::strtod(text, &end);
    // The whole text must be a number: "0.04" gives 0.04, while "0.04s" stops at the s and gives
    // 0, as does an empty text.
    return end != text && *end == '\0' && std::isfinite(step) && step > 0.0 ? step : 0.0;
}

} // namespace

Plugin::Plugin() : constructed(std::chrono::steady_clock::now()), clockStep(ClockStepFromEnvironment())
{
}

std::string Plugin::ComposeFragmentSource(std::string_view source) const
{
    std::string composed(FragmentHeaderText());
    const ParameterRegistry& params = Parameters();
    // Declarations have to come before the source that uses them. Names go in verbatim, so each
    // must be a valid GLSL identifier, and option parameters are floats here too.
    for (int i = 0; i < params.Count(); ++i)
        composed += "uniform float " + params.At(i)->name + ";\n";
    composed += source;
    return composed;
}

bool Plugin::CompileComposed(ShaderProgram& program, std::string_view source) const
{
    return program.Compile(std::string(VertexShaderText()), ComposeFragmentSource(source));
}

void Plugin::SetFragmentShader(std::string source)
{
    // Slot 0 is also the variant ProcessOpenGL falls back to.
    fragmentSources[0] = std::move(source);
}

int Plugin::AddFragmentVariant(std::string source)
{
    fragmentSources.push_back(std::move(source));
    // This index is what ChooseFragmentVariant has to return to select the variant.
    return static_cast<int>(fragmentSources.size()) - 1;
}

FFResult Plugin::InitGL(const FFGLViewportStruct& viewport)
{
    const ScopedHostGLState hostState(TextureUnitsUsed(), 0);
    // The chain stops at the first failure, so DeInitGL may run over a partial set-up, and its
    // release calls must accept things that were never created.
    if (!CompileMainVariants() || !quad.Initialise() || !CreateSampler()) {
        DeInitGL();
        return FF_FAIL;
    }
    if (InitPasses() == FF_FAIL) {
        DeInitGL();
        return FF_FAIL;
    }
    // Stored only on success, so Viewport() still holds the earlier size while InitPasses runs.
    StoreViewport(viewport);
    return FF_SUCCESS;
}

FFResult Plugin::DeInitGL()
{
    const ScopedHostGLState hostState(TextureUnitsUsed(), 0);
    ReleaseMainVariants();
    quad.Release();
    if (sampler != 0)
        glDeleteSamplers(1, &sampler);
    // Zero marks the sampler as gone, so a repeated DeInitGL does not delete it again.
    sampler = 0;
    ReleasePasses();
    return FF_SUCCESS;
}

bool Plugin::CreateSampler()
{
    glGenSamplers(1, &sampler);
    if (sampler == 0)
        return false;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A host may store its picture sRGB-encoded; sampling would decode it
    // and the untouched picture would come out darker. Its bytes are read
    // as they are, as those of an RGBA8 picture. Set here, on the sampler,
    // so no frame has to ask the input's format.
    if (vyxgl::extras.srgbDecode)
        glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return true;
}

// Every variant is compiled here, never on the frame path: choosing one
// per frame then costs nothing but its binding.
bool Plugin::CompileMainVariants()
{
    const size_t count = fragmentSources.size();
    mainPrograms.resize(count);
    mainUniforms.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (!CompileComposed(mainPrograms[i], fragmentSources[i]))
            return false;
        // Locations exist only once the program is linked, and they belong to that program alone.
        mainUniforms[i] = ResolveHostUniforms(mainPrograms[i]);
    }
    return true;
}

void Plugin::ReleaseMainVariants()
{
    for (ShaderProgram& program : mainPrograms)
        program.Release();
    // Old locations would be wrong for a program compiled later.
    for (HostUniforms& uniforms : mainUniforms)
        uniforms = HostUniforms();
    activeVariant = 0;
}

FFResult Plugin::ProcessOpenGL(const ProcessOpenGLStruct& frameRecord)
{
    // Before anything is bound: the host's state is back when this ends,
    // after the main program's binding below has ended.
    const ScopedHostGLState hostState(TextureUnitsUsed(), sampler);
    // The clock moves first, so the uniforms set below carry this frame's time.
    AdvanceClock();
    const int chosen = ChooseFragmentVariant();
    // With two variants, a choice of -1 or 2 falls back to 0 instead of indexing past the
    // programs.
    activeVariant = chosen >= 0 && chosen < static_cast<int>(mainPrograms.size()) ? chosen : 0;
    // glUniform calls act on the program in use, so this has to come before SetHostUniforms.
    ScopedShaderBinding bindMain(MainProgram().Handle());
    SetHostUniforms(mainUniforms[static_cast<size_t>(activeVariant)]);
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
    // Multiplying avoids the rounding error that repeated adding builds up: with a step of 0.04,
    // frame 25 is at 1.0 second.
    clockSeconds = clockStep > 0.0 ? clockStep * frame : sinceStart.count();
    const float now = static_cast<float>(clockSeconds);
    deltaTime = now - time;
    time = now;
    // This happens before the upload, so the shader's frame number is one higher than the count
    // used for its time.
    ++frame;
}

Plugin::HostUniforms Plugin::ResolveHostUniforms(const ShaderProgram& program) const
{
    HostUniforms uniforms;
    uniforms.time = program.Location("time");
    uniforms.deltaTime = program.Location("deltaTime");
    uniforms.frame = program.Location("frame");
    uniforms.resolution = program.Location("resolution");
    uniforms.bpm = program.Location("bpm");
    uniforms.phase = program.Location("phase");
    const ParameterRegistry& params = Parameters();
    uniforms.parameters.resize(static_cast<size_t>(params.Count()));
    // Entry i belongs to registry index i; SetHostUniforms relies on that order.
    for (int i = 0; i < params.Count(); ++i)
        uniforms.parameters[static_cast<size_t>(i)] = program.Location(params.At(i)->name);
    return uniforms;
}

// glUniform with location -1 is a defined no-op, so removed uniforms cost
// nothing but the call.
void Plugin::SetHostUniforms(const HostUniforms& uniforms) const
{
    const FFGLViewportStruct& vp = Viewport();
    glUniform1f(uniforms.time, time);
    glUniform1f(uniforms.deltaTime, deltaTime);
    glUniform1i(uniforms.frame, frame);
    glUniform2f(uniforms.resolution, static_cast<float>(vp.width), static_cast<float>(vp.height));
    glUniform1f(uniforms.bpm, Bpm());
    glUniform1f(uniforms.phase, BarPhase());
    const ParameterRegistry& params = Parameters();
    // The loop follows the resolved locations, not the registry's count, so after a release it
    // uploads no parameters.
    for (size_t i = 0; i < uniforms.parameters.size(); ++i)
        if (uniforms.parameters[i] >= 0)
            glUniform1f(uniforms.parameters[i], params.UsableValue(static_cast<int>(i)));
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
