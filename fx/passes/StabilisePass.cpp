/*
 * Smooths the input over time, on the whole target or only on the tiles that hold something. The
 * tiled draw first marks tiles in a small target, then clears the stores and draws with those
 * marks bound; the plain draw uses the same uniforms with an empty grid. The previous frame's
 * stores come in as textures, so the caller needs a second set to draw into.
 */
#include "fx/passes/StabilisePass.h"

#include "fx/TargetHelpers.h"
#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

#include <cmath>

using namespace vyxgl;

namespace vyx {

float StabiliseAmin(float edgeSmooth, float frameDt)
{
    // With an edgeSmooth of 1, a 1/60 s frame retains 0.9 and gives a weight of 0.1, while 1/30 s
    // retains 0.81 and gives 0.19. An edgeSmooth of 0 retains nothing, so the weight is 1. The
    // factor 0.9 keeps the weight above 0 at full smoothing.
    const double retention = std::pow(0.9 * static_cast<double>(edgeSmooth), 60.0 * frameDt);
    return static_cast<float>(1.0 - retention);
}

std::string InputStableFragment(RateRule rule)
{
    std::string library = RateRuleDefine(rule);
    library += text::fx_passes_field_stable;
    // Each splice goes right after the first line, so the later one lands ahead of the earlier:
    // the define, the stabiliser's rules, then the picture guard.
    return WithLibrary(WithPictureGuard(text::fx_passes_input_stable), library);
}

std::string InputStableTilesFragment()
{
    return WithLibrary(text::fx_passes_stab_tiles, text::fx_passes_tile_reach);
}

bool CompileInputStableProgram(ffglqs::ShaderProgram& program, RateRule rule)
{
    return program.Compile(std::string(text::fx_tiled_vertex), InputStableFragment(rule));
}

const ffglqs::ShaderProgram& InputStableProgramFor(const ffglqs::ShaderProgram (&programs)[kRatePrograms],
                                                   float sixtieths)
{
    // The array must be filled in the order of kRateProgramRules. The reference returned points
    // into it and lives no longer than it does.
    return programs[RateProgramFor(sixtieths)];
}

bool CompileInputStableTilesProgram(ffglqs::ShaderProgram& program)
{
    return CompileFixedPass(program, InputStableTilesFragment());
}


namespace {

// The first unit after the three input textures; the tiled draw lists the live tiles fourth to
// match.
constexpr int kUnitLiveTiles = 3;

// The stabiliser's own uniforms; the tiled vertex shader's coordinate spans
// the whole target, like the input texture's copy it makes.
void SetInputStableUniforms(const ffglqs::ShaderProgram& program, const InputStableInputs& inputs)
{
    program.SetSampler("inputTexture", 0);
    program.SetSampler("prevColour", 1);
    program.SetSampler("prevAlpha", 2);
    program.SetFloat("amin", inputs.amin);
    program.SetFloat("sixtieths", inputs.sixtieths);
    program.SetFloat("warm", inputs.warm);
    program.SetVec2("maxUV", 1.0f, 1.0f);
}

} // namespace

void DrawInputStable(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::MultiTargetFramebuffer& target, const InputStableInputs& inputs)
{
    if (!target.Exists())
        return;
    FixedPassDraw draw(program, target.Framebuffer(), target.Width(), target.Height(),
                       {inputs.inputTexture, inputs.previousColour, inputs.previousAlpha});
    if (!draw.Ready())
        return;
    SetInputStableUniforms(program, inputs);
    // The empty grid goes with a single quad, and this draw binds no tile texture on the unit
    // named here.
    SetTileUniforms(program, {}, {target.Width(), target.Height()}, kUnitLiveTiles, true);
    quad.Draw();
}

bool DrawInputStableTiled(const ffglqs::ShaderProgram& program, const ffglqs::ShaderProgram& tilesProgram,
                          const ffglqs::FullScreenQuad& quad, const ffglqs::MultiTargetFramebuffer& target,
                          const ffglqs::RenderTarget& live, const InputStableInputs& inputs)
{
    const Size size{target.Width(), target.Height()};
    const TileGrid grid = TileGridFor(size);
    // A wrong size returns false before anything is drawn, so the caller can tell that the target
    // still holds its old content.
    if (!target.Exists() || live.Width() != grid.columns || live.Height() != grid.rows)
        return false;
    {
        // Whatever the previous frame left is in its alpha: a colour texel
        // is kept only where that alpha is not 0.
        FixedPassDraw draw(tilesProgram, live, {inputs.inputTexture, inputs.previousAlpha, inputs.previousTiles});
        if (!draw.Ready())
            return false;
        tilesProgram.SetSampler("inputTexture", 0);
        tilesProgram.SetSampler("prevAlpha", 1);
        tilesProgram.SetSampler("prevTiles", 2);
        // Without known tiles unit 2 is bound to 0, and this flag tells the shader so.
        tilesProgram.SetInt("prevTilesKnown", inputs.previousTiles != 0 ? 1 : 0);
        tilesProgram.SetVec2("tileSize", TileUV(size.width), TileUV(size.height));
        quad.Draw();
    }
    // The marking draw's scope has closed by now, so `live` is no longer being drawn into when it
    // is bound here as a texture.
    FixedPassDraw draw(program, target.Framebuffer(), size.width, size.height,
                       {inputs.inputTexture, inputs.previousColour, inputs.previousAlpha, live.Texture()});
    if (!draw.Ready())
        return false;
    // Tiles left out are never written, so without this clear they would keep an older frame's
    // texels. It must follow the binding above, as it clears whatever is bound.
    ClearBoundToZero(2);
    SetInputStableUniforms(program, inputs);
    SetTileUniforms(program, grid, size, kUnitLiveTiles, true);
    // One instance for each tile of the grid, marked or not: the marks exist only in the texture,
    // so the count cannot be cut down here.
    quad.DrawInstanced(grid.Count());
    return true;
}


} // namespace vyx
