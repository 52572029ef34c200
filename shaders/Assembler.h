#pragma once

#include <string>
#include <string_view>

namespace vyx {

// Which fixed main function a variant source gets in place of the generic wrapper.
enum class VariantKind { Pre, State };

// True when the effect body drives the body motion itself: it contains "bodyVel" or "inertia"
// anywhere, comments included (case-sensitive, so the parameter uniform "Inertia" does not count).
bool BodyHandlesInertia(std::string_view body);

// Replaces the first occurrence of exactly "void main()" with `replacement`. Only that spelling
// is found: "void main( )" or "void main(void)" stay as they are.
std::string RenameFirstMain(std::string text, std::string_view replacement);

// Replaces every "i_uv" with "fxUV", without any identifier-boundary test.
std::string RedirectInputUV(std::string text);

// The define block that heads a main source: the five feature switches and the declarations
// of fxUV, fxUV0 and revealField, one per line, ending with a newline. FX_VOLUME_3D 0 compiles
// the volume lighting out, for a variant drawn only while Volume_3D is off.
std::string MainDefineBlock(bool genericInertia, bool make3D, bool motionReveal, bool brand,
                            bool volume3D = true);

// The define block that heads a variant source: "#define FX_PRE 1" or "#define FX_STATE 1",
// "#define FX_VOLUME_3D 1" and the same three declarations.
std::string VariantDefineBlock(VariantKind kind);

// The fragment source of an effect's main pass, before the SDK adds its header and the parameter
// uniforms: define block + safe-math library + the rewritten library, effect body and wrapper.
// The effect's "void main()" becomes "void fxMainVyx()" and every "i_uv" in the body reads
// "fxUV", so the wrapper's displaced coordinate reaches the effect.
std::string AssembleMainSource(std::string_view body, std::string_view library, std::string_view wrapper,
                               std::string_view safeMath, bool make3D, bool motionReveal, bool brand,
                               bool volume3D = true);

// The fragment source of the pre-pass or state pass: the body keeps its own "i_uv" and its main
// is parked as "fxUnusedMainVyx"; `variantMain`, a fixed main, calls fxPre or fxState at the
// undisplaced uv.
std::string AssembleVariantSource(std::string_view body, std::string_view library, std::string_view variantMain,
                                  std::string_view safeMath, VariantKind kind);

}  // namespace vyx
