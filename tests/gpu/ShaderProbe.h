#pragma once
// Runs a small fragment shader built around the effect shader library and reads back what it
// computed, so GPU tests can compare GLSL results with the C++ reference formulas.
//
// A probe is composed the way the plugin composes its main shader: the SDK header, the parameter
// uniforms, a define block, the safe-math library, and then the common library, the brand kit and
// the test's probe code, all three through the safe-math rewriter. The probe code defines
// `vec4 probe()`; inside it `arg( k )` is argument k of the pixel's case (one case per column),
// and `asVec4( v )` pads a float, vec2 or vec3 with zeros.

#include "sdk/GLFunctions.h"
#include "tests/reference/ShaderReference.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vyx::test {

// A texture bound for one probe run: RGBA texels, bottom row first.
struct ProbeTexture {
    int unit = 0;
    int width = 1;
    int height = 1;
    std::vector<ref::Vec4> texels;
    GLenum format = GL_RGBA32F;
    GLenum filter = GL_LINEAR;
};

// Everything one probe run needs. Uniforms that the program does not use are ignored, as the
// compiler removes them. Unless set here, `resolution` is the picture size, `maxUV` is (1, 1) and
// `fieldTexel` is one texel of the "maskField" texture.
struct ProbeRun {
    std::string fragmentSource;
    int width = 0;  // 0: one column per case of `args`
    int height = 1;
    // args[c] holds the arguments of case c, read in the shader as arg( 0 ), arg( 1 ), ...; every
    // case has the same count.
    std::vector<std::vector<ref::Vec4>> args;
    // Uniform values by name; a name may be an array element such as "brandRow[3]".
    std::map<std::string, float> floats;
    std::map<std::string, ref::Vec2> vec2s;
    std::map<std::string, ref::Vec4> vec4s;
    std::map<std::string, int> ints;
    // Keyed by sampler name.
    std::map<std::string, ProbeTexture> textures;
};

struct ProbeResult {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<ref::Vec4> pixels;  // bottom row first

    ref::Vec4 At(int x, int y = 0) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Header, parameter uniforms, define block and safe-math library, then the rewritten common
// library, brand kit, probe helpers, `probeCode` and a main that writes probe().
std::string ProbeLibrarySource(std::string_view probeCode);

// A probe whose probe() returns expression c for the pixels of column c. Each expression may be
// a float, vec2, vec3 or vec4 and may use arg( k ); `helpers` goes ahead of probe().
std::string ProbeExpressionSource(const std::vector<std::string>& expressions, std::string_view helpers = {});

// The plugin's real main shader around a test effect body: header, parameter uniforms and the
// assembled main source with the common library, brand kit and generic wrapper, with the
// switches of the Orvane effect (generic inertia as the body decides, motion reveal on, make-3D
// and brand off).
std::string ProbeEffectSource(std::string_view effectBody);

// Compiles, draws into an RGBA32F target, reads back and deletes everything it created. The GL
// state it touches (framebuffers, viewport, program, texture units) is as it was afterwards.
ProbeResult RunProbe(const ProbeRun& run);

// A width x height texture whose every texel is `value`.
ProbeTexture SolidTexture(int unit, ref::Vec4 value, int width = 1, int height = 1);

// A width x height texture whose texel (i, j) is f at its centre's uv ((i + 0.5) / width,
// (j + 0.5) / height). Linear filtering reproduces a linear f exactly between texel centres.
ProbeTexture FunctionTexture(int unit, int width, int height, const std::function<ref::Vec4(ref::Vec2 uv)>& f);

}  // namespace vyx::test
