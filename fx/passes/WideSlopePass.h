#pragma once
// The slope of the mask field's wide blur, worked out once per frame at the
// field's size (480 texels wide whatever the output) for a look that bends
// its normal by it: the look then reads it with one filtered tap instead of
// four taps of the field at every pixel of its output.

#include "fx/TargetSizes.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

// How far past the picture the slope reaches, in field texels each way: the
// body's displacement moves the look's reads by up to 0.02 x Inertia, and
// Inertia goes up to 2.
Size WideSlopeMargin(Size field);
// The slope's target for a field of `field` texels: a texel every half
// field texel over the field and its margin, both ends included.
Size WideSlopeSize(Size field);

struct WideSlopeInputs {
    GLuint stableField = 0; // the stabilised mask field, wide blur in blue
    int fieldWidth = 0;     // its size in texels
    int fieldHeight = 0;
};

bool CompileWideSlopeProgram(ffglqs::ShaderProgram& program);

// Draws the slope into `slope` (red across, green up, per uv unit), of
// WideSlopeSize. Leaves the bindings as FixedPassDraw does; the
// viewport is left at the field's size.
void DrawWideSlope(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                   const ffglqs::RenderTarget& slope, const WideSlopeInputs& inputs);

} // namespace vyx
