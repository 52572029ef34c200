/*
 * Runs the physics shader as one full-screen draw over four input textures, passing the time step
 * both in seconds and in 60ths, so 1/30 s also arrives as 2.
 */
#include "fx/physics/PhysicsPass.h"

#include "fx/passes/FixedPass.h"
#include "fx/physics/TimeStep.h"

#include "EmbeddedText.h"

namespace vyx {

bool CompilePhysicsProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, text::fx_physics_physics);
}

void DrawPhysics(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                 const ffglqs::MultiTargetFramebuffer& written, const PhysicsInputs& inputs)
{
    FixedPassDraw draw(program, written.Framebuffer(), written.Width(), written.Height(),
                       {inputs.signal, inputs.flow, inputs.physicsField, inputs.springState});
    if (!draw.Ready())
        return;
    // Unit numbers follow the order of the texture list given to draw above, so the two must
    // change together: springState, fourth there, is read as physVTex on unit 3.
    program.SetSampler("signalTex", 0);
    program.SetSampler("flowTex", 1);
    program.SetSampler("physTex", 2);
    program.SetSampler("physVTex", 3);
    program.SetFloat("dt", inputs.dt);
    program.SetFloat("sixtieths", Sixtieths(inputs.dt));
    program.SetFloat("warm", inputs.warm);
    program.SetFloat("inertia", inputs.inertia);
    quad.Draw();
}

} // namespace vyx
