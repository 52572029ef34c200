#include "shaders/Assembler.h"

#include "shaders/SafeMath.h"

namespace vyx {
namespace {

constexpr std::string_view kEffectMain = "void main()";

// Declarations every assembled source needs ahead of the library: the coordinates the wrapper
// writes and the effect reads, and the reveal mask the wrapper samples. Nothing else goes
// between the define block and the safe-math library; the values the frame's C++ shares with
// the text live in the common library under their own names.
constexpr std::string_view kSharedDeclarations = "vec2 fxUV;\n"
                                                 "vec2 fxUV0;\n"
                                                 "uniform sampler2D revealField;\n";

std::string DefineLine(std::string_view name, bool on)
{
    // A switch that is off is still defined, as 0, so shader text has to test its value with #if;
    // #ifdef would hold in both cases.
    std::string line = "#define ";
    line += name;
    line += on ? " 1\n" : " 0\n";
    return line;
}

std::string Concatenate(std::string_view a, std::string_view b, std::string_view c)
{
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out += a;
    out += b;
    out += c;
    return out;
}

}  // namespace

bool BodyHandlesInertia(std::string_view body)
{
    return body.find("bodyVel") != std::string_view::npos || body.find("inertia") != std::string_view::npos;
}

std::string RenameFirstMain(std::string text, std::string_view replacement)
{
    // The search does not skip comments, so a "void main()" in a comment ahead of the real one is
    // the one replaced. Text without a match comes back unchanged.
    const size_t pos = text.find(kEffectMain);
    if (pos != std::string::npos) {
        text.replace(pos, kEffectMain.size(), replacement);
    }
    return text;
}

std::string RedirectInputUV(std::string text)
{
    constexpr std::string_view from = "i_uv";
    constexpr std::string_view to = "fxUV";
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        // Longer identifiers are changed too: "my_i_uv2" becomes "my_fxUV2".
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

std::string MainDefineBlock(bool genericInertia, bool make3D, bool motionReveal, bool brand, bool volume3D)
{
    std::string block = DefineLine("FX_GENERIC_INERTIA", genericInertia);
    block += DefineLine("FX_MAKE_3D", make3D);
    block += DefineLine("FX_MOTION_REVEAL", motionReveal);
    block += DefineLine("FX_BRAND", brand);
    block += DefineLine("FX_VOLUME_3D", volume3D);
    block += kSharedDeclarations;
    return block;
}

std::string VariantDefineBlock(VariantKind kind)
{
    std::string block = kind == VariantKind::Pre ? "#define FX_PRE 1\n" : "#define FX_STATE 1\n";
    block += DefineLine("FX_VOLUME_3D", true);
    block += kSharedDeclarations;
    return block;
}

std::string AssembleMainSource(std::string_view body, std::string_view library, std::string_view wrapper,
                               std::string_view safeMath, bool make3D, bool motionReveal, bool brand,
                               bool volume3D)
{
    // Both edits are made on the body alone, before joining, so the wrapper's main and any "i_uv"
    // in the library or wrapper stay as written.
    const std::string effect = RedirectInputUV(RenameFirstMain(std::string(body), "void fxMainVyx()"));
    // The safe-math library stays outside the rewrite so its own calls of the plain built-ins
    // stay plain.
    std::string source = MainDefineBlock(!BodyHandlesInertia(body), make3D, motionReveal, brand, volume3D);
    source += safeMath;
    // GLSL needs a function declared before its use, so this order lets the effect call the
    // library and the wrapper call the effect.
    source += RewriteSafeMath(Concatenate(library, effect, wrapper));
    return source;
}

std::string AssembleVariantSource(std::string_view body, std::string_view library, std::string_view variantMain,
                                  std::string_view safeMath, VariantKind kind)
{
    const std::string effect = RenameFirstMain(std::string(body), "void fxUnusedMainVyx()");
    std::string source = VariantDefineBlock(kind);
    source += safeMath;
    source += RewriteSafeMath(Concatenate(library, effect, variantMain));
    return source;
}

}  // namespace vyx
