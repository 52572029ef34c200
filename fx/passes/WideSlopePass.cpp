/*
 * Sizes and draws a texture of the mask field's slope that extends past the field on each side.
 * DrawWideSlope derives the expected size and the margin from the field alone, so the caller must
 * have made the target with WideSlopeSize for that same field.
 */
#include "fx/passes/WideSlopePass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

#include <cmath>

namespace vyx {

Size WideSlopeMargin(Size field)
{
    constexpr double kReachUV = 0.04;
    return {static_cast<int>(std::ceil(kReachUV * field.width)), static_cast<int>(std::ceil(kReachUV * field.height))};
}

// A field of 480 by 270 has margins of 20 and 11, so the slope is 521 by 293; the extra 1 counts
// both ends.
Size WideSlopeSize(Size field)
{
    const Size margin = WideSlopeMargin(field);
    return {field.width + 2 * margin.width + 1, field.height + 2 * margin.height + 1};
}

bool CompileWideSlopeProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, text::fx_passes_wide_slope);
}

void DrawWideSlope(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                   const ffglqs::RenderTarget& slope, const WideSlopeInputs& inputs)
{
    // A slope of another size than the field would be read at the wrong
    // places; nothing is drawn rather than something misplaced.
    const Size size = WideSlopeSize({inputs.fieldWidth, inputs.fieldHeight});
    // The field is tested on its own because an empty one gives a size of 1 by 1, which a target
    // could match, and its size is divided by below.
    if (inputs.fieldWidth <= 0 || inputs.fieldHeight <= 0 || slope.Width() != size.width ||
        slope.Height() != size.height)
        return;
    FixedPassDraw draw(program, slope, {inputs.stableField});
    if (!draw.Ready())
        return;
    program.SetSampler("field", 0);
    program.SetVec2("fieldTexel", 1.0f / static_cast<float>(inputs.fieldWidth),
                    1.0f / static_cast<float>(inputs.fieldHeight));
    program.SetVec2("slopeSize", static_cast<float>(size.width), static_cast<float>(size.height));
    const Size margin = WideSlopeMargin({inputs.fieldWidth, inputs.fieldHeight});
    program.SetVec2("margin", static_cast<float>(margin.width), static_cast<float>(margin.height));
    quad.Draw();
}

} // namespace vyx
