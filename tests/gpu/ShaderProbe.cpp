/*
 * Runs GLSL snippets on the GPU and hands the resulting pixels back as floats for tests to
 * compare. A source builder first turns probe expressions, probe code or an effect body into a
 * complete fragment shader; RunProbe then checks the request, compiles that source, draws one quad
 * into a float target and reads it back. Case arguments travel as a texture in which a pixel's
 * column selects its case, so expression i and argument list i must be given in the same order. A
 * current GL context is needed from compilation onwards. Failures come back as a result carrying
 * an error text.
 */
#include "tests/gpu/ShaderProbe.h"

#include "EmbeddedText.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ScopedBindings.h"
#include "sdk/ShaderProgram.h"
#include "shaders/Assembler.h"
#include "shaders/SafeMath.h"

#include <utility>

using namespace vyxgl;

namespace vyx::test {
namespace {

// Every parameter uniform a program of this plugin can declare, in host order. Studio_3D exists
// only for effects built with the 3D conversion; declaring it always lets one probe source serve
// every switch setting.
constexpr const char* kParameters[] = {
    "Chrome", "Arcs", "Arc_Speed", "Glow", "Hue", "Volume_3D", "Mix",
    "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Studio_3D", "Debris", "Collide", "Ground",
    "Material", "Edge_Smooth", "Inertia", "Scope", "Mask_Source", "Luma_Key", "Render_Scale",
};

// The arguments travel in a texture rather than a uniform array: a table of any length fits, and
// NaN and infinity arrive bit for bit. Unit 15 is above every unit the framework binds.
constexpr int kArgsUnit = 15;
// Serves both as the key in the texture map and as the uniform name, so it must equal the sampler
// declared in the helper text below.
constexpr const char* kArgsSampler = "probeArgs";

// A pixel centre lies at x + 0.5, so the int conversion in arg() gives the column: 2.5 becomes
// case 2. The asVec4 overloads fill missing components with 0, so a scalar result is compared
// against an expected vector whose other components are 0.
constexpr std::string_view kProbeHelpers = R"(
uniform sampler2D probeArgs;
vec4 arg( int k ) { return texelFetch( probeArgs, ivec2( int( gl_FragCoord.x ), k ), 0 ); }
vec4 asVec4( float v ) { return vec4( v, 0.0, 0.0, 0.0 ); }
vec4 asVec4( vec2 v ) { return vec4( v, 0.0, 0.0 ); }
vec4 asVec4( vec3 v ) { return vec4( v, 0.0 ); }
vec4 asVec4( vec4 v ) { return v; }
)";

// Probe code must therefore define vec4 probe(), and must not define a main of its own.
constexpr std::string_view kProbeMain = "\nvoid main() { fragColor = probe(); }\n";

// What the SDK puts ahead of every effect source: its header and one uniform per parameter.
std::string SdkHead()
{
    std::string head(vyx::text::sdk_effect_header);
    for (const char* name : kParameters) {
        head += "uniform float ";
        head += name;
        head += ";\n";
    }
    return head;
}

// The common library closed by the brand kit, as every effect program carries it.
std::string Library()
{
    std::string library(vyx::text::shaders_common);
    library += vyx::text::shaders_brand_kit;
    return library;
}

ProbeResult Failure(std::string error)
{
    ProbeResult result;
    result.error = std::move(error);
    return result;
}

// Checks the sizes and units of a run before any GL object exists.
std::string Validate(const ProbeRun& run, int width)
{
    // The width is 0 here when the run sets none and has no argument lists either.
    if (width <= 0 || run.height <= 0)
        return "the probe needs a positive size or at least one case";
    // The argument table is a rectangle whose height is taken from the first case, so a longer
    // list elsewhere would be written outside its column.
    for (const auto& c : run.args) {
        if (c.empty() || c.size() != run.args.front().size())
            return "every case needs the same, non-zero number of arguments";
    }
    for (const auto& [name, texture] : run.textures) {
        // The upload reads width * height texels through a bare pointer, so a shorter vector would
        // be read past its end.
        if (texture.width <= 0 || texture.height <= 0 ||
            texture.texels.size() != static_cast<size_t>(texture.width * texture.height))
            return "texture " + name + " has " + std::to_string(texture.texels.size()) +
                   " texels for its size";
        if (texture.unit < 0 || texture.unit >= kArgsUnit)
            return "texture " + name + " uses unit " + std::to_string(texture.unit) + ", allowed 0..14";
    }
    return {};
}

// The arguments as a texture: column c holds case c, row k its argument k.
ProbeTexture ArgsTexture(const std::vector<std::vector<ref::Vec4>>& args)
{
    ProbeTexture texture;
    texture.unit = kArgsUnit;
    texture.width = static_cast<int>(args.size());
    texture.height = static_cast<int>(args.front().size());
    texture.filter = GL_NEAREST;
    // Rows are stored one after another, each holding one argument of all cases. With 3 cases of 2
    // arguments, argument 1 of case 2 lands at 1 * 3 + 2 = 5.
    texture.texels.resize(args.size() * args.front().size());
    for (size_t c = 0; c < args.size(); ++c) {
        for (size_t k = 0; k < args[c].size(); ++k)
            texture.texels[k * args.size() + c] = args[c][k];
    }
    return texture;
}

// The caller owns the returned name and must delete it. GL copies the texels during the upload, so
// the vector need not outlive the call.
GLuint CreateTexture(const ProbeTexture& texture)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    ffglqs::Scoped2DTextureBinding bind(name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texture.format), texture.width, texture.height, 0,
                 GL_RGBA, GL_FLOAT, texture.texels.data());
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps; without a
    // filter set here the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texture.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texture.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// Uniforms are looked up directly rather than through the program's cache, so that single
// elements of an array ("brandRow[2]") can be set too. Names the program does not use are -1,
// which GL ignores.
void SetUniforms(GLuint program, const ProbeRun& run, int width)
{
    // The glUniform calls below act on the program in use, so the caller must have bound this same
    // program first.
    auto at = [program](const std::string& name) { return glGetUniformLocation(program, name.c_str()); };
    glUniform2f(at("resolution"), static_cast<float>(width), static_cast<float>(run.height));
    glUniform2f(at("maxUV"), 1.0f, 1.0f);
    // One texel step in uv for the mask field: a field 64 wide gives 1/64 = 0.015625.
    const auto field = run.textures.find("maskField");
    if (field != run.textures.end())
        glUniform2f(at("fieldTexel"), 1.0f / static_cast<float>(field->second.width),
                    1.0f / static_cast<float>(field->second.height));
    // The run's own values come after the defaults above, so a vec2 named resolution, maxUV or
    // fieldTexel overrides them.
    for (const auto& [name, v] : run.floats)
        glUniform1f(at(name), v);
    for (const auto& [name, v] : run.vec2s)
        glUniform2f(at(name), v.x, v.y);
    for (const auto& [name, v] : run.vec4s)
        glUniform4f(at(name), v.x, v.y, v.z, v.w);
    for (const auto& [name, v] : run.ints)
        glUniform1i(at(name), v);
    for (const auto& [name, texture] : run.textures)
        glUniform1i(at(name), texture.unit);
    glUniform1i(at(kArgsSampler), kArgsUnit);
}

// Binds each texture on its unit; the returned list is what UnbindUnits takes back.
std::vector<std::pair<int, GLuint>> BindUnits(const std::map<std::string, ProbeTexture>& textures,
                                              const std::vector<GLuint>& names)
{
    // Names are matched to textures by position alone. Both this loop and the one that created
    // them walk the same map in key order, which keeps the pairs right.
    std::vector<std::pair<int, GLuint>> bound;
    size_t i = 0;
    for (const auto& entry : textures) {
        bound.emplace_back(entry.second.unit, names[i++]);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(bound.back().first));
        glBindTexture(GL_TEXTURE_2D, bound.back().second);
    }
    glActiveTexture(GL_TEXTURE0);
    return bound;
}

void UnbindUnits(const std::vector<std::pair<int, GLuint>>& bound)
{
    for (const auto& unit : bound) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit.first));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

// Draws the linked program into a fresh target and reads the floats back.
ProbeResult DrawAndRead(const ffglqs::ShaderProgram& program, const ProbeRun& run,
                        const std::map<std::string, ProbeTexture>& textures, int width)
{
    ffglqs::RenderTarget target;
    ffglqs::FullScreenQuad quad;
    // A 32-bit float target stores results unclamped, so negative values and ones such as 1e30
    // survive the read-back.
    if (!target.Create(width, run.height, GL_RGBA32F) || !quad.Initialise()) {
        target.Release();
        quad.Release();
        return Failure("cannot create the probe's target or quad");
    }
    std::vector<GLuint> names;
    for (const auto& entry : textures)
        names.push_back(CreateTexture(entry.second));

    ProbeResult result;
    result.ok = true;
    result.width = width;
    result.height = run.height;
    result.pixels.resize(static_cast<size_t>(width * run.height));
    {
        // The inner block ends the framebuffer and program bindings before the objects behind them
        // are released. The read-back has to stay inside it, since glReadPixels takes its pixels
        // from the bound framebuffer.
        ffglqs::ScopedFBOBinding fbo(target.Framebuffer());
        ffglqs::ScopedShaderBinding use(program.Handle());
        // The viewport is context state that the framebuffer binding does not carry, so it is
        // saved here and put back after the read.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, width, run.height);
        SetUniforms(program.Handle(), run, width);
        const auto bound = BindUnits(textures, names);
        quad.Draw();
        UnbindUnits(bound);
        glReadPixels(0, 0, width, run.height, GL_RGBA, GL_FLOAT, result.pixels.data());
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    quad.Release();
    target.Release();
    // GL keeps an error flag until it is queried, so one check after the clean-up also covers the
    // uploads, the draw and the read.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        return Failure("GL error " + std::to_string(error) + " during the probe");
    return result;
}

}  // namespace

// The guard functions go in ahead of the code that calls them, as GLSL needs a declaration before
// use. They are appended outside the rewritten text, so a plain built-in call inside them stays as
// written.
std::string ProbeLibrarySource(std::string_view probeCode)
{
    std::string rewritten = Library();
    rewritten += kProbeHelpers;
    rewritten += probeCode;
    rewritten += kProbeMain;
    std::string source = SdkHead();
    source += MainDefineBlock(true, false, true, false);
    source += vyx::text::shaders_safe_math;
    source += RewriteSafeMath(std::move(rewritten));
    return source;
}

// Each expression becomes one branch on the pixel column: at x = 1.5, c is 1 and the second
// expression is returned. Columns past the last expression give zeros. All expressions share one
// program, so a single one that does not compile fails the whole set.
std::string ProbeExpressionSource(const std::vector<std::string>& expressions, std::string_view helpers)
{
    std::string code(helpers);
    code += "\nvec4 probe()\n{\n    int c = int( gl_FragCoord.x );\n";
    for (size_t i = 0; i < expressions.size(); ++i)
        code += "    if ( c == " + std::to_string(i) + " ) return asVec4( " + expressions[i] + " );\n";
    code += "    return vec4( 0.0 );\n}\n";
    return ProbeLibrarySource(code);
}

// Unlike the library variant, this adds neither the arg() helpers nor a probe main; the entry
// point comes from the assembled effect.
std::string ProbeEffectSource(std::string_view effectBody)
{
    return SdkHead() + AssembleMainSource(effectBody, Library(), vyx::text::shaders_generic_main,
                                          vyx::text::shaders_safe_math, false, true, false);
}

// Without an explicit width the target gets one column per case, so 8 cases draw 8 pixels per row.
ProbeResult RunProbe(const ProbeRun& run)
{
    const int width = run.width > 0 ? run.width : static_cast<int>(run.args.size());
    const std::string invalid = Validate(run, width);
    if (!invalid.empty())
        return Failure(invalid);

    std::map<std::string, ProbeTexture> textures = run.textures;
    // The caller's run is const, hence the copied map. An entry already stored under the sampler's
    // name is replaced.
    if (!run.args.empty())
        textures[kArgsSampler] = ArgsTexture(run.args);

    ffglqs::ShaderProgram program;
    if (!program.Compile(std::string(vyx::text::sdk_effect_vertex), run.fragmentSource))
        return Failure("the probe does not compile; the compiler's log is on standard error");
    ProbeResult result = DrawAndRead(program, run, textures, width);
    program.Release();
    return result;
}

ProbeTexture SolidTexture(int unit, ref::Vec4 value, int width, int height)
{
    ProbeTexture texture;
    texture.unit = unit;
    texture.width = width;
    texture.height = height;
    texture.texels.assign(static_cast<size_t>(width * height), value);
    return texture;
}

// Calls f at texel centres, where a sample returns the stored value unblended: a width of 4 gives
// u = 0.125, 0.375, 0.625 and 0.875. Row 0 has the smallest v, matching GL's order of rows on
// upload.
ProbeTexture FunctionTexture(int unit, int width, int height, const std::function<ref::Vec4(ref::Vec2 uv)>& f)
{
    ProbeTexture texture;
    texture.unit = unit;
    texture.width = width;
    texture.height = height;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const ref::Vec2 uv{(static_cast<float>(i) + 0.5f) / static_cast<float>(width),
                               (static_cast<float>(j) + 0.5f) / static_cast<float>(height)};
            texture.texels.push_back(f(uv));
        }
    }
    return texture;
}

}  // namespace vyx::test
