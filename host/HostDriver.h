#pragma once
// Drives an FFGL 2.x effect the way a careful real host does: global
// queries, instantiation with a viewport, frames into the host's own
// framebuffer, teardown; and in strict mode checks around every GL call that
// the plugin handed the host's GL state back unchanged.

#include "host/CopyPass.h"
#include "host/HostTargets.h"
#include "host/Image.h"
#include "host/PluginDescription.h"
#include "host/PluginLibrary.h"

#include "sdk/FFGL.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vyx::host {

// The outcome of one GL-touching plugin call.
struct CallReport {
    bool pluginOk = false;                // the plugin reported success
    std::string hostError;                // the host could not make the call
    std::vector<std::string> stateErrors; // strict mode: GL state the call left changed
    double seconds = 0;                   // wall time of the call when timed

    bool Ok() const { return pluginOk && hostError.empty() && stateErrors.empty(); }
    // One line: why the call did not succeed, or "" when it did.
    std::string Message() const;
};

enum class InputMode {
    Texture,            // one input texture record (the normal case)
    NoTextures,         // numInputTextures 0
    NullTexturePointer, // one record pointer, and it is null
};

struct FrameRequest {
    const Image* input = nullptr; // premultiplied, bottom-up; needed for InputMode::Texture
    InputMode inputMode = InputMode::Texture;
    int inputPadding = 16;        // texels past the picture in each direction
    double time = 0;              // seconds
    float bpm = 120;
    float barPhase = 0;
    float clearColour[4] = {0, 0, 0, 0}; // the output before the plugin draws
    bool timed = false;           // drain the pipeline around the call and time it
    // The input record exactly as sent, instead of the uploaded picture's:
    // a careless or hostile host's texture name and sizes, for tests.
    std::optional<FFGLTextureStruct> record;
};

class HostDriver {
public:
    HostDriver() = default;
    ~HostDriver();
    HostDriver(const HostDriver&) = delete;
    HostDriver& operator=(const HostDriver&) = delete;

    // ---- The sequence a host runs --------------------------------------
    // Load, hand over the logger, read the plugin record, initialise, query
    // capabilities and every parameter.
    bool Open(const std::string& path, std::string& error);
    // Needs the host's context current. Creates the output framebuffer,
    // instantiates with that viewport, reads display names, connects.
    CallReport Instantiate(int width, int height);
    // Set time, beat info, then the process call into the host framebuffer;
    // `output` (if given) receives the framebuffer's pixels afterwards.
    CallReport ProcessFrame(const FrameRequest& request, Image* output);
    // The same frame with a plain copy of the input instead of the plugin
    // (which is not called at all): the benchmark's baseline.
    CallReport CopyFrame(const FrameRequest& request, Image* output);
    CallReport ResizeOutput(int width, int height);
    // Disconnect and de-instantiate; releases the host's GL objects.
    CallReport Deinstantiate();
    // De-instantiates if needed, de-initialises and unloads. Safe to repeat.
    void Close();

    void SetStrict(bool strict) { strict_ = strict; }
    bool Strict() const { return strict_; }
    // A host that slips: `state` runs before every GL call into the plugin
    // (instantiate, frames, resize, de-instantiate), after the default state
    // is in place and the call's framebuffer is bound, and leaves whatever
    // GL state it likes for the plugin to find. The strict check then
    // expects exactly that state back. An empty function hands over the
    // default state.
    void SetHostState(std::function<void()> state) { hostState_ = std::move(state); }
    // The output framebuffer gets a depth and stencil buffer of its own
    // from the next instantiation on (or at once, while instantiated).
    bool SetOutputDepthStencil(bool depthStencil);
    // The output framebuffer is multisampled with `samples` (0: not) from
    // the next instantiation on (or at once, while instantiated).
    bool SetOutputSamples(int samples);
    // The output's colour format (GL_RGBA8 or GL_SRGB8_ALPHA8) from the next
    // instantiation on.
    void SetOutputFormat(GLenum format) { output_.SetFormat(format); }
    // The input texture's format (GL_RGBA8, GL_SRGB8_ALPHA8 or GL_RGBA16F)
    // from the next frame on; it holds the picture's bytes either way.
    void SetInputFormat(GLenum format) { input_.SetFormat(format); }
    // A host that checks GL's errors itself, later: before every GL call
    // into the plugin it leaves GL_INVALID_ENUM pending, and the strict
    // check expects that error back after the call, alone.
    void SetPendingError(bool pending) { pendingError_ = pending; }
    const PluginLibrary& Library() const { return library_; }
    const PluginDescription& Description() const { return description_; }
    const std::vector<ParameterDescription>& Parameters() const { return parameters_; }
    // The parameter whose name or display name is `name`, or nullptr.
    const ParameterDescription* FindParameter(const std::string& name) const;
    FFInstanceID Instance() const { return instance_; }
    // The record of the input texture as the last frame uploaded it.
    FFGLTextureStruct InputRecord() const { return input_.Record(); }

    // ---- One thin typed call per function code --------------------------
    // Pointer-returning queries give nullptr / nullopt when the plugin fails
    // or returns a null pointer; nothing is dereferenced then.
    const PluginInfoStruct* GetInfo();                      // 0
    const PluginExtendedInfoStruct* GetExtendedInfo();      // 13
    bool Initialise();                                      // 34
    bool Deinitialise();                                    // 2
    std::optional<FFUInt32> GetNumParameters();             // 4
    std::optional<std::string> GetParameterName(FFUInt32 index);         // 5
    std::optional<float> GetParameterDefault(FFUInt32 index);            // 6
    std::optional<std::string> GetParameterDefaultText(FFUInt32 index);  // 6, TEXT/FILE
    std::optional<FFUInt32> GetParameterType(FFUInt32 index);            // 15
    std::optional<RangeStruct> GetParameterRange(FFUInt32 index);        // 41
    std::optional<FFUInt32> GetParameterElementCount(FFUInt32 index);    // 31
    std::optional<std::string> GetParameterElementName(FFUInt32 index, FFUInt32 element);  // 35
    std::optional<float> GetParameterElementValue(FFUInt32 index, FFUInt32 element);       // 36
    std::optional<std::string> GetParameterDisplayName(FFUInt32 index);  // 51
    std::optional<std::string> GetParameterGroup(FFUInt32 index);        // 50
    // For the instance when there is one, else the default state.
    std::optional<bool> GetParameterVisibility(FFUInt32 index);          // 45
    std::optional<FFUInt32> GetSeparatorCount(FFUInt32 index);           // 47
    std::optional<FFUInt32> GetSeparatorElement(FFUInt32 index, FFUInt32 separator);  // 48
    // The instance's pending events as a host polls them each frame: the
    // count phase, then the fetch phase with a buffer of that many.
    std::optional<std::vector<ParamEventStruct>> GetParameterEvents();   // 46
    std::optional<float> GetParameter(FFUInt32 index);                   // 9
    std::optional<std::string> GetParameterText(FFUInt32 index);         // 9, TEXT/FILE
    bool SetParameter(FFUInt32 index, float value);                      // 8
    bool SetParameterText(FFUInt32 index, const std::string& value);     // 8, TEXT/FILE
    FFUInt32 GetPluginCaps(FFUInt32 capability);            // 10: the plugin's answer as is
    FFInstanceID InstantiateGL(const FFGLViewportStruct& viewport);  // 18; becomes Instance()
    bool DeinstantiateGL();                                 // 19
    bool ProcessOpenGL(const ProcessOpenGLStruct& frame);   // 17
    bool SetTime(double seconds);                           // 20
    bool SetBeatInfo(float bpm, float barPhase);            // 38
    bool Resize(const FFGLViewportStruct& viewport);        // 23
    bool Connect();                                         // 21
    bool Disconnect();                                      // 22
    // Anything else, exactly as given.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance);

private:
    bool ReadDescription(std::string& error);
    // A parameter's string by code (50 group, 51 display name), as the
    // instance answers it.
    std::optional<std::string> GetParameterString(FFUInt32 code, FFUInt32 index);
    ParameterDescription QueryParameter(FFUInt32 index);
    void ReadDisplayNames();
    bool PrepareFrame(const FrameRequest& request, CallReport& report);
    CallReport CheckedCall(GLuint framebuffer, int width, int height, const std::function<bool()>& call, bool timed);

    PluginLibrary library_;
    PluginDescription description_;
    std::vector<ParameterDescription> parameters_;
    FFInstanceID instance_ = nullptr;
    bool initialised_ = false;
    bool strict_ = true;
    std::function<void()> hostState_;
    bool outputDepthStencil_ = false;
    int outputSamples_ = 0;
    bool pendingError_ = false;
    OutputTarget output_;
    InputTexture input_;
    CopyPass copyPass_;
};

} // namespace vyx::host
