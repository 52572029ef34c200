/*
 * Fits the motion settings to the frame's time step and draws the reveal mask. DrawReveal passes
 * on the values in its inputs as they are, so any scaling by time must be done before they are
 * filled in.
 */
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
    // A setting of 0.9 keeps 0.9 over 1/60 s and 0.9^2 = 0.81 over 1/30 s.
    return static_cast<float>(std::pow(kept, 60.0 * frameDt));
}

float RevealSpread(float frameDt)
{
    // 1/120 s gives 0.5; 1/15 s would give 4 and is held at 2.
    return std::clamp(60.0f * frameDt, 0.0f, 2.0f);
}

float RevealThreshold(float motionSens, float frameDt)
{
    return (0.14f - 0.11f * motionSens) * Sixtieths(frameDt);
}

std::string RevealFragment()
{
    return WithPictureGuard(text::fx_passes_reveal);
}

bool CompileRevealProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, RevealFragment());
}


void DrawReveal(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                const ffglqs::RenderTarget& target, const RevealInputs& inputs)
{
    // A texture's place in this list is its unit, so the order must match the sampler numbers
    // below. The history must not be the target's own texture, since a draw cannot read what it
    // writes.
    FixedPassDraw draw(program, target,
                       {inputs.currentColour, inputs.currentAlpha, inputs.previousColour, inputs.previousAlpha,
                        inputs.history});
    if (!draw.Ready())
        return;
    program.SetSampler("curColour", 0);
    program.SetSampler("curAlpha", 1);
    program.SetSampler("prevColour", 2);
    program.SetSampler("prevAlpha", 3);
    program.SetSampler("histTex", 4);
    program.SetVec2("texel", 1.0f / static_cast<float>(target.Width()),
                    1.0f / static_cast<float>(target.Height()));
    program.SetFloat("thr", inputs.threshold);
    program.SetFloat("decay", inputs.decay);
    program.SetFloat("spread", inputs.spread);
    program.SetFloat("warm", inputs.warm);
    quad.Draw();
}

} // namespace vyx
