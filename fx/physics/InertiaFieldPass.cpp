#include "fx/physics/InertiaFieldPass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"

namespace vyx {

Size InertiaFieldSize(Size field)
{
    auto quarter = [](int texels) { return static_cast<int>((static_cast<long long>(texels) + 3) / 4); };
    return {quarter(field.width), quarter(field.height)};
}

std::string InertiaBlurFragment(bool vertical)
{
    return WithLibrary(text::fx_physics_inertia_blur, vertical ? "#define FX_INERTIA_FINISH 1\n"
                                                               : "#define FX_INERTIA_FINISH 0\n");
}

bool CompileInertiaFieldPrograms(InertiaFieldPrograms& programs)
{
    return CompileFixedPass(programs.reduce, text::fx_physics_inertia_reduce) &&
           CompileFixedPass(programs.across, InertiaBlurFragment(false)) &&
           CompileFixedPass(programs.down, InertiaBlurFragment(true));
}

void ReleaseInertiaFieldPrograms(InertiaFieldPrograms& programs)
{
    programs.reduce.Release();
    programs.across.Release();
    programs.down.Release();
}

void DrawInertiaField(const InertiaFieldPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      ffglqs::RenderTarget (&pair)[2], const InertiaFieldInputs& inputs)
{
    const Size grid = InertiaFieldSize(inputs.field);
    for (const ffglqs::RenderTarget& target : pair)
        if (!target.Exists() || target.Width() != grid.width || target.Height() != grid.height)
            return;
    {
        FixedPassDraw draw(programs.reduce, pair[1], {inputs.maskField, inputs.physicsField});
        programs.reduce.SetSampler("fieldTex", 0);
        programs.reduce.SetSampler("physTex", 1);
        quad.Draw();
    }
    {
        FixedPassDraw draw(programs.across, pair[0], {pair[1].Texture()});
        programs.across.SetSampler("src", 0);
        programs.across.SetVec2("dir", 1.0f / static_cast<float>(pair[0].Width()), 0.0f);
        quad.Draw();
    }
    FixedPassDraw draw(programs.down, pair[1], {pair[0].Texture()});
    programs.down.SetSampler("src", 0);
    programs.down.SetVec2("dir", 0.0f, 1.0f / static_cast<float>(pair[1].Height()));
    quad.Draw();
}

} // namespace vyx
