/*
 * Works out the timing of effect memory from the values passed in, and draws one capture of the
 * input into a target. Nothing is kept here: the caller holds the ring's head, the last times and
 * the targets. A negative last time means there has been none yet.
 */
#include "fx/passes/MemoryPass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

#include <algorithm>

namespace vyx {

int EchoSlot(int head, int count, int i)
{
    const int n = std::max(1, count);
    // The newest capture lies just before head. With head 1, count 4 and i 2 this is -2 % 4 = -2,
    // since C++ keeps the sign, and adding n gives slot 2.
    const int slot = (head - 1 - std::min(i, n - 1)) % n;
    return slot < 0 ? slot + n : slot;
}

bool EchoRestarts(double lastCaptureTime, double now, bool recreated)
{
    const double gap = now - lastCaptureTime;
    return recreated || lastCaptureTime < 0.0 || gap < 0.0 || gap > 1.5;
}

double EchoInterval(bool hasDelay, float delay, float historyInterval)
{
    if (!hasDelay)
        return historyInterval;
    return delay > 0.02f ? static_cast<double>(delay) : 0.02;
}

StateStep AdvanceStateTime(double lastStateTime, double now, bool recreated)
{
    const double gap = now - lastStateTime;
    if (recreated || lastStateTime < 0.0 || gap < 0.0 || gap > 1.0)
        return {1.0f / 60.0f, true};
    // A gap of 0.5 s does not restart the state, but it advances by only 1/15.
    return {static_cast<float>(std::clamp(gap, 1.0 / 240.0, 1.0 / 15.0)), false};
}

bool CompileHistoryCaptureProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, WithPictureGuard(text::fx_passes_history_capture));
}

void DrawHistoryCapture(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                        const ffglqs::RenderTarget& target, GLuint inputTexture, GLuint inputAlpha, float maxU,
                        float maxV)
{
    FixedPassDraw draw(program, target, {inputTexture, inputAlpha});
    if (!draw.Ready())
        return;
    program.SetSampler("inputTexture", 0);
    program.SetSampler("inputAlpha", 1);
    program.SetVec2("maxUV", maxU, maxV);
    quad.Draw();
}

} // namespace vyx
