#include "fx/passes/StabilisePass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

#include <cmath>

namespace vyx {

float StabiliseAmin(float edgeSmooth, float frameDt)
{
    const double retention = std::pow(0.9 * static_cast<double>(edgeSmooth), 60.0 * frameDt);
    return static_cast<float>(1.0 - retention);
}

bool CompileInputStableProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, WithPictureGuard(text::fx_passes_input_stable));
}

bool CompileFieldStableProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, text::fx_passes_field_stable);
}

void DrawInputStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& target, const InputStableInputs& inputs)
{
    FixedPassDraw draw(program, target, {inputs.inputTexture, inputs.previous});
    if (!draw.Ready())
        return;
    program.SetSampler("inputTexture", 0);
    program.SetSampler("prevTex", 1);
    program.SetFloat("amin", inputs.amin);
    program.SetFloat("warm", inputs.warm);
    quad.Draw();
}

void DrawFieldStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& target, const FieldStableInputs& inputs)
{
    FixedPassDraw draw(program, target, {inputs.current, inputs.previous});
    if (!draw.Ready())
        return;
    program.SetSampler("curTex", 0);
    program.SetSampler("prevTex", 1);
    program.SetFloat("amin", inputs.amin);
    program.SetFloat("warm", inputs.warm);
    quad.Draw();
}

} // namespace vyx
