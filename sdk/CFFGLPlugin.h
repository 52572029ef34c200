#pragma once
// The base of every instance: what the FFGL dispatch talks to. It holds the
// host-given state (viewport, host time, tempo and bar phase), the input
// counts and the parameter registry, and declares the GL life-cycle calls
// that the effect layer implements.

#include "sdk/FFGL.h"
#include "sdk/ParameterRegistry.h"

#include <string>

class CFFGLPlugin {
public:
    CFFGLPlugin() = default;
    virtual ~CFFGLPlugin() = default;
    CFFGLPlugin(const CFFGLPlugin&) = delete;
    CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

    // GL life cycle, called with the host's context current.
    virtual FFResult InitGL(const FFGLViewportStruct& viewport) = 0;
    virtual FFResult DeInitGL() = 0;
    virtual FFResult ProcessOpenGL(const ProcessOpenGLStruct& frame) = 0;

    FFResult Resize(const FFGLViewportStruct& viewport);
    void SetTime(double seconds) { hostTime = seconds; }
    void SetBeatInfo(float newBpm, float newBarPhase);
    FFResult Connect();
    FFResult Disconnect();
    bool IsConnected() const { return connected; }

    ffglqs::ParameterRegistry& Parameters() { return parameters; }
    const ffglqs::ParameterRegistry& Parameters() const { return parameters; }

    // The text the host shows for a parameter's current value; valid until
    // the next call for this instance.
    const char* ParameterDisplayText(int index);

    // Brings every parameter's visibility in line with ParameterShown for
    // the current values; `announce` raises an event for each change, for
    // a host that reads visibility only when told.
    void UpdateVisibility(bool announce);

    int MinInputs() const { return minInputs; }
    int MaxInputs() const { return maxInputs; }
    const FFGLViewportStruct& Viewport() const { return viewport; }
    double HostTime() const { return hostTime; }
    float Bpm() const { return bpm; }
    float BarPhase() const { return barPhase; }

protected:
    // Whether the host shows the parameter under the current values: a
    // plugin hides what can do nothing at the moment. All are shown here.
    virtual bool ParameterShown(int index) const
    {
        (void)index;
        return true;
    }

    void SetMinInputs(int count) { minInputs = count; }
    void SetMaxInputs(int count) { maxInputs = count; }
    void StoreViewport(const FFGLViewportStruct& newViewport) { viewport = newViewport; }

private:
    ffglqs::ParameterRegistry parameters;
    FFGLViewportStruct viewport{0, 0, 0, 0};
    double hostTime = 0.0;
    float bpm = 120.0f;
    float barPhase = 0.0f;
    int minInputs = 0;
    int maxInputs = 0;
    bool connected = false;
    std::string displayText;
};
