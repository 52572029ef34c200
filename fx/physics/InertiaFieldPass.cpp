/*
 * Turns the mask-weighted displacement sums into the smoothed field with two draws, along x into
 * pair[0] and then along y into pair[1]. Both programs come from one fragment text, compiled with
 * a different FX_INERTIA_FINISH. The second draw samples what the first wrote, so their order is
 * fixed.
 */
#include "fx/physics/InertiaFieldPass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

namespace vyx {

std::string InertiaBlurFragment(bool vertical)
{
    return WithLibrary(text::fx_physics_inertia_blur, vertical ? "#define FX_INERTIA_FINISH 1\n"
                                                               : "#define FX_INERTIA_FINISH 0\n");
}

bool CompileInertiaFieldPrograms(InertiaFieldPrograms& programs)
{
    return CompileFixedPass(programs.across, InertiaBlurFragment(false)) &&
           CompileFixedPass(programs.down, InertiaBlurFragment(true));
}

void ReleaseInertiaFieldPrograms(InertiaFieldPrograms& programs)
{
    programs.across.Release();
    programs.down.Release();
}

Size InertiaFieldSize(Size grid)
{
    return {grid.width / 2, grid.height / 2};
}

void DrawInertiaField(const InertiaFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      const ffglqs::RenderTarget& sums, ffglqs::RenderTarget (&pair)[2])
{
    const Size grid{sums.Width(), sums.Height()};
    const Size half = InertiaFieldSize(grid);
    // The even check matters because the halving drops a remainder: a 480 x 270 grid needs 240 x
    // 270 and 240 x 135, but a side of 271 would also give 135.
    if (!sums.Exists() || !pair[0].Exists() || !pair[1].Exists() || grid.width % 2 != 0 || grid.height % 2 != 0 ||
        pair[0].Width() != half.width ||
        pair[0].Height() != grid.height || pair[1].Width() != half.width || pair[1].Height() != half.height)
        return;
    {
        // The braces end this FixedPassDraw before the next is built, as pair[0] changes there
        // from target to input.
        FixedPassDraw draw(programs.across, pair[0], {sums.Texture()});
        programs.across.SetSampler("src", 0);
        programs.across.SetVec2("axis", 1.0f, 0.0f);
        quad.Draw();
    }
    FixedPassDraw draw(programs.down, pair[1], {pair[0].Texture()});
    programs.down.SetSampler("src", 0);
    programs.down.SetVec2("axis", 0.0f, 1.0f);
    quad.Draw();
}

} // namespace vyx
