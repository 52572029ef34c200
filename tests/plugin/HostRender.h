#pragma once
// What the black-box tests of unusual hosts share: the GL objects a slipping
// host leaves bound, the looks drawn, and one instance's life drawn under a
// host's set-up, with the strict check after every call.

#include "host/HostDriver.h"
#include "host/Image.h"

#include <map>
#include <string>
#include <vector>

namespace vyx::test {

constexpr int kHostWidth = 128;
constexpr int kHostHeight = 72;
constexpr double kHostFps = 30.0;

// Made once in the host's context, which lives as long as the test program.
struct HostObjects {
    GLuint sampler = 0;     // nearest, repeating, wanting mipmaps nobody has
    GLuint smallBuffer = 0; // 16 bytes: too small for any upload
    GLuint vertexArray = 0;
    GLuint program = 0;
    GLuint textures[2] = {0, 0}; // a 2D and a 3D texture of the host's
};
const HostObjects& SlipObjects();

struct Look {
    const char* name;
    std::map<std::string, float> settings;
};

// Debris in motion, the direct route and the scaled route.
extern const Look kLooks[3];

struct Call {
    double time;
    int subjectFrame;
    const host::Image* input = nullptr; // instead of the moving subject's frame
};

// Frames of the moving subject at 30 fps, one call each.
std::vector<Call> Steady(int frames);

// The host's framebuffer and habits for one instance's life.
struct HostSetup {
    std::function<void()> state; // before every call; empty: GL's defaults
    bool depthStencil = false;
    int samples = 0;
    GLenum outputFormat = GL_RGBA8;
    GLenum inputFormat = GL_RGBA8;
    bool pendingError = false;
};

// Draws `calls` on a new instance set up with `settings` under `setup` and
// returns the pictures; every call must succeed and hand the state back.
std::vector<host::Image> Render(const std::map<std::string, float>& settings, const std::vector<Call>& calls,
                                const HostSetup& setup = {});

// How many bytes of two pictures differ; -1 when their sizes do.
int DifferentBytes(const host::Image& a, const host::Image& b);

// Byte for byte (or within `tolerance` levels), with a count of the bytes
// that differ when they do.
void ExpectSamePictures(const std::vector<host::Image>& actual, const std::vector<host::Image>& expected,
                        int tolerance = 0);

// The effect's own clock (arcs, the glow's pulse) steps with each call, so
// that instances drawn the same way draw the same picture.
class ClockStep {
public:
    explicit ClockStep(const char* seconds) { Set(seconds); }
    ~ClockStep() { Set(nullptr); }

private:
    static void Set(const char* seconds);
};

} // namespace vyx::test
