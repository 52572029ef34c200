// Writes every program the plugin can compile as a pair of files, NAME.vert
// and NAME.frag, exactly as the GL driver receives them, so a reference
// compiler can check them. Usage: vyx_dump_shaders FOLDER

#include "EmbeddedText.h"
#include "effects/orvane/Qiro_Orvane.h"
#include "fx/passes/FixedPass.h"
#include "fx/passes/MaskFieldPass.h"
#include "fx/passes/MotionPass.h"
#include "fx/passes/StabilisePass.h"
#include "fx/passes/TileCullPass.h"
#include "fx/physics/DebrisRenderPass.h"
#include "fx/physics/FlowPass.h"
#include "fx/physics/InertiaFieldPass.h"
#include "tests/support/TestEffects.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Creates the file or empties an existing one. A folder that doesn't exist isn't created: the open
// fails, nothing is written and the result is false.
bool Write(const std::string& path, const std::string& text)
{
    // Binary mode keeps every line end as the driver gets it; text mode on Windows would turn each
    // \n into \r\n.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The effect composes the fragment text itself, so the file holds its framework code as well as
// the given source. If the .vert file can't be written, the .frag file isn't tried.
bool WriteProgram(const std::string& folder, const std::string& name, const FXBase& effect,
                  const std::string& fragmentSource)
{
    return Write(folder + "/" + name + ".vert", std::string(effect.VertexShaderText())) &&
           Write(folder + "/" + name + ".frag", effect.ComposeFragmentSource(fragmentSource));
}

// A fixed pass: the shared full-screen vertex shader and the pass's own
// fragment shader, both as the plugin compiles them.
bool WritePassProgram(const std::string& folder, const std::string& name, std::string_view fragment)
{
    return Write(folder + "/" + name + ".vert", std::string(vyx::text::fx_fullscreen_vertex)) &&
           Write(folder + "/" + name + ".frag", std::string(fragment));
}

} // namespace

// Exit codes: 0 when every file was written, 1 when one could not be, 2 for a wrong call. Each
// step is guarded by `ok &&`, so after the first failure the loops still run but write nothing
// more.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyx_dump_shaders FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    Qiro_Orvane orvane;
    ok = ok && WriteProgram(folder, "orvane_main", orvane, orvane.FragmentShader());
    // With a count of 3 this writes orvane_main_variant_1 and orvane_main_variant_2; index 0 gets
    // no file of its own.
    for (int i = 1; i < orvane.FragmentVariantCount(); ++i)
        ok = ok && WriteProgram(folder, "orvane_main_variant_" + std::to_string(i), orvane, orvane.FragmentVariant(i));

    // Each row owns its text as std::string, which keeps the view handed to WritePassProgram
    // valid. The names become file names, so they must be unique, or a later pair would overwrite
    // an earlier one. A row fits here only if its pass uses the shared full-screen vertex shader;
    // passes with another vertex shader are written separately below.
    const struct {
        const char* name;
        std::string fragment;
    } passes[] = {
        {"pass_mask_field", vyx::WithPictureGuard(vyx::text::fx_passes_mask_field)},
        {"pass_blur_across", vyx::SoftBlurFragment(false)},
        {"pass_blur_down", vyx::SoftBlurFragment(true, false)},
        {"pass_blur_down_motion", vyx::SoftBlurFragment(true, true)},
        {"pass_blur_down_motion_at_60", vyx::SoftBlurFragment(true, true, vyx::RateRule::Sixtieth)},
        {"pass_blur_down_motion_shorter", vyx::SoftBlurFragment(true, true, vyx::RateRule::Shorter)},
        {"pass_blur_down_motion_longer", vyx::SoftBlurFragment(true, true, vyx::RateRule::Longer)},
        {"pass_wide_reduce", std::string(vyx::text::fx_passes_wide_reduce)},
        {"pass_wide_blur", std::string(vyx::text::fx_passes_wide_blur)},
        {"pass_wide_slope", std::string(vyx::text::fx_passes_wide_slope)},
        {"pass_stab_tiles", vyx::InputStableTilesFragment()},
        {"pass_reveal", vyx::RevealFragment()},
        {"pass_history_capture", vyx::WithPictureGuard(vyx::text::fx_passes_history_capture)},
        {"pass_physics", std::string(vyx::text::fx_physics_physics)},
        {"pass_flow_reduce", vyx::FlowReduceFragment()},
        {"pass_flow_smooth", std::string(vyx::text::fx_physics_flow_smooth)},
        {"pass_flow_downsample", vyx::FlowDownsampleFragment()},
        {"pass_flow_terms", std::string(vyx::text::fx_physics_flow_terms)},
        {"pass_flow_solve", std::string(vyx::text::fx_physics_flow_solve)},
        {"pass_debris_sim", std::string(vyx::text::fx_physics_debris_sim)},
        {"pass_debris_atlas", std::string(vyx::text::fx_physics_debris_atlas)},
        {"pass_debris_resolve", std::string(vyx::text::fx_physics_debris_resolve)},
        {"pass_debris_lay_tiles", std::string(vyx::text::fx_physics_debris_lay_tiles)},
        {"pass_blit", std::string(vyx::text::fx_blit)},
        {"pass_tile_occupancy", vyx::TileOccupancyFragment(false)},
        {"pass_tile_occupancy_from_tiles", vyx::TileOccupancyFragment(true)},
        {"pass_tile_dilate", vyx::TileDilateFragment()},
        {"pass_inertia_across", vyx::InertiaBlurFragment(false)},
        {"pass_inertia_down", vyx::InertiaBlurFragment(true)},
    };
    for (const auto& pass : passes)
        ok = ok && WritePassProgram(folder, pass.name, pass.fragment);
    for (int set = 0; set < 2; ++set) // the two sets a compose pass draws, Solid and Glowing
        for (int filtered = 0; filtered < 2; ++filtered) {
            // The name already starts with the slash, so the folder is joined without one. Set 1
            // with filtering off gives /pass_debris_compose_1_0.
            const std::string name = "/pass_debris_compose_" + std::to_string(set) + "_" + std::to_string(filtered);
            // These programs pair with the tiled vertex shader, so WritePassProgram, which writes
            // the full-screen one, can't be used.
            ok = ok && Write(folder + name + ".vert", std::string(vyx::text::fx_tiled_vertex)) &&
                 Write(folder + name + ".frag",
                       vyx::DebrisComposeSource(static_cast<vyx::DebrisLayerSet>(set), filtered == 1));
        }
    ok = ok && Write(folder + "/pass_debris_copy.vert", std::string(vyx::text::fx_tiled_vertex)) &&
         Write(folder + "/pass_debris_copy.frag", std::string(vyx::text::fx_physics_debris_copy));
    // Mark and shadow are written for shape 0 only. Their vertex sources differ just in the second
    // argument, false here and true for the shadow.
    ok = ok && Write(folder + "/pass_debris_mark.vert", vyx::DebrisSpriteVertexSource(0, false)) &&
         Write(folder + "/pass_debris_mark.frag", std::string(vyx::text::fx_physics_debris_mark));
    ok = ok && Write(folder + "/pass_debris_shadow.vert", vyx::DebrisSpriteVertexSource(0, true)) &&
         Write(folder + "/pass_debris_shadow.frag", vyx::DebrisRenderSource(0, vyx::DebrisPass::Shadow));
    // Four fragment sources share one vertex shader: the one from the default argument, then one
    // for each rate rule named. Each gets its own .vert copy because every program is a complete
    // pair.
    ok = ok && Write(folder + "/pass_input_stable.vert", std::string(vyx::text::fx_tiled_vertex)) &&
         Write(folder + "/pass_input_stable.frag", vyx::InputStableFragment()) &&
         Write(folder + "/pass_input_stable_at_60.vert", std::string(vyx::text::fx_tiled_vertex)) &&
         Write(folder + "/pass_input_stable_at_60.frag", vyx::InputStableFragment(vyx::RateRule::Sixtieth)) &&
         Write(folder + "/pass_input_stable_shorter.vert", std::string(vyx::text::fx_tiled_vertex)) &&
         Write(folder + "/pass_input_stable_shorter.frag", vyx::InputStableFragment(vyx::RateRule::Shorter)) &&
         Write(folder + "/pass_input_stable_longer.vert", std::string(vyx::text::fx_tiled_vertex)) &&
         Write(folder + "/pass_input_stable_longer.frag", vyx::InputStableFragment(vyx::RateRule::Longer));
    // Two programs for each shape: a sprite with its own vertex source and a plain one on the
    // full-screen vertex shader. Shape 0 gives pass_debris_render_0_sprite and
    // pass_debris_render_0_plain. A higher kDebrisShapes adds its files with no change here.
    for (int shape = 0; shape < vyx::kDebrisShapes; ++shape) {
        const std::string name = "pass_debris_render_" + std::to_string(shape);
        ok = ok && Write(folder + "/" + name + "_sprite.vert", vyx::DebrisSpriteVertexSource(shape, false)) &&
             Write(folder + "/" + name + "_sprite.frag", vyx::DebrisRenderSource(shape, vyx::DebrisPass::Sprite));
        ok = ok && WritePassProgram(folder, name + "_plain", vyx::DebrisRenderSource(shape, vyx::DebrisPass::Plain));
    }

    // The default settings turn on both pre and state, whose sources are written after the main
    // one.
    vyx::test::MemoryEffect memory;
    ok = ok && WriteProgram(folder, "memory_main", memory, memory.FragmentShader());
    ok = ok && WriteProgram(folder, "memory_pre", memory, memory.PreSource());
    ok = ok && WriteProgram(folder, "memory_state", memory, memory.StateSource());

    for (const vyx::test::SwitchCombo& combo : vyx::test::AllSwitchCombos()) {
        // Both flags are on for every combination, so the pre and state sources exist for the one
        // picked out below.
        vyx::test::SwitchEffect effect(combo, true, true);
        ok = ok && WriteProgram(folder, "switch_" + combo.Name(), effect, effect.FragmentShader());
        // One combination is enough for the pre and state pairs. The text must equal what
        // SwitchCombo::Name() returns; if no name matches, the two pairs are left out and ok stays
        // true.
        if (combo.Name() == "g1_m0_r1_b0") {
            ok = ok && WriteProgram(folder, "variant_pre", effect, effect.PreSource());
            ok = ok && WriteProgram(folder, "variant_state", effect, effect.StateSource());
        }
    }
    // Names the folder, not the file that failed. Files written before the failure stay in place.
    if (!ok) {
        std::fprintf(stderr, "vyx_dump_shaders: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
