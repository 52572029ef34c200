// The GL side of driving a plugin: instantiation, frames and teardown, each
// wrapped in the strict check of the host's GL state.

#include "host/GLContext.h"
#include "host/GLState.h"
#include "host/HostDriver.h"

#include <chrono>

namespace vyx::host {
namespace {

// GL keeps at most one flag per error kind, so a few reads empty the queue.
std::vector<GLenum> TakeGLErrors()
{
    // The fixed bound keeps the loop finite even if glGetError never answers GL_NO_ERROR. Codes
    // are kept in the order they were read, because CheckedCall compares whole lists.
    std::vector<GLenum> errors;
    for (int i = 0; i < 8; ++i) {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        errors.push_back(code);
    }
    return errors;
}

// Seconds on a clock that never goes backwards. Its zero point is arbitrary, so only the
// difference of two results means anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// A host error wins outright, because the plugin call was then not made and pluginOk says nothing.
// Otherwise both kinds of trouble are joined: a failed call with one state error X gives "the
// plugin reported failure; and it changed the host's GL state: X".
std::string CallReport::Message() const
{
    if (!hostError.empty())
        return hostError;
    std::string text;
    if (!pluginOk)
        text = "the plugin reported failure";
    if (!stateErrors.empty()) {
        text += text.empty() ? "the plugin changed the host's GL state: " : "; and it changed the host's GL state: ";
        for (std::size_t i = 0; i < stateErrors.size(); ++i)
            text += (i > 0 ? "; " : "") + stateErrors[i];
    }
    return text;
}

// Hands the plugin the host's state, runs `call`, and in strict mode
// reports every piece of state (and any GL error) the call left behind.
// The host's state is put back afterwards either way.
CallReport HostDriver::CheckedCall(GLuint framebuffer, int width, int height, const std::function<bool()>& call, bool timed)
{
    CallReport report;
    ResetHostGLState(framebuffer, width, height);
    // Runs after the reset so that its changes survive, and before the snapshot so that they count
    // as the state to be handed back.
    if (hostState_)
        hostState_();
    // Errors raised while setting up are dropped here, or they would be blamed on the call.
    TakeGLErrors();
    GLStateSnapshot before;
    if (strict_) {
        before = GLStateSnapshot::Capture();
        TakeGLErrors(); // the capture's own, on a context without some state
    }
    std::vector<GLenum> expectedErrors;
    // The error is raised twice: the first time to learn what this context reports for it, which
    // empties the queue again, and the second time to leave it pending for the plugin to find.
    if (pendingError_) {
        glEnable(GL_NONE); // no such capability
        expectedErrors = TakeGLErrors();
        glEnable(GL_NONE);
    }
    double start = 0;
    // The first glFinish waits for work queued earlier, such as the input upload and the clear, so
    // that it is not billed to the call. The second one waits until the call's own commands have
    // completed, not merely been queued.
    if (timed) {
        glFinish();
        start = Now();
    }
    report.pluginOk = call();
    if (timed) {
        glFinish();
        report.seconds = Now() - start;
    }
    if (strict_) {
        // The errors must be taken before the second capture, which can raise some of its own and
        // would mix them with the plugin's.
        const std::vector<GLenum> errors = TakeGLErrors();
        report.stateErrors = GLStateSnapshot::Capture().Differences(before);
        // With no pending error the expected list is empty, so one error from the call is enough
        // for a report. With one, a plugin that swallows it is reported too: found is then "none"
        // while the expected side names the error.
        if (errors != expectedErrors) {
            std::string found, expected;
            for (GLenum code : errors)
                found += (found.empty() ? "" : ", ") + GLErrorName(code);
            for (GLenum code : expectedErrors)
                expected += (expected.empty() ? "" : ", ") + GLErrorName(code);
            report.stateErrors.push_back("pending GL errors: " + (found.empty() ? "none" : found) + ", expected "
                                         + (expected.empty() ? "none" : expected));
        }
        // Drops what the second capture raised, so that it does not leak into the host's later GL
        // work.
        TakeGLErrors();
    }
    ResetHostGLState(framebuffer, width, height);
    return report;
}

// The conditions are tested in order and creating the framebuffer comes last, so no GL object is
// made when an earlier one fails.
CallReport HostDriver::Instantiate(int width, int height)
{
    CallReport report;
    if (!initialised_)
        report.hostError = "no plugin is open";
    else if (instance_ != nullptr)
        report.hostError = "the plugin is already instantiated";
    else if (!GLContext::AnyCurrent())
        report.hostError = "no OpenGL context is current";
    else if (width <= 0 || height <= 0)
        report.hostError = "bad output size " + std::to_string(width) + "x" + std::to_string(height);
    else if (!output_.Create(width, height, outputDepthStencil_, outputSamples_))
        report.hostError = "cannot create the host's " + std::to_string(width) + "x" + std::to_string(height)
            + " output framebuffer";
    if (!report.hostError.empty())
        return report;

    FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
    // InstantiateGL stores the instance, so the lambda only has to tell null from non-null. The
    // call runs with framebuffer 0, not the output.
    report = CheckedCall(0, width, height, [&] { return InstantiateGL(viewport) != nullptr; }, false);
    // Only a refusal by the plugin undoes the output. If the plugin succeeded but changed GL
    // state, the instance lives on and the report carries the state errors.
    if (!report.pluginOk) {
        output_.Release();
        return report;
    }
    // Display names are answered by the instance, so they cannot be read any earlier than this.
    ReadDisplayNames();
    Connect();
    return report;
}

// Shared start of ProcessFrame and CopyFrame. On false, report.hostError holds the reason and the
// frame must not go on. A picture is required in Texture mode even when the request brings its own
// record.
bool HostDriver::PrepareFrame(const FrameRequest& request, CallReport& report)
{
    if (instance_ == nullptr)
        report.hostError = "no plugin instance: instantiate first";
    else if (!GLContext::AnyCurrent())
        report.hostError = "no OpenGL context is current";
    else if (request.inputMode == InputMode::Texture && (request.input == nullptr || request.input->Empty()))
        report.hostError = "no input picture for the frame";
    if (!report.hostError.empty())
        return false;

    // The upload and the clear should start from the default state, not from whatever the last GL
    // user left; a leftover scissor box, for one, would limit the clear.
    ResetHostGLState(output_.Framebuffer(), output_.Width(), output_.Height());
    if (request.inputMode == InputMode::Texture && !input_.Upload(*request.input, request.inputPadding)) {
        report.hostError = "cannot upload the input picture";
        return false;
    }
    output_.Clear(request.clearColour);
    return true;
}

// If the preparation fails, `output` is left untouched. Once the plugin has been called the pixels
// are read even if it failed, so the caller can see what it drew.
CallReport HostDriver::ProcessFrame(const FrameRequest& request, Image* output)
{
    CallReport report;
    if (!PrepareFrame(request, report))
        return report;
    if (description_.wantsTime)
        SetTime(request.time);
    SetBeatInfo(request.bpm, request.barPhase);

    // A local copy, so a plugin that writes to its record cannot alter the input texture's own
    // bookkeeping. It and the pointer array must outlive the call below.
    FFGLTextureStruct record = request.record ? *request.record : input_.Record();
    FFGLTextureStruct* records[1] = {&record};
    ProcessOpenGLStruct frame{};
    frame.HostFBO = output_.Framebuffer();
    switch (request.inputMode) {
    case InputMode::Texture:
        frame.numInputTextures = 1;
        frame.inputTextures = records;
        break;
    case InputMode::NoTextures:
        frame.numInputTextures = 0;
        frame.inputTextures = nullptr;
        break;
    case InputMode::NullTexturePointer:
        records[0] = nullptr;
        frame.numInputTextures = 1;
        frame.inputTextures = records;
        break;
    }
    // Assigning the whole report is fine here, since a host error would already have returned
    // above.
    report = CheckedCall(output_.Framebuffer(), output_.Width(), output_.Height(),
        [&] { return ProcessOpenGL(frame); }, request.timed);
    if (output != nullptr)
        output_.Read(*output);
    return report;
}

// Goes through the same CheckedCall as a plugin frame, so both timings have the same brackets
// around them. The input mode is forced to Texture, so a picture is needed, and the request's own
// record is ignored.
CallReport HostDriver::CopyFrame(const FrameRequest& request, Image* output)
{
    CallReport report;
    FrameRequest copy = request;
    copy.inputMode = InputMode::Texture;
    if (!PrepareFrame(copy, report))
        return report;
    if (!copyPass_.Create(report.hostError))
        return report;
    const FFGLTextureStruct record = input_.Record();
    // The picture fills only part of the padded texture, so the copy must stop at its edge. A
    // 100x50 picture with padding 16 sits in 116x66 texels, giving maxU = 100/116 = 0.862 and maxV
    // = 50/66 = 0.758.
    const float maxU = static_cast<float>(record.Width) / static_cast<float>(record.HardwareWidth);
    const float maxV = static_cast<float>(record.Height) / static_cast<float>(record.HardwareHeight);
    report = CheckedCall(output_.Framebuffer(), output_.Width(), output_.Height(), [&] {
        copyPass_.Draw(record.Handle, maxU, maxV);
        return true;
    }, request.timed);
    if (output != nullptr)
        output_.Read(*output);
    return report;
}

// The new framebuffer exists before the plugin hears of the size. An unchanged size keeps the
// framebuffer, but the plugin's resize is still called.
CallReport HostDriver::ResizeOutput(int width, int height)
{
    CallReport report;
    if (instance_ == nullptr)
        report.hostError = "no plugin instance: instantiate first";
    else if (!GLContext::AnyCurrent())
        report.hostError = "no OpenGL context is current";
    else if (width <= 0 || height <= 0 || !output_.Create(width, height, outputDepthStencil_, outputSamples_))
        report.hostError = "cannot create the host's " + std::to_string(width) + "x" + std::to_string(height)
            + " output framebuffer";
    if (!report.hostError.empty())
        return report;
    FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
    return CheckedCall(output_.Framebuffer(), width, height, [&] { return Resize(viewport); }, false);
}

// Without an instance or a context the wish is only stored, and the next Instantiate or
// ResizeOutput passes it on. False means the framebuffer could not be made again.
bool HostDriver::SetOutputDepthStencil(bool depthStencil)
{
    outputDepthStencil_ = depthStencil;
    if (instance_ == nullptr || !GLContext::AnyCurrent())
        return true;
    return output_.Create(output_.Width(), output_.Height(), depthStencil, outputSamples_);
}

bool HostDriver::SetOutputSamples(int samples)
{
    outputSamples_ = samples;
    if (instance_ == nullptr || !GLContext::AnyCurrent())
        return true;
    // The current size is passed by value, so it survives Create releasing the old target and
    // zeroing its fields.
    return output_.Create(output_.Width(), output_.Height(), outputDepthStencil_, samples);
}

// Having no instance counts as success, so the call can be repeated. With no context current the
// plugin is not called and the instance is kept.
CallReport HostDriver::Deinstantiate()
{
    CallReport report;
    if (instance_ == nullptr) {
        report.pluginOk = true;
        return report;
    }
    if (!GLContext::AnyCurrent()) {
        report.hostError = "no OpenGL context is current";
        return report;
    }
    Disconnect();
    const int width = output_.Width();
    const int height = output_.Height();
    report = CheckedCall(0, width, height, [&] { return DeinstantiateGL(); }, false);
    // The host's own objects go whether or not the plugin reported success, and only after its
    // call has returned.
    input_.Release();
    output_.Release();
    copyPass_.Release();
    return report;
}

} // namespace vyx::host
