#pragma once
// The displacement the look rides on: the physics grid's spring
// displacement weighted by the soft mask (the sums the physics pass
// writes) and low-passed over about a fifth of the picture's height. The
// springs are fixed to the grid, not to the body, so next to each other
// they swing out of step as an edge sweeps over them; their mask-weighted
// mean moves the body as one piece.

#include "fx/TargetSizes.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

struct InertiaFieldPrograms {
    ffglqs::ShaderProgram across;
    ffglqs::ShaderProgram down; // the blur along y, and the division by the mask
};

// The blur's fragment text as compiled, for the horizontal or the vertical draw.
std::string InertiaBlurFragment(bool vertical);

bool CompileInertiaFieldPrograms(InertiaFieldPrograms& programs);
void ReleaseInertiaFieldPrograms(InertiaFieldPrograms& programs);

// The field is a low-pass of sigma 13 grid texels, so half the grid's size
// each way holds it: the blur along x reads the grid and writes half as many
// texels across, the blur along y half as many down. The grid's sides are
// even (PhysicsGridSize), so each texel lies where two grid texels meet.
Size InertiaFieldSize(Size grid);

// `sums` holds (soft mask x displacement, soft mask) on the physics grid;
// the blur along x goes into `pair[0]` (half the grid's width, its height)
// and along y into `pair[1]` (InertiaFieldSize), which then holds the
// displacement in uv (red, green). Nothing is drawn unless all three exist
// at those sizes and the grid's sides are even. Puts back the framebuffer bindings it found and leaves no
// program bound, the units it used empty and unit 0 active; the viewport is
// left at pair[1]'s size.
void DrawInertiaField(const InertiaFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      const ffglqs::RenderTarget& sums, ffglqs::RenderTarget (&pair)[2]);

} // namespace vyx
