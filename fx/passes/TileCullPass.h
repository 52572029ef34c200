#pragma once
// Which tiles of the main pass's target the look can draw anything on. An
// effect that promises to be transparent black wherever the working input's
// alpha is zero and the mask field's wide blur is below kFaintWideBlur under
// the (displaced) place it reads gets its main pass drawn on the live tiles
// only; the others are skipped by the rasteriser, or filled with
// transparent black when the target is the host's framebuffer.

#include "fx/TargetSizes.h"
#include "shaders/SharedConstants.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

namespace vyx {

constexpr int kTilePixels = 32;

struct TileGrid {
    int columns = 0;
    int rows = 0;
    int Count() const { return columns * rows; }
};

// The tiles over a target of `size` pixels.
TileGrid TileGridFor(Size size);

// One tile of a target `pixels` wide (or high), in the target's uv.
inline float TileUV(int pixels)
{
    return static_cast<float>(kTilePixels) / static_cast<float>(pixels);
}

// How many tiles away (across, down) the look can read, for a displacement
// of up to `reachUV` picture uv units.
Size TileReach(TileGrid grid, Size target, float reachUV);

struct TileCullPrograms {
    ffglqs::ShaderProgram occupancy;
    ffglqs::ShaderProgram occupancyFromTiles; // the input's own tile marks stand for its search
    ffglqs::ShaderProgram dilate;
};

// The occupancy and dilation passes' fragment texts as compiled.
std::string TileOccupancyFragment(bool fromInputTiles);
std::string TileDilateFragment();
bool CompileTileCullPrograms(TileCullPrograms& programs);
void ReleaseTileCullPrograms(TileCullPrograms& programs);

struct TileCullInputs {
    // The working input's alpha: the stabilised alpha, or the working input
    // itself. The look draws nothing where it is exactly 0.
    GLuint workingAlpha = 0;
    // One texel per 32-pixel tile of the working input, marked where it may
    // hold anything (it is transparent black on the rest), or 0 to search
    // the working input itself.
    GLuint workingInputTiles = 0;
    GLuint maskField = 0;    // the stabilised field
    GLuint inertiaField = 0; // the displacement the look rides on, in red and green
    float maxU = 1.0f;
    float maxV = 1.0f;
    Size target;             // the main pass's target in pixels
    float inertia = 1.0f;    // the displacement's scale
};

// The greatest displacement the look can meet anywhere: 0.02 x Inertia.
float GreatestReachUV(float inertia);

// Draws the occupancy, then the liveness of every tile into `live`, each
// tile widened by the displacement the look can read on its pixels.
// `occupancy` and `live` have the grid's size. Leaves the bindings as
// FixedPassDraw does; the viewport is left at the grid's size.
void DrawTileLiveness(const TileCullPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      const ffglqs::RenderTarget& occupancy, const ffglqs::RenderTarget& live,
                      const TileCullInputs& inputs);

// Sets the tile uniforms of a bound program with the tiled vertex shader:
// the grid (drawing the live tiles, or with `live` false the others), or a
// grid of 0 for a whole-quad draw.
void SetTileUniforms(const ffglqs::ShaderProgram& program, TileGrid grid, Size target, int liveUnit, bool live);

} // namespace vyx
