/*
 * Finds which kTilePixels-square tiles of a target can show anything, so a later draw can skip the
 * rest. One pass writes an occupancy texel per tile from the alpha and the mask field; a second
 * reads that texture with the displacement field and writes the liveness. The programs must be
 * compiled before DrawTileLiveness runs, and SetTileUniforms then tells a program that draws by
 * tiles where to find the result.
 */
#include "fx/passes/TileCullPass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

#include <cmath>

using namespace vyxgl;

namespace vyx {

// Rounds up, so a partly covered tile at the far edge still counts: 1920 by 1080 pixels give 60
// columns and 34 rows, the last row covering only 24 pixels.
TileGrid TileGridFor(Size size)
{
    return {(size.width + kTilePixels - 1) / kTilePixels, (size.height + kTilePixels - 1) / kTilePixels};
}

Size TileReach(TileGrid grid, Size target, float reachUV)
{
    // A little more than the exact count, so rounding at a tile's edge never
    // leaves a read outside the tiles looked at.
    const auto across = [](float reach, int pixels) {
        // A reach of 0.04 over 1920 pixels is 2.4 tiles and gives 3; 0.02 over 1600 pixels is one
        // tile and gives 2.
        return reach > 0.0f ? static_cast<int>(std::ceil(reach * static_cast<float>(pixels) / kTilePixels + 1e-3f))
                            : 0;
    };
    return {std::min(across(reachUV, target.width), grid.columns),
            std::min(across(reachUV, target.height), grid.rows)};
}

// The sign is dropped because TileReach turns a reach of 0 or less into no tiles, so a negative
// inertia would widen nothing.
float GreatestReachUV(float inertia)
{
    // The wrapper limits the displacement to 0.02 uv, times Inertia.
    return 0.02f * std::fabs(inertia);
}

std::string TileOccupancyFragment(bool fromInputTiles)
{
    std::string library = fromInputTiles ? "#define FX_INPUT_TILES 1\n" : "";
    library += text::fx_passes_tile_reach;
    return WithLibrary(text::fx_passes_tile_occupancy, library);
}

std::string TileDilateFragment()
{
    return WithLibrary(text::fx_passes_tile_dilate, text::fx_passes_tile_reach);
}

bool CompileTileCullPrograms(TileCullPrograms& programs)
{
    return CompileFixedPass(programs.occupancy, TileOccupancyFragment(false)) &&
           CompileFixedPass(programs.occupancyFromTiles, TileOccupancyFragment(true)) &&
           CompileFixedPass(programs.dilate, TileDilateFragment());
}

void ReleaseTileCullPrograms(TileCullPrograms& programs)
{
    programs.occupancy.Release();
    programs.occupancyFromTiles.Release();
    programs.dilate.Release();
}

void DrawTileLiveness(const TileCullPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      const ffglqs::RenderTarget& occupancy, const ffglqs::RenderTarget& live,
                      const TileCullInputs& inputs)
{
    const TileGrid grid{occupancy.Width(), occupancy.Height()};
    const float tileU = TileUV(inputs.target.width);
    const float tileV = TileUV(inputs.target.height);
    {
        const bool fromTiles = inputs.workingInputTiles != 0;
        const ffglqs::ShaderProgram& program = fromTiles ? programs.occupancyFromTiles : programs.occupancy;
        FixedPassDraw draw(program, occupancy,
                           {inputs.workingAlpha, inputs.maskField, fromTiles ? inputs.workingInputTiles : 0u});
        // Without an occupancy there is nothing to widen, so `live` is left undrawn.
        if (!draw.Ready())
            return;
        program.SetSampler("inputAlpha", 0);
        program.SetSampler("maskField", 1);
        if (fromTiles)
            program.SetSampler("inputTiles", 2);
        program.SetVec2("maxUV", inputs.maxU, inputs.maxV);
        program.SetVec2("tileSize", tileU, tileV);
        program.SetFloat("faintBlur", kFaintWideBlur);
        quad.Draw();
    }
    // The block above ends the first draw's scope before this one reads `occupancy`, which must
    // not be sampled while it is still the target.
    FixedPassDraw draw(programs.dilate, live, {occupancy.Texture(), inputs.inertiaField});
    if (!draw.Ready())
        return;
    const Size reach = TileReach(grid, inputs.target, GreatestReachUV(inputs.inertia));
    programs.dilate.SetSampler("occupancy", 0);
    programs.dilate.SetSampler("inertiaField", 1);
    glUniform2i(programs.dilate.Location("maxReach"), reach.width, reach.height);
    programs.dilate.SetVec2("tileSize", tileU, tileV);
    programs.dilate.SetFloat("inertia", inputs.inertia);
    programs.dilate.SetVec2("targetPixels", static_cast<float>(inputs.target.width),
                            static_cast<float>(inputs.target.height));
    quad.Draw();
}

void SetTileUniforms(const ffglqs::ShaderProgram& program, TileGrid grid, Size target, int liveUnit, bool live)
{
    glUniform2i(program.Location("fxTileGrid"), grid.columns, grid.rows);
    // For a whole-quad draw the other tile uniforms keep their earlier values.
    if (grid.columns <= 0)
        return;
    program.SetVec2("fxTileSize", TileUV(target.width), TileUV(target.height));
    program.SetSampler("fxTileLive", liveUnit);
    program.SetInt("fxTileWanted", live ? 1 : 0);
}

} // namespace vyx
