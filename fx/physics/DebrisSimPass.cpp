#include "fx/physics/DebrisSimPass.h"

#include "fx/passes/FixedPass.h"
#include "fx/physics/TimeStep.h"

#include "EmbeddedText.h"

#include <cmath>

namespace vyx {

float AdvanceDebrisClock(float& particleClock, std::uint32_t& debrisFrame, float frameDt)
{
    particleClock = std::fmod(particleClock + frameDt, 4096.0f);
    ++debrisFrame;
    // The seed stays in 1..2, where the hash multiplies it without losing
    // a bit: a seed that grew with the frame count (to thousands) left the
    // hash a handful of values per piece after half a minute. The golden
    // ratio's multiples never repeat and spread evenly; in double they are
    // exact enough for every frame of the 32-bit count.
    const double golden = 0.6180339887498949;
    const double step = static_cast<double>(debrisFrame) * golden;
    return static_cast<float>(1.0 + (step - std::floor(step)));
}

bool CompileDebrisSimProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, text::fx_physics_debris_sim);
}

void DrawDebrisSim(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                   const ffglqs::MultiTargetFramebuffer& written, const DebrisSimInputs& inputs)
{
    // Units as the simulation names them; the motion history falls back to
    // the mask field, which the shader then does not read.
    const GLuint motion = inputs.motionField != 0 ? inputs.motionField : inputs.maskField;
    FixedPassDraw draw(program, written.Framebuffer(), written.Width(), written.Height(),
                       {inputs.effect, inputs.state[0], inputs.state[1], inputs.state[2],
                        inputs.physicsField, inputs.maskField, motion, inputs.state[3]});
    if (!draw.Ready())
        return;
    const char* samplers[] = {"fxTex", "s0Tex", "s1Tex", "s2Tex", "physTex", "fieldTex", "motionTex", "s3Tex"};
    for (int unit = 0; unit < 8; ++unit)
        program.SetSampler(samplers[unit], unit);
    program.SetFloat("useMotion", inputs.motionField != 0 ? 1.0f : 0.0f);
    program.SetFloat("dt", inputs.dt);
    program.SetFloat("sixtieths", Sixtieths(inputs.dt));
    program.SetFloat("amount", inputs.amount);
    program.SetFloat("inertia", inputs.inertia);
    program.SetFloat("seed", inputs.seed);
    program.SetFloat("aspect", inputs.aspect);
    const DebrisMaterial& m = inputs.material;
    const struct {
        const char* name;
        float value;
    } row[] = {
        {"mG", m.mG},         {"mTau", m.mTau},         {"mInherit", m.mInherit}, {"mPop", m.mPop},
        {"mSpin", m.mSpin},   {"mLife", m.mLife},       {"mSizeMin", m.mSizeMin}, {"mSizeMax", m.mSizeMax},
        {"mSpawn", m.mSpawn}, {"mDrip", m.mDrip},       {"mTurb", m.mTurb},       {"mSizeBy", m.mSizeBy},
        {"mRest", m.mRest},   {"mFric", m.mFric},       {"mCollide", inputs.collide * m.mCollide},
        {"mFloor", inputs.ground},
    };
    for (const auto& value : row)
        program.SetFloat(value.name, value.value);
    quad.Draw();
}

} // namespace vyx
