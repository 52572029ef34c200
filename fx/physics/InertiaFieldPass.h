#pragma once
// The displacement the look rides on: the physics field's spring
// displacement weighted by the soft mask and low-passed over about a
// seventh of the picture's height, on a grid a quarter of the field's size. The
// springs are fixed to the field grid, not to the body, so next to each
// other they swing out of step as an edge sweeps over them; their
// mask-weighted mean moves the body as one piece.

#include "fx/TargetSizes.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

// ceil(480 / 4) x ceil(field height / 4).
Size InertiaFieldSize(Size field);

struct InertiaFieldPrograms {
    ffglqs::ShaderProgram reduce;
    ffglqs::ShaderProgram across;
    ffglqs::ShaderProgram down; // the blur along y, and the division by the mask
};

// The blur's fragment text as compiled, for the horizontal or the vertical draw.
std::string InertiaBlurFragment(bool vertical);

bool CompileInertiaFieldPrograms(InertiaFieldPrograms& programs);
void ReleaseInertiaFieldPrograms(InertiaFieldPrograms& programs);

struct InertiaFieldInputs {
    GLuint maskField = 0;    // the stabilised mask field
    GLuint physicsField = 0; // this frame's physics field
    Size field;              // the size of both
};

// Draws the reduction into `pair[1]`, the blur along x into `pair[0]` and
// along y into `pair[1]`, which then holds the displacement in uv (red,
// green). Nothing is drawn unless both exist with InertiaFieldSize of the
// field. Puts back the
// framebuffer bindings it found and leaves no program bound, the units it
// used empty and unit 0 active; the viewport is left at the pair's size.
void DrawInertiaField(const InertiaFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      ffglqs::RenderTarget (&pair)[2], const InertiaFieldInputs& inputs);

} // namespace vyx
