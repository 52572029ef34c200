#include "fx/physics/PhysicsPass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

namespace vyx {

namespace {

constexpr int kTermsMargin = 3; // texels: the flow window's reach

void DrawFlowTerms(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                   const ffglqs::RenderTarget& terms, const ffglqs::MultiTargetFramebuffer& written,
                   const PhysicsInputs& inputs)
{
    FixedPassDraw draw(program, terms, {inputs.maskField, inputs.springState});
    if (!draw.Ready())
        return;
    program.SetSampler("fieldTex", 0);
    program.SetSampler("physVTex", 1);
    program.SetVec2("fieldTexel", 1.0f / static_cast<float>(written.Width()),
                    1.0f / static_cast<float>(written.Height()));
    program.SetFloat("dt", inputs.dt);
    quad.Draw();
}

} // namespace

bool CompilePhysicsPrograms(PhysicsPrograms& programs)
{
    return CompileFixedPass(programs.terms, text::fx_physics_flow_terms) &&
           CompileFixedPass(programs.physics, text::fx_physics_physics);
}

void ReleasePhysicsPrograms(PhysicsPrograms& programs)
{
    programs.terms.Release();
    programs.physics.Release();
}

bool CreateFlowTermsTarget(ffglqs::RenderTarget& target, int fieldWidth, int fieldHeight)
{
    return target.Create(fieldWidth + 2 * kTermsMargin, fieldHeight + 2 * kTermsMargin, GL_RGBA32F);
}

void DrawPhysics(const PhysicsPrograms& programs, const ffglqs::FullScreenQuad& quad,
                 const ffglqs::RenderTarget& terms, const ffglqs::MultiTargetFramebuffer& written,
                 const PhysicsInputs& inputs)
{
    if (!written.Exists() || !terms.Exists())
        return;
    DrawFlowTerms(programs.terms, quad, terms, written, inputs);
    FixedPassDraw draw(programs.physics, written.Framebuffer(), written.Width(), written.Height(),
                       {inputs.maskField, inputs.physicsField, inputs.springState, terms.Texture()});
    if (!draw.Ready())
        return;
    const ffglqs::ShaderProgram& program = programs.physics;
    program.SetSampler("fieldTex", 0);
    program.SetSampler("physTex", 1);
    program.SetSampler("physVTex", 2);
    program.SetSampler("termsTex", 3);
    program.SetVec2("fieldTexel", 1.0f / static_cast<float>(written.Width()),
                    1.0f / static_cast<float>(written.Height()));
    program.SetFloat("dt", inputs.dt);
    program.SetFloat("warm", inputs.warm);
    program.SetFloat("inertia", inputs.inertia);
    quad.Draw();
}

} // namespace vyx
