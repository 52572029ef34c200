/*
 * Draws the mask field in four steps: the downsample fills the field, the wide grid and the soft
 * blur along x each read it, and the finishing draw joins both blurs with the previous frame's
 * histories. DrawMaskField checks all the targets once at the start, so the helpers draw without
 * asking Ready. The finishing programs form a table, compiled and looked up by the same two
 * indices: whether there is a motion history, and the kind of time step.
 */
#include "fx/passes/MaskFieldPass.h"

#include "fx/passes/FixedPass.h"
#include "fx/passes/StabilisePass.h"

#include "EmbeddedText.h"

#include <string>

using namespace vyxgl;

namespace vyx {
namespace {

// One texel's extent in texture coordinates, 1/480 for 480 texels. The cast matters: in integers
// the result would be 0 for any size above 1.
float Inverse(int texels)
{
    return 1.0f / static_cast<float>(texels);
}

void DrawDownsample(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                    const ffglqs::RenderTarget& field, const MaskFieldInputs& inputs)
{
    // Without a separate alpha the colour texture is bound on both units, so the inputAlpha
    // sampler has an alpha to read in either case.
    FixedPassDraw draw(program, field,
                       {inputs.inputTexture, inputs.inputAlpha != 0 ? inputs.inputAlpha : inputs.inputTexture});
    program.SetSampler("inputTexture", 0);
    program.SetSampler("inputAlpha", 1);
    program.SetVec2("maxUV", inputs.maxU, inputs.maxV);
    program.SetVec2("fieldTexel", Inverse(field.Width()), Inverse(field.Height()));
    program.SetFloat("maskMode", static_cast<float>(inputs.maskMode));
    program.SetFloat("lumaKey", inputs.lumaKey);
    quad.Draw();
}

// The wide blur on the quarter-size grid: the mask onto wide[0], along x
// into wide[1], along y back into wide[0]. Dense taps over a band-limited
// grid, because taps every third texel of the raw mask made a lattice of dots.
void DrawWideGrid(const MaskFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                  const ffglqs::RenderTarget& field, ffglqs::RenderTarget (&wide)[2])
{
    {
        // The inner block ends this draw, so its framebuffer and units are put back before the
        // blur makes its own bindings.
        FixedPassDraw draw(programs.wideReduce, wide[0], {field.Texture()});
        programs.wideReduce.SetSampler("src", 0);
        programs.wideReduce.SetVec2("fieldSize", static_cast<float>(field.Width()),
                                    static_cast<float>(field.Height()));
        // The same pad sizes the grid in WideGridSize and goes to the finishing draw as widePad;
        // all three must agree on where the field starts within the grid.
        programs.wideReduce.SetFloat("pad", static_cast<float>(kWideGridPad));
        quad.Draw();
    }
    const float across[2] = {Inverse(wide[0].Width()), 0.0f};
    const float down[2] = {0.0f, Inverse(wide[0].Height())};
    for (int pass = 0; pass < 2; ++pass) {
        const float* dir = pass == 0 ? across : down;
        // Pass 0 reads wide[0] and writes wide[1], pass 1 the reverse, so no draw samples its own
        // target, which GL leaves undefined. The two passes end in wide[0], the one DrawMaskField
        // hands to the finishing draw.
        FixedPassDraw draw(programs.wideBlur, wide[pass ^ 1], {wide[pass].Texture()});
        programs.wideBlur.SetSampler("src", 0);
        programs.wideBlur.SetVec2("dir", dir[0], dir[1]);
        quad.Draw();
    }
}

void DrawSoftAcross(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                    const ffglqs::RenderTarget& field, const ffglqs::RenderTarget& fieldBlur)
{
    // The half-done blur needs a target of its own: the finishing draw writes into the field as
    // its attachment 0, so it cannot read its source from there.
    FixedPassDraw draw(program, fieldBlur, {field.Texture()});
    program.SetSampler("src", 0);
    program.SetVec2("dir", Inverse(field.Width()), 0.0f);
    quad.Draw();
}

void DrawFinish(const MaskFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                const ffglqs::RenderTarget& fieldBlur, const ffglqs::MultiTargetFramebuffer& finish,
                const ffglqs::RenderTarget& wide, const MaskFieldInputs& inputs)
{
    // The previous motion texture alone selects the variant, so it must be set exactly when the
    // finishing framebuffer has a motion attachment.
    const bool motion = inputs.previousMotion != 0;
    // A step of exactly 1 takes index 0, 0.5 takes 1 and 2 takes 2, in the order of
    // kRateProgramRules.
    const ffglqs::ShaderProgram& program = programs.finish[motion ? 1 : 0][RateProgramFor(inputs.sixtieths)];
    const int width = finish.Width();
    const int height = finish.Height();
    FixedPassDraw draw(program, finish.Framebuffer(), width, height,
                       {fieldBlur.Texture(), wide.Texture(), inputs.previousStable, inputs.previousMotion});
    program.SetSampler("src", 0);
    program.SetSampler("wide", 1);
    program.SetSampler("previousStable", 2);
    program.SetVec2("dir", 0.0f, Inverse(height));
    // The field's size in grid texels, kept as a fraction: 480 x 270 gives 120 x 67.5. It differs
    // from wideSize, which is rounded up and includes the margin.
    program.SetVec2("wideScale", 0.25f * static_cast<float>(width), 0.25f * static_cast<float>(height));
    program.SetVec2("wideSize", static_cast<float>(wide.Width()), static_cast<float>(wide.Height()));
    program.SetFloat("widePad", static_cast<float>(kWideGridPad));
    program.SetFloat("amin", inputs.amin);
    program.SetFloat("sixtieths", inputs.sixtieths);
    program.SetFloat("stableWarm", inputs.stableWarm);
    // Only the variants compiled with FX_MOTION_HISTORY 1 contain the motion text, so only they
    // are given its uniforms.
    if (motion) {
        program.SetSampler("prevMotion", 3);
        program.SetVec2("fieldTexel", Inverse(width), Inverse(height));
        program.SetFloat("sens", inputs.motionSens);
        program.SetFloat("decay", inputs.motionDecay);
        program.SetFloat("motionWarm", inputs.motionWarm);
    }
    quad.Draw();
}

} // namespace

Size WideGridSize(Size field)
{
    // ceil((n + 2) / 4) grid texels reach the first one wholly past the
    // field; 64-bit so a saturated field height cannot overflow.
    auto side = [](int texels) {
        // Adding 5 before the integer division is the same as rounding (n + 2) / 4 up. For 480
        // texels it gives 485 / 4 = 121, and the pad before the field and one more texel after it
        // make 124.
        const long long covered = (static_cast<long long>(texels) + 5) / 4;
        return static_cast<int>(covered) + kWideGridPad + 1;
    };
    return {side(field.width), side(field.height)};
}

std::string SoftBlurFragment(bool vertical, bool motionHistory, RateRule rule)
{
    // The draw along x keeps no history, so motionHistory and rule have no effect on its text.
    if (!vertical)
        return WithLibrary(text::fx_passes_blur, "#define FX_WIDE_FINISH 0\n");
    // The defines lead the library because the preprocessor works from top to bottom:
    // field_stable.glsl depends on FX_ANY_RATE, which must be set before its text begins.
    std::string library = "#define FX_WIDE_FINISH 1\n";
    library += motionHistory ? "#define FX_MOTION_HISTORY 1\n" : "#define FX_MOTION_HISTORY 0\n";
    library += RateRuleDefine(rule);
    library += text::fx_passes_field_stable;
    if (motionHistory)
        library += text::fx_passes_motion;
    return WithLibrary(text::fx_passes_blur, library);
}

bool CompileMaskFieldPrograms(MaskFieldPrograms& programs)
{
    // Two history choices times three rate rules make six programs. The first failure returns at
    // once and leaves the programs already compiled for ReleaseMaskFieldPrograms.
    for (int motion = 0; motion < 2; ++motion)
        for (int rate = 0; rate < kRatePrograms; ++rate)
            if (!CompileFixedPass(programs.finish[motion][rate],
                                  SoftBlurFragment(true, motion == 1, kRateProgramRules[rate])))
                return false;
    // Only the downsample reads the host's picture, so it alone gets the guard; the later draws
    // read targets made here.
    return CompileFixedPass(programs.downsample, WithPictureGuard(text::fx_passes_mask_field)) &&
           CompileFixedPass(programs.softAcross, SoftBlurFragment(false)) &&
           CompileFixedPass(programs.wideReduce, text::fx_passes_wide_reduce) &&
           CompileFixedPass(programs.wideBlur, text::fx_passes_wide_blur);
}

void ReleaseMaskFieldPrograms(MaskFieldPrograms& programs)
{
    // Lists the single programs by hand, so one added to MaskFieldPrograms must be added here too.
    // The finish table is walked whole below.
    for (ffglqs::ShaderProgram* program : {&programs.downsample, &programs.softAcross, &programs.wideReduce,
                                           &programs.wideBlur})
        program->Release();
    for (ffglqs::ShaderProgram (&variants)[kRatePrograms] : programs.finish)
        for (ffglqs::ShaderProgram& program : variants)
            program.Release();
}

void DrawMaskField(const MaskFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                   ffglqs::RenderTarget& field, ffglqs::RenderTarget& fieldBlur, ffglqs::RenderTarget (&wide)[2],
                   const ffglqs::MultiTargetFramebuffer& finish, const MaskFieldInputs& inputs)
{
    // A missing or mismatched target would send the draws into whatever
    // framebuffer is bound, which may be the host's own picture.
    const Size size{field.Width(), field.Height()};
    const Size grid = WideGridSize(size);
    // The finishing draw takes its size from `finish` and its source from `fieldBlur`, so both
    // must match the field to the texel.
    if (!field.Exists() || !fieldBlur.Exists() || fieldBlur.Width() != size.width ||
        fieldBlur.Height() != size.height || !finish.Exists() || finish.Width() != size.width ||
        finish.Height() != size.height)
        return;
    // Both halves of the pair must have the grid size worked out from this field; a pair sized for
    // another field stops the whole draw before anything is written.
    for (const ffglqs::RenderTarget& target : wide)
        if (!target.Exists() || target.Width() != grid.width || target.Height() != grid.height)
            return;

    // Both blurs need the raw mask, so they come after the downsample and before the finishing
    // draw, which writes over the field. Between themselves the two blurs share no target.
    DrawDownsample(programs.downsample, quad, field, inputs);
    DrawWideGrid(programs, quad, field, wide);
    DrawSoftAcross(programs.softAcross, quad, field, fieldBlur);
    DrawFinish(programs, quad, fieldBlur, finish, wide[0], inputs);
}

} // namespace vyx
