// Whatever state a host leaves, in any combination: before every call of an
// instance's life a seeded generator puts a random set of slip-ups in place,
// each with random values, over the whole draw-affecting state of GL 4.1
// (every capability and its indexed forms, functions, equations, masks,
// boxes, bindings, pixel-store values, sampler units, the clip convention
// where the context has one), on a host framebuffer of random kind and
// with the input stored in any of the formats hosts use. The
// built library must draw the careful host's picture byte for byte and hand
// the state back. A failure names its seed and the families in place before
// each call; VYX_HOST_STATE_SEED=<seed> draws that instance's life alone,
// and VYX_HOST_STATE_FAMILIES="name, name" keeps only the families named,
// to narrow a failure down.

#include "host/GLState.h"
#include "host/HostDriver.h"
#include "tests/plugin/HostRender.h"
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace vyx::host;
using vyx::test::HostSetup;
using vyx::test::kLooks;
using vyx::test::Look;

namespace {

constexpr int kInstancesPerRoute = 6;
constexpr int kFrames = 14;

using Random = std::mt19937;

int Between(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

float Fraction(Random& random)
{
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

bool Coin(Random& random)
{
    return Between(random, 0, 1) == 1;
}

template <std::size_t N>
GLenum Pick(Random& random, const GLenum (&choices)[N])
{
    return choices[Between(random, 0, static_cast<int>(N) - 1)];
}

GLint Limit(GLenum query)
{
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

const GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLenum kFactors[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR,
                           GL_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR,      GL_SRC_ALPHA_SATURATE};
const GLenum kFunctions[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL};
const GLenum kStencilOps[] = {GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP};
const GLenum kLogicOps[] = {GL_CLEAR, GL_AND, GL_XOR, GL_OR, GL_NOR, GL_EQUIV, GL_INVERT, GL_NAND, GL_SET};

// ---- The families --------------------------------------------------------
// Each leaves one kind of state as a host might, with random values. Viewport
// 0 keeps the host's full output: it is where the host asks for the picture.

void Blending(Random& random)
{
    const GLuint buffer = static_cast<GLuint>(Between(random, 0, Limit(GL_MAX_DRAW_BUFFERS) - 1));
    if (Coin(random))
        glEnablei(GL_BLEND, buffer);
    glBlendEquationSeparatei(buffer, Pick(random, kEquations), Pick(random, kEquations));
    glBlendFuncSeparatei(buffer, Pick(random, kFactors), Pick(random, kFactors), Pick(random, kFactors),
                         Pick(random, kFactors));
    glBlendColor(Fraction(random), Fraction(random), Fraction(random), Fraction(random));
}

void ColourMask(Random& random)
{
    const GLuint buffer = static_cast<GLuint>(Between(random, 0, Limit(GL_MAX_DRAW_BUFFERS) - 1));
    const int bits = Between(random, 0, 14);
    glColorMaski(buffer, bits & 1, (bits >> 1) & 1, (bits >> 2) & 1, (bits >> 3) & 1);
}

void OtherViewport(Random& random)
{
    const GLuint index = static_cast<GLuint>(Between(random, 1, Limit(GL_MAX_VIEWPORTS) - 1));
    glViewportIndexedf(index, static_cast<float>(Between(random, 0, 60)), static_cast<float>(Between(random, 0, 40)),
                       static_cast<float>(Between(random, 1, 100)), static_cast<float>(Between(random, 1, 60)));
    glScissorIndexed(index, Between(random, 0, 60), Between(random, 0, 40), Between(random, 0, 100),
                     Between(random, 0, 60));
    glDepthRangeIndexed(index, Fraction(random), Fraction(random));
    if (Coin(random))
        glEnablei(GL_SCISSOR_TEST, index);
}

void Scissor(Random& random)
{
    glScissorIndexed(0, Between(random, 0, 60), Between(random, 0, 40), Between(random, 0, 60), Between(random, 0, 30));
    Coin(random) ? glEnablei(GL_SCISSOR_TEST, 0) : glEnable(GL_SCISSOR_TEST);
}

void Culling(Random& random)
{
    const GLenum faces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
    const GLenum windings[] = {GL_CW, GL_CCW};
    glEnable(GL_CULL_FACE);
    glCullFace(Pick(random, faces));
    glFrontFace(Pick(random, windings));
}

void Rasterisation(Random& random)
{
    const GLenum modes[] = {GL_LINE, GL_POINT, GL_FILL};
    glPolygonMode(GL_FRONT_AND_BACK, Pick(random, modes));
    glPointSize(static_cast<float>(Between(random, 1, 4)));
    if (Between(random, 0, 3) == 0)
        glEnable(GL_RASTERIZER_DISCARD);
    if (Coin(random))
        glEnable(GL_POLYGON_SMOOTH);
    if (Coin(random))
        glEnable(GL_LINE_SMOOTH);
    const GLenum offsets[] = {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT};
    glEnable(Pick(random, offsets));
    glPolygonOffset(Fraction(random) * 4.0f, Fraction(random) * 4.0f);
    if (Coin(random))
        glEnable(GL_DEPTH_CLAMP);
    if (Coin(random))
        glEnable(GL_PROGRAM_POINT_SIZE);
    if (Coin(random))
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    if (Coin(random)) {
        glEnable(GL_PRIMITIVE_RESTART);
        glPrimitiveRestartIndex(static_cast<GLuint>(Between(random, 0, 5)));
    }
}

void LogicOp(Random& random)
{
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(Pick(random, kLogicOps));
}

// On a host framebuffer with a depth buffer, its contents matter too.
void Depth(Random& random)
{
    glClearDepth(Fraction(random));
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(Pick(random, kFunctions));
    glDepthMask(Coin(random) ? GL_TRUE : GL_FALSE);
    glDepthRange(Fraction(random), Fraction(random));
}

void Stencil(Random& random)
{
    glClearStencil(Between(random, 0, 255));
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(Pick(random, kFunctions), Between(random, 0, 255), static_cast<GLuint>(Between(random, 0, 255)));
    glStencilOp(Pick(random, kStencilOps), Pick(random, kStencilOps), Pick(random, kStencilOps));
    glStencilMask(static_cast<GLuint>(Between(random, 0, 255)));
}

// Acts only where a framebuffer is multisampled: the host's output here.
void Coverage(Random& random)
{
    if (Coin(random))
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    if (Coin(random)) {
        glEnable(GL_SAMPLE_COVERAGE);
        glSampleCoverage(Fraction(random), Coin(random) ? GL_TRUE : GL_FALSE);
    }
    if (Coin(random)) {
        glEnable(GL_SAMPLE_MASK);
        glSampleMaski(0, static_cast<GLuint>(Between(random, 0, 14)));
    }
    if (Coin(random))
        glDisable(GL_MULTISAMPLE);
}

void SrgbWrites(Random& random)
{
    glEnable(GL_FRAMEBUFFER_SRGB);
    if (Coin(random))
        glDisable(GL_DITHER);
}

void Samplers(Random& random)
{
    const GLuint sampler = vyx::test::SlipObjects().sampler;
    const int units = Limit(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (int unit = 0; unit < units; ++unit)
        if (Between(random, 0, 2) == 0)
            glBindSampler(static_cast<GLuint>(unit), sampler);
}

void Textures(Random& random)
{
    const vyx::test::HostObjects& objects = vyx::test::SlipObjects();
    for (GLenum unit = 0; unit < 16; ++unit) {
        if (Coin(random))
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, objects.textures[0]);
        glBindTexture(GL_TEXTURE_3D, objects.textures[1]);
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Between(random, 0, 15)));
    if (Coin(random))
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

void PixelStore(Random& random)
{
    const GLuint buffer = vyx::test::SlipObjects().smallBuffer;
    const GLint alignments[] = {1, 2, 4, 8};
    for (GLenum store : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT})
        glPixelStorei(store, alignments[Between(random, 0, 3)]);
    for (GLenum store : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_IMAGE_HEIGHT,
                         GL_PACK_SKIP_IMAGES, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                         GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
        glPixelStorei(store, Between(random, 0, 9));
    for (GLenum store : {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST})
        glPixelStorei(store, Between(random, 0, 1));
    if (Coin(random))
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    if (Coin(random))
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
}

void Bindings(Random& random)
{
    const vyx::test::HostObjects& objects = vyx::test::SlipObjects();
    glUseProgram(objects.program);
    glBindVertexArray(objects.vertexArray);
    for (GLenum target : {GL_ARRAY_BUFFER, GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, GL_DRAW_INDIRECT_BUFFER,
                          GL_TEXTURE_BUFFER})
        if (Coin(random))
            glBindBuffer(target, objects.smallBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(Between(random, 0, Limit(GL_MAX_UNIFORM_BUFFER_BINDINGS) - 1)),
                     objects.smallBuffer);
}

void ClipConvention(Random& random)
{
    if (ClipControlOffered())
        glClipControl(Coin(random) ? GL_UPPER_LEFT : GL_LOWER_LEFT,
                      Coin(random) ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
}

void ClipDistances(Random& random)
{
    glEnable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(Between(random, 0, 7)));
}

void SampleShading(Random& random)
{
    glEnable(GL_SAMPLE_SHADING);
    glMinSampleShading(Fraction(random));
}

void ClearValues(Random& random)
{
    glClearColor(Fraction(random), Fraction(random), Fraction(random), Fraction(random));
    glClearDepth(Fraction(random));
    glClearStencil(Between(random, 0, 255));
    glLineWidth(1.0f);
}

struct Family {
    const char* name;
    void (*apply)(Random&);
};

const Family kFamilies[] = {
    {"blending", Blending},         {"colour mask", ColourMask},   {"other viewport", OtherViewport},
    {"scissor", Scissor},           {"culling", Culling},          {"rasterisation", Rasterisation},
    {"logic op", LogicOp},          {"depth", Depth},              {"stencil", Stencil},
    {"coverage", Coverage},         {"sRGB writes", SrgbWrites},   {"samplers", Samplers},
    {"textures", Textures},         {"pixel store", PixelStore},   {"bindings", Bindings},
    {"clip convention", ClipConvention}, {"clip distances", ClipDistances}, {"sample shading", SampleShading},
    {"clear values", ClearValues},
};

// A host's life with one instance: its framebuffer's kind, and before each
// call a fresh random set of families (each in about a third of the calls),
// written down in `log`, one line per call.
HostSetup RandomHost(unsigned seed, std::shared_ptr<std::vector<std::string>> log)
{
    Random random(seed);
    HostSetup setup;
    setup.depthStencil = Coin(random);
    setup.samples = Coin(random) ? 4 : 0;
    setup.outputFormat = Coin(random) ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    setup.pendingError = Coin(random);
    const GLenum inputFormats[] = {GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA16F};
    setup.inputFormat = Pick(random, inputFormats);
    if (setup.inputFormat == GL_SRGB8_ALPHA8 && !SrgbDecodeSkipOffered())
        setup.inputFormat = GL_RGBA8; // which sampling would decode
    auto calls = std::make_shared<Random>(seed * 7919u + 1u);
    setup.state = [calls, log] {
        Random& random = *calls;
        std::string line;
        const char* only = std::getenv("VYX_HOST_STATE_FAMILIES");
        for (const Family& family : kFamilies)
            if (Between(random, 0, 2) == 0 && (!only || std::string(only).find(family.name) != std::string::npos)) {
                family.apply(random);
                line += std::string(line.empty() ? "" : ", ") + family.name;
            }
        log->push_back(line);
    };
    return setup;
}

unsigned BaseSeed()
{
    const char* chosen = std::getenv("VYX_HOST_STATE_SEED");
    return chosen ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : 0u;
}

class HostStateGeneratorTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
        vyx::test::SlipObjects();
    }
};

// The clean pictures depend on the output's colour format and on whether
// the input is half float (which holds each level to 11 bits, not exactly:
// the motion and the debris make more of the difference) only: a depth
// buffer is never used, and a multisampled output differs from the clean
// picture by a level at most (each triangle of a quad rounds its own way
// along the diagonal).
TEST_P(HostStateGeneratorTest, AnyHostStateGivesTheCleanPictureAndComesBack)
{
    const vyx::test::ClockStep clock("0.0333333333");
    const Look& look = kLooks[GetParam()];
    std::map<std::pair<GLenum, GLenum>, std::vector<Image>> clean;
    const unsigned chosen = BaseSeed();
    const int instances = chosen != 0 ? 1 : kInstancesPerRoute;
    for (int k = 0; k < instances; ++k) {
        const unsigned seed = chosen != 0 ? chosen : 1000u * static_cast<unsigned>(GetParam() + 1) + static_cast<unsigned>(k);
        SCOPED_TRACE("VYX_HOST_STATE_SEED=" + std::to_string(seed));
        const auto log = std::make_shared<std::vector<std::string>>();
        const HostSetup setup = RandomHost(seed, log);
        // An sRGB-encoded input holds the RGBA8 input's bytes: its clean
        // pictures are the RGBA8 input's.
        const GLenum held = setup.inputFormat == GL_RGBA16F ? GL_RGBA16F : GL_RGBA8;
        const std::pair<GLenum, GLenum> formats = {setup.outputFormat, held};
        if (clean.count(formats) == 0) {
            HostSetup careful;
            careful.outputFormat = setup.outputFormat;
            careful.inputFormat = held;
            clean[formats] = vyx::test::Render(look.settings, vyx::test::Steady(kFrames), careful);
        }
        vyx::test::ExpectSamePictures(vyx::test::Render(look.settings, vyx::test::Steady(kFrames), setup),
                                      clean[formats], setup.samples > 0 ? 1 : 0);
        if (HasFailure()) {
            std::string calls = std::string("the host's output: ") + (setup.samples > 0 ? "4 samples, " : "")
                                + (setup.depthStencil ? "depth and stencil, " : "")
                                + (setup.outputFormat == GL_SRGB8_ALPHA8 ? "sRGB-encoded" : "RGBA8")
                                + "; its input: "
                                + (setup.inputFormat == GL_RGBA8 ? "RGBA8"
                                   : setup.inputFormat == GL_SRGB8_ALPHA8 ? "sRGB-encoded" : "half float")
                                + (setup.pendingError ? "; an error left pending" : "")
                                + "\nthe host's state before each call (instantiation, pictures 0 to "
                                + std::to_string(kFrames - 1) + ", release):";
            for (const std::string& line : *log)
                calls += "\n  " + (line.empty() ? std::string("GL's defaults") : line);
            ADD_FAILURE() << calls;
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, HostStateGeneratorTest, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kLooks[info.param].name); });

} // namespace
