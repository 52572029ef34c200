#include "fx/passes/MotionPass.h"

#include "fx/passes/FixedPass.h"
#include "fx/physics/TimeStep.h"

#include "EmbeddedText.h"

#include <algorithm>
#include <cmath>

namespace vyx {

float MotionDecay(float motionDecay, float frameDt)
{
    const double kept = std::clamp(static_cast<double>(motionDecay), 0.0, 0.999);
    return static_cast<float>(std::pow(kept, 60.0 * frameDt));
}

float RevealSpread(float frameDt)
{
    return std::clamp(60.0f * frameDt, 0.0f, 2.0f);
}

float RevealThreshold(float motionSens, float frameDt)
{
    return (0.14f - 0.11f * motionSens) * Sixtieths(frameDt);
}

bool CompileRevealProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, text::fx_passes_reveal);
}


void DrawReveal(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                const ffglqs::RenderTarget& target, const RevealInputs& inputs)
{
    FixedPassDraw draw(program, target, {inputs.current, inputs.previous, inputs.history});
    if (!draw.Ready())
        return;
    program.SetSampler("curTex", 0);
    program.SetSampler("prevTex", 1);
    program.SetSampler("histTex", 2);
    program.SetVec2("texel", 1.0f / static_cast<float>(target.Width()),
                    1.0f / static_cast<float>(target.Height()));
    program.SetFloat("thr", inputs.threshold);
    program.SetFloat("decay", inputs.decay);
    program.SetFloat("spread", inputs.spread);
    program.SetFloat("warm", inputs.warm);
    quad.Draw();
}

} // namespace vyx
