/*
 * Computes a flow field from the mask field, coarse to fine. Each frame reduces the mask to a
 * pyramid of signals, then goes from the coarsest level to the finest, comparing the signal with
 * the previous frame's and solving for the flow with the coarser level's result as prior. The
 * signals are kept in two halves: the written index names this frame's half and the other is read
 * as the previous frame, so the caller must switch it between frames. The finest result ends in
 * level 0 of the flow targets.
 */
#include "fx/physics/FlowPass.h"

#include "fx/TargetHelpers.h"
#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

namespace vyx {

// Works out twice the eighth, rounded up: 480 gives 2 * 60 = 120, 481 gives 122, and 1 gives 2. A
// side of 0 stays 0. The sum is 64-bit so that adding 7 cannot overflow.
Size PhysicsGridSize(Size field)
{
    // A quarter, rounded up to an even count: the inertia field then halves
    // it exactly.
    auto quarter = [](int texels) { return static_cast<int>(2 * ((static_cast<long long>(texels) + 7) / 8)); };
    return {quarter(field.width), quarter(field.height)};
}

Size FlowLevelSize(Size grid, int level)
{
    // Halves once per level, rounding up: 135 becomes 68, then 34. A side of 1 stays 1, so deep
    // levels of a small grid do not shrink to nothing. Level 0 is the grid itself.
    Size size = grid;
    for (int k = 0; k < level; ++k)
        size = {(size.width + 1) / 2, (size.height + 1) / 2};
    return size;
}

std::string FlowReduceFragment()
{
    return WithLibrary(text::fx_physics_flow_reduce, text::fx_physics_flow_tent);
}

std::string FlowDownsampleFragment()
{
    // Shares the tent text with the reduce pass, so an edit there changes both steps of the
    // pyramid.
    return WithLibrary(text::fx_physics_flow_downsample, text::fx_physics_flow_tent);
}

bool CompileFlowPrograms(FlowPrograms& programs)
{
    // Stops at the first failure; what compiled before it stays until ReleaseFlowPrograms.
    return CompileFixedPass(programs.reduce, FlowReduceFragment()) &&
           CompileFixedPass(programs.smooth, text::fx_physics_flow_smooth) &&
           CompileFixedPass(programs.downsample, FlowDownsampleFragment()) &&
           CompileFixedPass(programs.terms, text::fx_physics_flow_terms) &&
           CompileFixedPass(programs.solve, text::fx_physics_flow_solve);
}

void ReleaseFlowPrograms(FlowPrograms& programs)
{
    for (ffglqs::ShaderProgram* program :
         {&programs.reduce, &programs.smooth, &programs.downsample, &programs.terms, &programs.solve})
        program->Release();
}

bool FlowTargets::Exists() const
{
    // All levels must be there, because a frame passes through each of them.
    for (int level = 0; level < kFlowLevels; ++level)
        if (!signal[level][0].Exists() || !signal[level][1].Exists() || !terms[level].Exists() ||
            !flow[level].Exists())
            return false;
    return true;
}

bool CreateFlowTargets(FlowTargets& targets, Size grid)
{
    ReleaseFlowTargets(targets);
    bool made = true;
    for (int level = 0; made && level < kFlowLevels; ++level) {
        const Size size = FlowLevelSize(grid, level);
        // Both signal halves are cleared because the first frame reads the half it has not drawn,
        // and new texture storage has undefined contents. Terms and flow are drawn before they are
        // read within a frame and need no clear.
        for (ffglqs::RenderTarget& target : targets.signal[level]) {
            made = made && target.Create(size.width, size.height, GL_RGBA32F);
            if (made)
                ClearToZero(target);
        }
        made = made && targets.terms[level].Create(size.width, size.height, GL_RGBA32F) &&
               targets.flow[level].Create(size.width, size.height, GL_RGBA32F);
    }
    // All or nothing: a partly made pyramid is released, so Exists has no mixed state to judge
    // after a failure.
    if (!made)
        ReleaseFlowTargets(targets);
    return made;
}

void ReleaseFlowTargets(FlowTargets& targets)
{
    for (int level = 0; level < kFlowLevels; ++level) {
        targets.signal[level][0].Release();
        targets.signal[level][1].Release();
        targets.terms[level].Release();
        targets.flow[level].Release();
    }
}

long long FlowTargetBytes(const FlowTargets& targets)
{
    long long bytes = 0;
    for (int level = 0; level < kFlowLevels; ++level)
        bytes += targets.signal[level][0].Bytes() + targets.signal[level][1].Bytes() + targets.terms[level].Bytes() +
                 targets.flow[level].Bytes();
    return bytes;
}

namespace {

void DrawPyramid(const FlowPrograms& programs, const ffglqs::FullScreenQuad& quad, const FlowTargets& targets,
                 const FlowInputs& inputs)
{
    const int w = inputs.written;
    {
        // The finest terms target is borrowed for the reduced mask, which the smooth pass then
        // reads. DrawLevel overwrites it later in the frame, so the pyramid has to be finished
        // first.
        FixedPassDraw draw(programs.reduce, targets.terms[0], {inputs.maskField});
        programs.reduce.SetSampler("fieldTex", 0);
        quad.Draw();
    }
    {
        FixedPassDraw draw(programs.smooth, targets.signal[0][w], {targets.terms[0].Texture()});
        programs.smooth.SetSampler("src", 0);
        quad.Draw();
    }
    // Goes upward in order, as each level is made from the one just written.
    for (int level = 1; level < kFlowLevels; ++level) {
        FixedPassDraw draw(programs.downsample, targets.signal[level][w], {targets.signal[level - 1][w].Texture()});
        programs.downsample.SetSampler("src", 0);
        quad.Draw();
    }
}

void DrawLevel(const FlowPrograms& programs, const ffglqs::FullScreenQuad& quad, const FlowTargets& targets,
               const FlowInputs& inputs, int level)
{
    const bool coarsest = level == kFlowLevels - 1;
    // The coarsest level has no prior: its signal stands in, unread.
    const GLuint signal = targets.signal[level][inputs.written].Texture();
    // The prior is the flow one level coarser, solved just before in the same frame. The hasPrior
    // uniform tells the shaders whether to use it.
    const GLuint prior = coarsest ? signal : targets.flow[level + 1].Texture();
    const float hasPrior = coarsest ? 0.0f : 1.0f;
    {
        // The exclusive or picks the other half: 0 gives 1 and 1 gives 0. The block ends this draw
        // before the solve pass reads the terms it wrote.
        FixedPassDraw draw(programs.terms, targets.terms[level],
                           {signal, targets.signal[level][inputs.written ^ 1].Texture(), prior});
        programs.terms.SetSampler("signalTex", 0);
        programs.terms.SetSampler("previousTex", 1);
        programs.terms.SetSampler("priorTex", 2);
        programs.terms.SetFloat("hasPrior", hasPrior);
        programs.terms.SetFloat("dt", inputs.dt);
        quad.Draw();
    }
    FixedPassDraw draw(programs.solve, targets.flow[level], {targets.terms[level].Texture(), prior});
    programs.solve.SetSampler("termsTex", 0);
    programs.solve.SetSampler("priorTex", 1);
    programs.solve.SetFloat("hasPrior", hasPrior);
    programs.solve.SetFloat("dt", inputs.dt);
    quad.Draw();
}

} // namespace

void DrawFlow(const FlowPrograms& programs, const ffglqs::FullScreenQuad& quad, const FlowTargets& targets,
              const FlowInputs& inputs)
{
    // The index goes straight into two-element arrays, so any other value is turned away here.
    if (!targets.Exists() || inputs.written < 0 || inputs.written > 1)
        return;
    DrawPyramid(programs, quad, targets, inputs);
    // Runs downward because each level needs the flow of the level above it.
    for (int level = kFlowLevels - 1; level >= 0; --level)
        DrawLevel(programs, quad, targets, inputs, level);
}

} // namespace vyx
