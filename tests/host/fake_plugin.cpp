// A tiny FFGL 2.x effect for testing the host: fills the host framebuffer
// with a colour (or copies its input) using its own shader, records what the
// host handed it, and on request "forgets" to restore one piece of GL state.
// Environment switches: FAKE_PLUGIN_FAIL_INSTANTIATE (instantiation fails),
// FAKE_PLUGIN_LEAK_ON_INSTANTIATE (leaves its program bound),
// FAKE_PLUGIN_LEAK_ON_DEINSTANTIATE (leaves blending on), FAKE_PLUGIN_API_MAJOR
// and FAKE_PLUGIN_TYPE (what the plugin record claims).

#include "FakePluginRecord.h"

// This must stand before the GL header, which declares the functions for direct calls only when it
// is defined; without it none of the gl calls below would compile.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// C linkage keeps the names unmangled so that a host can look them up by plain name, and default
// visibility keeps them exported even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One row of the parameter table. The minimum and maximum are only reported through Range;
// SetParameter stores what it is sent without clamping.
struct ParameterSpec {
    const char* name;
    const char* displayName;
    FFUInt32 type;
    float minimum, maximum, defaultValue;
};

// A row's position is its parameter number, and the constants such as kGain index the same
// positions in Instance::values, so rows and constants must move together. Group and the
// visibility answer also use bare positions (0 to 2, and 3). Mode runs to 20 because its three
// elements have the values 0, 10 and 20.
const ParameterSpec kParameters[kFakeParameterCount] = {
    {"Fill_Red", "Fill Red", FF_TYPE_STANDARD, 0, 1, 0.25f},
    {"Fill_Green", "Fill Green", FF_TYPE_STANDARD, 0, 1, 0.5f},
    {"Fill_Blue", "Fill Blue", FF_TYPE_STANDARD, 0, 1, 0.75f},
    {"Gain", "Gain", FF_TYPE_STANDARD, 0, 4, 1},
    {"Mode", "Mode", FF_TYPE_OPTION, 0, 20, 0},
    {"Leak", "State Leak", FF_TYPE_OPTION, 0, kLeakCount - 1, 0},
    {"Note", "Note", FF_TYPE_TEXT, 0, 1, 0},
    {"Visible", "Visible", FF_TYPE_BOOLEAN, 0, 1, 1},
};

// The position is the element number. ElementCount's 3 and the 2 in SeparatorElement both depend
// on this list and must change with it.
const char* const kModeLabels[] = {"Solid", "Pass Through", "Fail"};
// The order must follow the kLeak constants, since the position is the value that Leak switches
// on. The array is sized by kLeakCount, so a label too few compiles and leaves a null pointer at
// the end.
const char* const kLeakLabels[kLeakCount] = {"None", "Texture Unit 5", "Program", "Framebuffer 0",
    "Read Framebuffer 0", "Viewport", "Active Texture", "Vertex Array", "Array Buffer", "Blend", "Depth Test",
    "Cull Face", "Scissor", "Unpack Buffer", "Blend Func", "GL Error", "Clear Colour", "Colour Mask", "Scissor Box",
    "Stencil Func", "Pack Alignment", "Unpack Row Length", "Sampler", "Blend Colour", "Dither", "Running Query"};

// Makes one triangle from the vertex number alone: 0, 1 and 2 give the corners (0,0), (2,0) and
// (0,2), which land at (-1,-1), (3,-1) and (-1,3). That covers the whole viewport without any
// vertex data.
const char* const kVertexShader = R"(#version 410 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Fragment coordinates are window pixels, so dividing by the viewport size gives 0 to 1 only while
// the viewport starts at the origin. maxUV then shrinks that range to the part of the texture
// holding the picture.
const char* const kFragmentShader = R"(#version 410 core
uniform int passThrough;
uniform vec4 fill;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 viewportSize;
out vec4 colour;
void main()
{
    vec2 uv = gl_FragCoord.xy / viewportSize;
    colour = passThrough == 1 ? texture(inputTexture, uv * maxUV) : fill;
}
)";

// The version and type here are overwritten by Info at each query; the other fields stay as
// written.
PluginInfoStruct gInfo = {2, 1, {'F', 'A', 'K', 'E'}, {'F', 'a', 'k', 'e', ' ', 'F', 'i', 'l', 'l'}, FF_EFFECT};
PluginExtendedInfoStruct gExtendedInfo = {1, 2, "A solid fill for host tests", "vyx host tests", 0, nullptr};
// There is one record for the whole library, shared by all instances and started afresh by
// Instantiate, so it describes the latest events of whichever instance was called.
FakePluginRecord gRecord;
FFGLLogFunc gLog = nullptr;
const char* const kDefaultNote = "hello";

// Its address is the instance ID the host holds. The Note parameter lives in the string, not in
// its slot of values. GL names start at 0, which ReleaseGL takes to mean "not made".
struct Instance {
    float values[kFakeParameterCount] = {};
    std::string note = kDefaultNote;
    FFGLViewportStruct viewport{};
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLuint texture = 0;
    GLuint sampler = 0;
    GLuint query = 0;
};

FFMixed UInt(FFUInt32 value)
{
    FFMixed m;
    // The pointer is cleared first because it can be wider than the 32-bit number; otherwise a
    // host reading the whole union would find stray upper bytes.
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

FFMixed Pointer(const void* p)
{
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// Floats cross the interface as their raw bits in the integer field, not converted: 0.5 travels as
// 0x3F000000. BitsToFloat is the inverse.
FFMixed FloatBits(float value)
{
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return UInt(bits);
}

float BitsToFloat(FFUInt32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool ValidIndex(FFUInt32 index)
{
    return index < kFakeParameterCount;
}

// Anything that is not an option list, bad indices included, has 0 elements. ElementName and
// ElementValue rely on this: no element number is below 0, so they need no index check of their
// own.
FFUInt32 ElementCount(FFUInt32 index)
{
    if (index == kMode)
        return 3;
    return index == kLeak ? static_cast<FFUInt32>(kLeakCount) : 0;
}

// The compile status is not read here; a shader that failed to compile makes the link fail, and
// InitGL reports that.
GLuint Compile(GLenum stage, const char* source)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// GL objects are made here and released in ReleaseGL, never in a constructor
// or destructor.
bool InitGL(Instance& in)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    in.program = glCreateProgram();
    glAttachShader(in.program, vs);
    glAttachShader(in.program, fs);
    glLinkProgram(in.program);
    // An attached shader is only marked for deletion, so the program keeps working and the shaders
    // go when it is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(in.program, GL_LINK_STATUS, &linked);
    // These are made whether or not the link succeeded, so after a false return the caller still
    // has to run ReleaseGL. The buffer, texture, sampler and query serve only as things for Leak
    // to bind or start.
    glGenVertexArrays(1, &in.vertexArray);
    glGenBuffers(1, &in.buffer);
    glGenTextures(1, &in.texture);
    glGenSamplers(1, &in.sampler);
    glGenQueries(1, &in.query);
    return linked == GL_TRUE;
}

void ReleaseGL(Instance& in)
{
    if (in.program != 0)
        glDeleteProgram(in.program);
    if (in.vertexArray != 0)
        glDeleteVertexArrays(1, &in.vertexArray);
    if (in.buffer != 0)
        glDeleteBuffers(1, &in.buffer);
    if (in.texture != 0)
        glDeleteTextures(1, &in.texture);
    if (in.sampler != 0)
        glDeleteSamplers(1, &in.sampler);
    if (in.query != 0) {
        // kLeakRunningQuery can leave this query running. It is ended only if it is the current
        // one, so that a timer belonging to the host is not stopped by mistake.
        GLint running = 0;
        glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
        if (running == static_cast<GLint>(in.query))
            glEndQuery(GL_TIME_ELAPSED);
        glDeleteQueries(1, &in.query);
    }
    // With the names back at 0, a second release does nothing.
    in.program = in.vertexArray = in.buffer = in.texture = in.sampler = in.query = 0;
}

// Changes one piece of GL state and leaves it so. Kinds without a case, such as "None", change
// nothing.
void Leak(const Instance& in, int kind)
{
    switch (kind) {
    case kLeakTextureUnit5:
        glActiveTexture(GL_TEXTURE5);
        glBindTexture(GL_TEXTURE_2D, in.texture);
        // Unit 0 is made active again so that the texture on unit 5 is the only trace; a changed
        // active unit is a separate kind.
        glActiveTexture(GL_TEXTURE0);
        break;
    case kLeakProgram: glUseProgram(in.program); break;
    case kLeakFramebuffer0: glBindFramebuffer(GL_FRAMEBUFFER, 0); break;
    case kLeakReadFramebuffer0: glBindFramebuffer(GL_READ_FRAMEBUFFER, 0); break;
    case kLeakViewport: glViewport(0, 0, 1, 1); break;
    case kLeakActiveTexture: glActiveTexture(GL_TEXTURE3); break;
    case kLeakVertexArray: glBindVertexArray(in.vertexArray); break;
    case kLeakArrayBuffer: glBindBuffer(GL_ARRAY_BUFFER, in.buffer); break;
    case kLeakBlend: glEnable(GL_BLEND); break;
    case kLeakDepthTest: glEnable(GL_DEPTH_TEST); break;
    case kLeakCullFace: glEnable(GL_CULL_FACE); break;
    case kLeakScissor: glEnable(GL_SCISSOR_TEST); break;
    case kLeakUnpackBuffer: glBindBuffer(GL_PIXEL_UNPACK_BUFFER, in.buffer); break;
    case kLeakBlendFunc: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    // The value is no GL capability, so the call changes no state but leaves an error pending
    // until someone reads it with glGetError.
    case kLeakGLError: glEnable(0xFFFF); break;
    case kLeakClearColour: glClearColor(1.0f, 0.0f, 1.0f, 1.0f); break;
    case kLeakColourMask: glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); break;
    case kLeakScissorBox: glScissor(1, 2, 3, 4); break;
    case kLeakStencilFunc: glStencilFunc(GL_EQUAL, 1, 0xFF); break;
    case kLeakPackAlignment: glPixelStorei(GL_PACK_ALIGNMENT, 1); break;
    case kLeakUnpackRowLength: glPixelStorei(GL_UNPACK_ROW_LENGTH, 7); break;
    case kLeakSampler: glBindSampler(2, in.sampler); break;
    case kLeakBlendColour: glBlendColor(0.25f, 0.5f, 0.75f, 1.0f); break;
    case kLeakDither: glDisable(GL_DITHER); break;
    case kLeakRunningQuery: glBeginQuery(GL_TIME_ELAPSED, in.query); break;
    default: break;
    }
}

// Must run before Process touches GL, so that the framebuffer and viewport recorded are those the
// host set up.
void RecordEntry(const ProcessOpenGLStruct* frame)
{
    ++gRecord.processCalls;
    gRecord.numInputTextures = frame->numInputTextures;
    // True only when the host announces an input but gives no pointer for it, which keeps that
    // case apart from honestly announcing none.
    gRecord.inputPointerNull = frame->numInputTextures > 0
        && (frame->inputTextures == nullptr || frame->inputTextures[0] == nullptr);
    // The texture is dereferenced only when it exists. It is copied, so the record stays readable
    // after the host's structure is gone.
    gRecord.input = gRecord.inputPointerNull || frame->numInputTextures == 0 ? FFGLTextureStruct{} : *frame->inputTextures[0];
    gRecord.hostFbo = frame->HostFBO;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &gRecord.boundDrawFramebuffer);
    glGetIntegerv(GL_VIEWPORT, gRecord.viewport);
}

// Draws into whatever framebuffer the host has bound; HostFBO is recorded but not bound here. Even
// a call that fails for lack of input or in Fail mode is counted, but one with a null frame is
// not.
FFResult Process(Instance& in, const ProcessOpenGLStruct* frame)
{
    if (frame == nullptr)
        return FF_FAIL;
    RecordEntry(frame);
    // A careful effect touches nothing when it has no input.
    if (gRecord.numInputTextures < 1 || gRecord.inputPointerNull)
        return FF_FAIL;
    // Undoes the tenfold element values: 20 becomes 2, and an in-between 14 rounds to 1.
    const int mode = static_cast<int>(std::lround(in.values[kMode] / 10.0f));
    if (mode == kModeFail)
        return FF_FAIL;

    const FFGLTextureStruct& input = gRecord.input;
    const float gain = in.values[kGain];
    const float alpha = in.values[kVisible] != 0 ? 1.0f : 0.0f;
    glUseProgram(in.program);
    glUniform1i(glGetUniformLocation(in.program, "passThrough"), mode == kModePassThrough ? 1 : 0);
    // Each colour is clamped after the gain and then multiplied by alpha, so the output is
    // premultiplied. With the defaults and a gain of 2 the fill is 0.5, 1, 1; with Visible off it
    // is transparent black. Pass-through ignores all of this.
    glUniform4f(glGetUniformLocation(in.program, "fill"), std::min(1.0f, in.values[kFillRed] * gain) * alpha,
        std::min(1.0f, in.values[kFillGreen] * gain) * alpha, std::min(1.0f, in.values[kFillBlue] * gain) * alpha, alpha);
    glUniform1i(glGetUniformLocation(in.program, "inputTexture"), 0);
    // The allocated texture may be larger than the picture: 100 used of 128 columns gives 0.78125.
    glUniform2f(glGetUniformLocation(in.program, "maxUV"), static_cast<float>(input.Width) / input.HardwareWidth,
        static_cast<float>(input.Height) / input.HardwareHeight);
    // The size is the viewport found on entry, not the one given at instantiation, so it follows
    // the host from frame to frame.
    glUniform2f(glGetUniformLocation(in.program, "viewportSize"), static_cast<float>(gRecord.viewport[2]),
        static_cast<float>(gRecord.viewport[3]));
    // Binds on the currently active unit, which has to be unit 0 because the sampler uniform reads
    // from there.
    glBindTexture(GL_TEXTURE_2D, input.Handle);
    glBindVertexArray(in.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Bindings go back to zero, not to what was bound before the call.
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    // Comes last, since the clean-up above would undo a leaked program or vertex array.
    Leak(in, static_cast<int>(std::lround(in.values[kLeak])));
    return FF_SUCCESS;
}

// Needs a current GL context. The viewport and the failure switch are checked before anything is
// allocated or the record is reset.
FFMixed Instantiate(const FFGLViewportStruct* viewport)
{
    if (viewport == nullptr || std::getenv("FAKE_PLUGIN_FAIL_INSTANTIATE") != nullptr)
        return UInt(FF_FAIL);
    auto* in = new Instance;
    for (FFUInt32 i = 0; i < kFakeParameterCount; ++i)
        in->values[i] = kParameters[i].defaultValue;
    in->viewport = *viewport;
    // Everything is reset except whether a log callback is set, because SetLogCallback may have
    // been called before any instance existed. The braces fill the record's first member, so that
    // flag must stay first.
    gRecord = FakePluginRecord{gRecord.logCallbackSet};
    gRecord.instantiateViewport = *viewport;
    if (!InitGL(*in)) {
        ReleaseGL(*in);
        delete in;
        return UInt(FF_FAIL);
    }
    if (std::getenv("FAKE_PLUGIN_LEAK_ON_INSTANTIATE") != nullptr)
        glUseProgram(in->program);
    return Pointer(in);
}

// Frees the GL objects while their names are still at hand, then the instance; the host's ID is
// dead afterwards. The deliberate blend leak needs no instance, so it can follow.
FFMixed Deinstantiate(Instance* in)
{
    ReleaseGL(*in);
    delete in;
    if (std::getenv("FAKE_PLUGIN_LEAK_ON_DEINSTANTIATE") != nullptr)
        glEnable(GL_BLEND);
    return UInt(FF_SUCCESS);
}

FFMixed DisplayName(const GetStringStruct* query)
{
    if (query == nullptr || !ValidIndex(query->parameterNumber) || query->stringBuffer.address == nullptr)
        return UInt(FF_FAIL);
    const char* name = kParameters[query->parameterNumber].displayName;
    // A name longer than the buffer is cut: "Fill Green" with room for 4 arrives as "Fill".
    const std::size_t length = std::min<std::size_t>(std::strlen(name), query->stringBuffer.maxToWrite);
    std::memcpy(query->stringBuffer.address, name, length); // no terminator, as the interface says
    return UInt(FF_SUCCESS);
}

FFMixed SetParameter(Instance* in, const SetParameterStruct* change)
{
    if (change == nullptr || !ValidIndex(change->ParameterNumber))
        return UInt(FF_FAIL);
    if (change->ParameterNumber == kNote) {
        const char* text = static_cast<const char*>(change->NewParameterValue.PointerValue);
        // The text is copied, so the host may free its own. A null pointer becomes an empty note,
        // as a std::string cannot be assigned from null.
        in->note = text != nullptr ? text : "";
    } else {
        in->values[change->ParameterNumber] = BitsToFloat(change->NewParameterValue.UIntValue);
    }
    return UInt(FF_SUCCESS);
}

FFMixed ElementName(const GetParameterElementNameStruct* query)
{
    if (query == nullptr || query->ElementNumber >= ElementCount(query->ParameterNumber))
        return Pointer(nullptr);
    return Pointer(query->ParameterNumber == kMode ? kModeLabels[query->ElementNumber] : kLeakLabels[query->ElementNumber]);
}

FFMixed ElementValue(const GetParameterElementValueStruct* query)
{
    if (query == nullptr || query->ElementNumber >= ElementCount(query->ParameterNumber))
        return UInt(FF_FAIL);
    // Mode's values differ from its element numbers on purpose of the table: a host sending the
    // number 2 for "Fail" would round to mode 0 and get a solid fill.
    const float step = query->ParameterNumber == kMode ? 10.0f : 1.0f;
    return FloatBits(step * static_cast<float>(query->ElementNumber));
}

// The fill colour is one group, the rest ungrouped; Gain starts hidden and
// a separator sets "Fail" apart in the Mode list, as a 2.2-era plugin shows.
FFMixed Group(const GetStringStruct* query)
{
    if (query == nullptr || !ValidIndex(query->parameterNumber) || query->stringBuffer.address == nullptr ||
        query->stringBuffer.maxToWrite == 0)
        return UInt(FF_FAIL);
    const char* group = query->parameterNumber <= 2 ? "Fill" : "";
    const std::size_t length = std::min<std::size_t>(std::strlen(group), query->stringBuffer.maxToWrite);
    std::memcpy(query->stringBuffer.address, group, length);
    return UInt(FF_SUCCESS);
}

FFMixed SeparatorElement(const GetSeparatorElementIndexStruct* query)
{
    if (query == nullptr || query->ParameterNumber != kMode || query->SeparatorIndex != 0)
        return UInt(FF_FAIL);
    return UInt(2);
}

FFMixed Range(GetRangeStruct* query)
{
    if (query == nullptr || !ValidIndex(query->parameterNumber))
        return UInt(FF_FAIL);
    query->range = {kParameters[query->parameterNumber].minimum, kParameters[query->parameterNumber].maximum};
    return UInt(FF_SUCCESS);
}

// Text that is set but not a number gives 0, not the fallback, because atoi returns 0 for it.
FFUInt32 EnvironmentNumber(const char* name, FFUInt32 fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? static_cast<FFUInt32>(std::atoi(text)) : fallback;
}

// The environment is read at every query, so a test can change the claims without reloading the
// library.
const PluginInfoStruct* Info()
{
    gInfo.APIMajorVersion = EnvironmentNumber("FAKE_PLUGIN_API_MAJOR", 2);
    gInfo.PluginType = EnvironmentNumber("FAKE_PLUGIN_TYPE", FF_EFFECT);
    return &gInfo;
}

// Answers what needs no existing instance; unknown codes get FF_FAIL.
FFMixed GlobalCall(FFUInt32 code, FFMixed input)
{
    // Meaningful only for codes whose input is a number; the cases that take a structure use the
    // pointer instead.
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_GET_INFO: return Pointer(Info());
    case FF_GET_EXTENDED_INFO: return Pointer(&gExtendedInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return UInt(FF_SUCCESS);
    case FF_GET_NUM_PARAMETERS: return UInt(kFakeParameterCount);
    // A bad index answers FF_FAIL in the pointer, the way many plugins do.
    case FF_GET_PARAMETER_NAME: return ValidIndex(index) ? Pointer(kParameters[index].name) : UInt(FF_FAIL);
    case FF_GET_PARAMETER_TYPE: return ValidIndex(index) ? UInt(kParameters[index].type) : UInt(FF_FAIL);
    case FF_GET_PARAMETER_DEFAULT:
        if (!ValidIndex(index))
            return UInt(FF_FAIL);
        return index == kNote ? Pointer(kDefaultNote) : FloatBits(kParameters[index].defaultValue);
    case FF_GET_RANGE: return Range(static_cast<GetRangeStruct*>(input.PointerValue));
    case FF_GET_NUM_PARAMETER_ELEMENTS: return UInt(ElementCount(index));
    case FF_GET_PARAM_GROUP: return Group(static_cast<const GetStringStruct*>(input.PointerValue));
    // Parameter 3 is Gain, the only one reported as hidden.
    case FF_GET_PRAMETER_VISIBILITY: return ValidIndex(index) ? UInt(index == 3 ? 0 : 1) : UInt(FF_FAIL);
    case FF_GET_NUM_ELEMENT_SEPARATORS: return ValidIndex(index) ? UInt(index == kMode ? 1 : 0) : UInt(FF_FAIL);
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
        return SeparatorElement(static_cast<const GetSeparatorElementIndexStruct*>(input.PointerValue));
    case FF_GET_PARAMETER_ELEMENT_NAME: return ElementName(static_cast<GetParameterElementNameStruct*>(input.PointerValue));
    case FF_GET_PARAMETER_ELEMENT_VALUE: return ElementValue(static_cast<GetParameterElementValueStruct*>(input.PointerValue));
    case FF_GET_PLUGIN_CAPS:
        if (index == FF_CAP_SET_TIME)
            return UInt(FF_TRUE);
        // Minimum and maximum are both 1, so the plugin asks for exactly one input; other
        // capabilities are denied.
        return UInt(index == FF_CAP_MINIMUM_INPUT_FRAMES || index == FF_CAP_MAXIMUM_INPUT_FRAMES ? 1 : FF_FALSE);
    case FF_INSTANTIATE_GL: return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    default: return UInt(FF_FAIL);
    }
}

FFMixed InstanceCall(FFUInt32 code, FFMixed input, Instance* in)
{
    switch (code) {
    case FF_DEINSTANTIATE_GL: return Deinstantiate(in);
    case FF_PROCESS_OPENGL: return UInt(Process(*in, static_cast<const ProcessOpenGLStruct*>(input.PointerValue)));
    case FF_SET_PARAMETER: return SetParameter(in, static_cast<const SetParameterStruct*>(input.PointerValue));
    case FF_GET_PARAMETER:
        if (!ValidIndex(input.UIntValue))
            return UInt(FF_FAIL);
        // The note's pointer belongs to the instance and holds only until the note is next set or
        // the instance is deleted.
        return input.UIntValue == kNote ? Pointer(in->note.c_str()) : FloatBits(in->values[input.UIntValue]);
    case FF_GET_PARAM_DISPLAY_NAME: return DisplayName(static_cast<const GetStringStruct*>(input.PointerValue));
    case FF_SET_TIME: gRecord.time = *static_cast<const double*>(input.PointerValue); return UInt(FF_SUCCESS);
    case FF_SET_BEATINFO: {
        const auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
        gRecord.bpm = beat->bpm;
        gRecord.barPhase = beat->barPhase;
        return UInt(FF_SUCCESS);
    }
    case FF_RESIZE:
        in->viewport = *static_cast<const FFGLViewportStruct*>(input.PointerValue);
        gRecord.resizeViewport = in->viewport;
        return UInt(FF_SUCCESS);
    case FF_CONNECT: gRecord.connected = true; return UInt(FF_SUCCESS);
    case FF_DISCONNECT: gRecord.connected = false; return UInt(FF_SUCCESS);
    // Codes that do not depend on an instance get the same answer with or without one.
    default: return GlobalCall(code, input);
    }
}

} // namespace

// Without an instance, codes such as FF_PROCESS_OPENGL end in GlobalCall's FF_FAIL, so
// InstanceCall can use its pointer without a null test.
FAKE_EXPORT FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance)
{
    if (instance == nullptr || code == FF_INSTANTIATE_GL)
        return GlobalCall(code, input);
    return InstanceCall(code, input, static_cast<Instance*>(instance));
}

FAKE_EXPORT void SetLogCallback(FFGLLogFunc log)
{
    gLog = log;
    gRecord.logCallbackSet = log != nullptr;
}

// Hands out the live record, not a copy: later calls show through the same pointer, which is good
// only while the library stays loaded.
FAKE_EXPORT const FakePluginRecord* FakePluginLastRecord()
{
    return &gRecord;
}
