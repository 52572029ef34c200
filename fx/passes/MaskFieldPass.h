#pragma once
// The mask field: a 480-texel-wide description of the subject, made fresh
// every frame from the working input. A 4-tap downsample computes the mask
// (r) and the premultiplied luma (a); two separable draws fill a soft blur
// of the mask (g), and a wide one (b) is made on a quarter-size grid and
// brought back by the second of them. That draw, which finishes each texel,
// also updates the field's own histories from it: the stabilised field and
// the motion history.

#include "fx/TargetSizes.h"
#include "fx/passes/RateRule.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/MultiTargetFramebuffer.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

// How the downsample decides what is subject.
enum MaskMode { kMaskModeAlpha = 0, kMaskModeLumaKey = 1, kMaskModeFullFrame = 2 };

// The wide blur's grid texels beyond the field on every side: with two, the
// outermost grid texels lie wholly past the field's edge, so the grid's own
// clamp to edge repeats the field's edge just as reads on the field do.
constexpr int kWideGridPad = 2;

// The wide blur's grid for a field of `field` texels: a quarter of it each
// way, rounded up, and the margin on both sides.
Size WideGridSize(Size field);

struct MaskFieldInputs {
    GLuint inputTexture = 0; // the working input's colour, premultiplied
    // Its alpha when kept apart (the stabilised alpha), or 0 for the
    // texture's own.
    GLuint inputAlpha = 0;
    float maxU = 1.0f;       // share of the input texture that holds the picture
    float maxV = 1.0f;
    int maskMode = kMaskModeAlpha;
    float lumaKey = 0.12f;
    // The stabilised field of the previous frame and this frame's
    // smallest blend weight (see StabiliseAmin); warm 0 while the pair fills.
    GLuint previousStable = 0;
    float amin = 1.0f;
    float sixtieths = 1.0f; // the frame's time step in 60ths of a second
    float stableWarm = 0.0f;
    // The motion history of the previous frame (0 for none, when the
    // finishing framebuffer has no motion attachment), Motion_Sens as it
    // is, the trail's part kept (see MotionDecay), and warm.
    GLuint previousMotion = 0;
    float motionSens = 0.5f;
    float motionDecay = 0.9f;
    float motionWarm = 0.0f;
};

struct MaskFieldPrograms {
    ffglqs::ShaderProgram downsample;
    ffglqs::ShaderProgram softAcross; // the soft blur along x
    // The soft blur along y, the wide blur brought back, and the histories:
    // [0][*] the stabilised field, [1][*] that and the motion history;
    // [*][k] for the frames of kRateProgramRules[k].
    ffglqs::ShaderProgram finish[2][kRatePrograms];
    ffglqs::ShaderProgram wideReduce; // the mask onto the quarter-size grid
    ffglqs::ShaderProgram wideBlur;   // one direction of the wide blur on the grid
};

// The blur's fragment text as compiled: the horizontal draw, or the
// finishing vertical draw with or without the motion history, for the
// frames of `rule`.
std::string SoftBlurFragment(bool vertical, bool motionHistory = false, RateRule rule = RateRule::Any);

// Compiles every program with the shared full-screen vertex shader.
bool CompileMaskFieldPrograms(MaskFieldPrograms& programs);
void ReleaseMaskFieldPrograms(MaskFieldPrograms& programs);

// Draws the field: the downsample into `field`, the horizontal pass into
// `fieldBlur`, the wide blur through the pair `wide` (WideGridSize's size,
// one channel), and the finishing draw into `finish`, whose attachment 0 is
// `field`, 1 this frame's stabilised field and 2 (if it has one) this
// frame's motion history. Every target exists and has its size (otherwise
// nothing is drawn, rather than drawing into whatever is bound). Leaves the
// framebuffer binding, the program and the texture units as it found them;
// the viewport is left at the field's size.
void DrawMaskField(const MaskFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                   ffglqs::RenderTarget& field, ffglqs::RenderTarget& fieldBlur, ffglqs::RenderTarget (&wide)[2],
                   const ffglqs::MultiTargetFramebuffer& finish, const MaskFieldInputs& inputs);

} // namespace vyx
