#pragma once
// The mask field: a 480-texel-wide description of the subject, made fresh
// every frame from the working input. A 4-tap downsample computes the mask
// (r) and the premultiplied luma (a); two separable blur draws fill a soft
// (g) and a wide (b) blur of the mask.

#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

// How the downsample decides what is subject.
enum MaskMode { kMaskModeAlpha = 0, kMaskModeLumaKey = 1, kMaskModeFullFrame = 2 };

struct MaskFieldInputs {
    GLuint inputTexture = 0; // the working input, premultiplied
    float maxU = 1.0f;       // share of the input texture that holds the picture
    float maxV = 1.0f;
    int maskMode = kMaskModeAlpha;
    float lumaKey = 0.12f;
};

// Compiles both programs with the shared full-screen vertex shader.
bool CompileMaskFieldPrograms(ffglqs::ShaderProgram& maskFieldProgram,
                              ffglqs::ShaderProgram& blurProgram);

// Draws the finished field into `field`, using `fieldBlur` for the
// horizontal pass. Both targets exist and share one size (otherwise nothing
// is drawn, rather than drawing into whatever is bound). Leaves the
// framebuffer binding, the program and the texture units as it found them;
// the viewport is left at the field's size.
void DrawMaskField(const ffglqs::ShaderProgram& maskFieldProgram,
                   const ffglqs::ShaderProgram& blurProgram, const ffglqs::FullScreenQuad& quad,
                   ffglqs::RenderTarget& field, ffglqs::RenderTarget& fieldBlur,
                   const MaskFieldInputs& inputs);

} // namespace vyx
