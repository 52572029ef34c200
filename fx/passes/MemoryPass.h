#pragma once
// Effect memory: the echo history of past input frames, and the rules of
// time that the echo ring and the state passes follow. The pre-pass and the
// state passes draw the effect's own variant programs, so the frame driver
// draws them with the effect's uniforms.

#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

constexpr int kMaxHistory = 4;

// The ring slot that echoTex`i` shows: echoTex0 the newest capture, and
// indices at or beyond `count` repeat the oldest.
int EchoSlot(int head, int count, int i);

// The echo ring restarts (every slot filled with the current frame) when it
// has no capture yet, when the host time went back or paused for more than
// 1.5 s, or when its targets were just made.
bool EchoRestarts(double lastCaptureTime, double now, bool recreated);

// The echo interval: the effect's Delay value, at least 0.02 s; without a
// Delay parameter the effect's own interval.
double EchoInterval(bool hasDelay, float delay, float historyInterval);

// The state passes' time step from the host time. After no frame yet, a
// step back, a pause of more than 1 s or new targets the state restarts
// (cleared) with 1/60; otherwise the gap clamped to 1/240 .. 1/15, so host
// time that stands still gives 1/240.
struct StateStep {
    float dt;
    bool restart;
};
StateStep AdvanceStateTime(double lastStateTime, double now, bool recreated);

bool CompileHistoryCaptureProgram(ffglqs::ShaderProgram& program);

// Copies the visible picture of the working input (`inputTexture`, with its
// alpha `inputAlpha`: the stabilised alpha, or `inputTexture` itself) over
// the whole of `target`, premultiplied, which must exist (otherwise nothing
// is drawn). Puts back the framebuffer bindings it found and leaves no
// program bound, its units empty and unit 0 active; the viewport is left at
// the target's size.
void DrawHistoryCapture(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                        const ffglqs::RenderTarget& target, GLuint inputTexture, GLuint inputAlpha, float maxU,
                        float maxV);

} // namespace vyx
