/*
 * Plays one plugin instance from loading to release in a driven host, under a chosen set-up, and
 * compares the pictures that come out. The call list from Steady feeds Render, whose images go on
 * to DifferentBytes or ExpectSamePictures. Trouble along the way is recorded through gtest
 * expectations, so it shows up in the test that called. SlipObjects keeps its GL names in a
 * function-local static and needs a current GL context the first time it runs.
 */
#include "tests/plugin/HostRender.h"

#include "host/TestSubject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace vyx::host;

namespace vyx::test {
namespace {

GLuint CompileHostProgram()
{
    const char* vertex = "#version 410 core\nvoid main() { gl_Position = vec4( 0.0 ); }\n";
    const char* fragment = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4( 1.0 ); }\n";
    const GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // A shader deleted while attached is only marked for deletion: GL keeps it until the
        // program lets go of it, so the program is the one name left to look after.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

} // namespace

const HostObjects& SlipObjects()
{
    static HostObjects objects;
    // A nonzero program marks the set as made, so later calls hand back the same names and create
    // nothing.
    if (objects.program != 0)
        return objects;
    glGenSamplers(1, &objects.sampler);
    // A bound sampler overrides the texture's own parameters. Under a mipmapping filter, a texture
    // with level 0 alone and the default level range is incomplete and does not sample as its
    // contents.
    glSamplerParameteri(objects.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(objects.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(objects.sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(objects.sampler, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glSamplerParameterf(objects.sampler, GL_TEXTURE_LOD_BIAS, 3.0f);
    glGenBuffers(1, &objects.smallBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, objects.smallBuffer);
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenVertexArrays(1, &objects.vertexArray);
    objects.program = CompileHostProgram();
    glGenTextures(2, objects.textures);
    glBindTexture(GL_TEXTURE_2D, objects.textures[0]);
    // The null pointer allocates the level with undefined contents only while no pixel unpack
    // buffer is bound; with one bound, it would mean offset 0 in that buffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, objects.textures[1]);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_3D, 0);
    return objects;
}

const Look kLooks[3] = {
    // Debris (Gas Fire: all four layers) over the effect's own target, the
    // effect only where the subject moves, riding with inertia.
    {"DebrisInMotion", {{"Material", 7.0f}, {"Debris", 1.0f}, {"Motion_Mode", 1.0f}, {"Inertia", 2.0f}}},
    // The tile-culled main pass straight into the host's framebuffer.
    {"Direct", {}},
    // A half-size main pass, scaled up into the host's framebuffer.
    {"Scaled", {{"Render_Scale", 3.0f}, {"Motion_Mode", 1.0f}}},
};

std::vector<Call> Steady(int frames)
{
    std::vector<Call> calls;
    // The rate is a double, so the division keeps fractions: frame 15 is called at 0.5 seconds.
    // The input stays null, which makes Render draw the subject's frame k.
    for (int k = 0; k < frames; ++k)
        calls.push_back({k / kHostFps, k});
    return calls;
}

std::vector<Image> Render(const std::map<std::string, float>& settings, const std::vector<Call>& calls,
                          const HostSetup& setup)
{
    HostDriver host;
    std::string error;
    EXPECT_TRUE(host.Open(VYX_PLUGIN_PATH, error)) << error;
    host.SetOutputDepthStencil(setup.depthStencil);
    host.SetOutputSamples(setup.samples);
    host.SetOutputFormat(setup.outputFormat);
    host.SetInputFormat(setup.inputFormat);
    host.SetPendingError(setup.pendingError);
    if (setup.state)
        host.SetHostState(setup.state);
    const CallReport instantiated = host.Instantiate(kHostWidth, kHostHeight);
    EXPECT_TRUE(instantiated.Ok()) << "instantiate: " << instantiated.Message();
    for (const auto& [name, value] : settings) {
        // Settings are named, but the driver sets them by index. An unknown name fails the test
        // without leaving this function, hence the null check before the index is read.
        const ParameterDescription* p = host.FindParameter(name);
        EXPECT_NE(p, nullptr) << name;
        if (p) {
            EXPECT_TRUE(host.SetParameter(p->index, value)) << name;
        }
    }
    std::vector<Image> pictures;
    for (const Call& call : calls) {
        // The request holds only a pointer, so this image has to outlive ProcessFrame; when the
        // call brings its own input it stays empty.
        const Image subject =
            call.input ? Image() : RenderTestSubject(call.subjectFrame, kHostWidth, kHostHeight, kHostFps);
        FrameRequest request;
        request.input = call.input ? call.input : &subject;
        request.time = call.time;
        Image output;
        const CallReport report = host.ProcessFrame(request, &output);
        EXPECT_TRUE(report.Ok()) << "frame " << pictures.size() << ": " << report.Message();
        // Added even after a failed call, so picture k always belongs to call k.
        pictures.push_back(output);
    }
    const CallReport released = host.Deinstantiate();
    EXPECT_TRUE(released.Ok()) << "de-instantiate: " << released.Message();
    host.Close();
    return pictures;
}

int DifferentBytes(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    // Counts bytes, not pixels: one pixel off in both red and green adds 2.
    for (size_t i = 0; i < a.rgba.size(); ++i)
        count += a.rgba[i] != b.rgba[i] ? 1 : 0;
    return count;
}

void ExpectSamePictures(const std::vector<Image>& actual, const std::vector<Image>& expected, int tolerance)
{
    // A failed assertion returns from this function only; the caller carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        ASSERT_EQ(actual[k].rgba.size(), expected[k].rgba.size());
        int differing = 0;
        int largest = 0;
        for (std::size_t i = 0; i < actual[k].rgba.size(); ++i) {
            const int d = std::abs(actual[k].rgba[i] - expected[k].rgba[i]);
            // With a tolerance of 1, levels 100 and 101 pass, while 100 and 103 count as differing
            // and raise the largest difference to 3.
            differing += d > tolerance ? 1 : 0;
            largest = std::max(largest, d);
        }
        EXPECT_EQ(differing, 0) << "picture " << k << ": " << differing << " bytes differ, by up to " << largest;
    }
}

// In the C runtime's environment, which the plugin's getenv reads.
void ClockStep::Set(const char* seconds)
{
#if defined(_WIN32)
    // An empty value removes the variable; the runtime copies the text.
    _putenv((std::string("VYX_CLOCK_STEP=") + (seconds ? seconds : "")).c_str());
#else
    // Null removes the variable, which is how the destructor ends the stepping; the final 1
    // replaces a value already present.
    if (seconds)
        setenv("VYX_CLOCK_STEP", seconds, 1);
    else
        unsetenv("VYX_CLOCK_STEP");
#endif
}

} // namespace vyx::test
