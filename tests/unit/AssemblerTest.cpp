/*
 * Compares assembled shader sources, as plain text, with expected text written out by hand, so no
 * GL context is needed. Small made-up pieces pin the exact order of the parts and which calls and
 * names are rewritten in each, while the embedded shaders show that the product's own texts fit
 * the same rules. The main source and the pre and state variants are covered separately, because
 * they treat the body's main and its i_uv differently. The tests share only constants and two
 * helpers, so they can run in any order.
 */
#include "shaders/Assembler.h"

#include "EmbeddedText.h"
#include "shaders/SharedConstants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vyx {
namespace {

// Small stand-ins for the real pieces. Each holds what the assembly must leave alone (its own
// "i_uv", a "void main()") and a risky call that must be rewritten, or, in the safe-math
// library, must not be.
constexpr std::string_view kLibrary = "\n// the library reads i_uv itself\nfloat libF() { return pow(1.0, 2.0); }\n";
// Holds the real entry point, so its main() and its i_uv must survive, while its sqrt becomes
// fxSqrt.
constexpr std::string_view kWrapper = "\nvoid main() { fxMainVyx(); fragColor.x = sqrt(i_uv.x); }\n";
// The pow inside must stay as it is: rewritten to fxPow, the function would call itself, and GLSL
// forbids recursion.
constexpr std::string_view kSafeMath = "\nfloat fxPow( float x, float y ) { return pow( max( x, 1e-30 ), y ); }\n";
// One line with all three things the assembly changes in a body: main(), a risky call and i_uv.
constexpr std::string_view kBody = "\nvoid main() { fragColor = vec4( pow( i_uv.x, 2.0 ) ); }\n";

// Text the assembly adds by itself, after the defines and before the safe-math library. The tests
// expect it but never pass it in.
constexpr std::string_view kDeclarations =
    "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n";

// Splits at line feeds and drops them. A final line feed adds no empty last line, and empty text
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the assembly makes of a body on its own: the main source minus its define block.
std::string AssembledBody(std::string_view body)
{
    const std::string source = AssembleMainSource(body, "", "", "", false, true, false);
    // The first switch is the opposite of BodyHandlesInertia, just as the assembly works it out
    // from the body. The block takes in the declarations as well as the defines, which is why only
    // the body is left after the cut.
    const std::string block = MainDefineBlock(!BodyHandlesInertia(body), false, true, false);
    // Makes sure the source really starts with the block before that many characters are cut off.
    EXPECT_EQ(source.compare(0, block.size(), block), 0);
    return source.substr(block.size());
}

TEST(AssembleMainSource, PutsThePiecesInOrderAndRewritesOnlyLibraryBodyAndWrapper)
{
    // Pins the whole text, blanks and line feeds included. The i_uv in the library's comment and
    // in the wrapper stays, while the one in the body becomes fxUV. FX_GENERIC_INERTIA is 1
    // because kBody names no inertia function, and the next three lines follow the arguments
    // false, true, false.
    const std::string expected = std::string("#define FX_GENERIC_INERTIA 1\n"
                                             "#define FX_MAKE_3D 0\n"
                                             "#define FX_MOTION_REVEAL 1\n"
                                             "#define FX_BRAND 0\n"
                                             "#define FX_VOLUME_3D 1\n")
        + std::string(kDeclarations) + std::string(kSafeMath)
        + "\n// the library reads i_uv itself\nfloat libF() { return fxPow(1.0, 2.0); }\n"
        + "\nvoid fxMainVyx() { fragColor = vec4( fxPow( fxUV.x, 2.0 ) ); }\n"
        + "\nvoid main() { fxMainVyx(); fragColor.x = fxSqrt(i_uv.x); }\n";
    EXPECT_EQ(AssembleMainSource(kBody, kLibrary, kWrapper, kSafeMath, false, true, false), expected);
}

struct BodyCase {
    const char* what;
    std::string_view body;
    std::string_view assembled;
};

// The search is for the exact text "void main()", so any other spacing is left alone, and the
// first match counts even inside a comment. For i_uv every match is replaced, with no regard to
// word borders: in pi_uv2 the match starts at the second letter, which gives pfxUV2.
TEST(AssembleMainSource, RenamesTheFirstExactMainAndRedirectsEveryInputUV)
{
    const BodyCase cases[] = {
        {"blanks inside the parentheses", "void main( ) {}", "void main( ) {}"},
        {"void inside the parentheses", "void main(void) {}", "void main(void) {}"},
        {"two blanks after void", "void  main() {}", "void  main() {}"},
        {"main in a comment before the real one", "// void main() was here\nvoid main() {}",
         "// void fxMainVyx() was here\nvoid main() {}"},
        {"only the first of two", "void main() {}\nvoid main() {}", "void fxMainVyx() {}\nvoid main() {}"},
        {"no main at all", "float f() { return 1.0; }", "float f() { return 1.0; }"},
        {"identifier containing i_uv", "vec2 pi_uv2 = i_uv;", "vec2 pfxUV2 = fxUV;"},
        {"i_uv back to back", "i_uvi_uv", "fxUVfxUV"},
        {"i_uv inside a partial match", "i_i_uvuv", "i_fxUVuv"},
        {"i_uv in a macro and a comment", "#define UV i_uv // i_uv", "#define UV fxUV // fxUV"},
        {"risky call in the body", "float r = sqrt (x);", "float r = fxSqrt (x);"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AssembledBody(c.body), c.assembled);
    }
}

struct InertiaCase {
    const char* what;
    std::string_view body;
    bool handles;
};

// Any "inertia" or "bodyVel" in the text counts, comments and longer names included, but the case
// must match. So the Inertia uniform alone leaves the generic inertia on.
TEST(BodyHandlesInertia, IsAnExactCaseSensitiveSubstringSearch)
{
    const InertiaCase cases[] = {
        {"inertia in a comment", "// no inertia here\nvoid main() {}", true},
        {"the Inertia uniform", "float k = Inertia;", false},
        {"upper case", "// INERTIA", false},
        {"inside a longer name", "vec2 d = inertiaP( uv );", true},
        {"bodyVel", "vec2 v = bodyVel( uv );", true},
        {"bodyVelP", "vec2 v = bodyVelP( uv );", true},
        {"lower-case bodyvel", "vec2 bodyvel;", false},
        {"empty body", "", false},
    };
    for (const InertiaCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BodyHandlesInertia(c.body), c.handles);
        // Checks the same answer where it takes effect: a body that handles inertia must switch
        // the generic one off in the first define.
        const std::vector<std::string> lines = Lines(AssembleMainSource(c.body, "", "", "", false, true, false));
        // An ASSERT, because lines[0] below must exist.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.handles ? "#define FX_GENERIC_INERTIA 0" : "#define FX_GENERIC_INERTIA 1");
    }
}

struct SwitchCase {
    bool make3D;
    bool motionReveal;
    bool brand;
    const char* make3DLine;
    const char* revealLine;
    const char* brandLine;
};

// Three rows turn on a single switch each, so two switches swapped in the assembly would show up.
// The others are all off and all on.
TEST(AssembleMainSource, WritesEachSwitchFromItsOwnSetting)
{
    const SwitchCase cases[] = {
        {false, true, false, "#define FX_MAKE_3D 0", "#define FX_MOTION_REVEAL 1", "#define FX_BRAND 0"},
        {false, false, false, "#define FX_MAKE_3D 0", "#define FX_MOTION_REVEAL 0", "#define FX_BRAND 0"},
        {true, false, false, "#define FX_MAKE_3D 1", "#define FX_MOTION_REVEAL 0", "#define FX_BRAND 0"},
        {false, false, true, "#define FX_MAKE_3D 0", "#define FX_MOTION_REVEAL 0", "#define FX_BRAND 1"},
        {true, true, true, "#define FX_MAKE_3D 1", "#define FX_MOTION_REVEAL 1", "#define FX_BRAND 1"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::string(c.make3DLine) + ", " + c.revealLine + ", " + c.brandLine);
        const std::vector<std::string> lines =
            Lines(AssembleMainSource(kBody, kLibrary, kWrapper, kSafeMath, c.make3D, c.motionReveal, c.brand));
        ASSERT_GE(lines.size(), 7u);
        // Stays 1 in every row: this line depends on the body alone, not on the three settings.
        EXPECT_EQ(lines[0], "#define FX_GENERIC_INERTIA 1");
        EXPECT_EQ(lines[1], c.make3DLine);
        EXPECT_EQ(lines[2], c.revealLine);
        EXPECT_EQ(lines[3], c.brandLine);
    }
}

TEST(AssembleMainSource, OrvaneBody)
{
    const std::string_view body = vyx::text::effects_orvane_orvane;
    // With the real pieces, the safe-math library follows the define block directly.
    const std::string_view safeMath = text::shaders_safe_math;
    // Uses the real library, wrapper and safe-math text, to check that nothing slips in between
    // the define block and the safe-math library.
    const std::string real = AssembleMainSource(body, text::shaders_common, text::shaders_generic_main, safeMath,
                                                false, true, false);
    // The first argument is true, so the look must not contain "inertia" or "bodyVel" anywhere,
    // not even in a comment.
    const std::string block = MainDefineBlock(true, false, true, false);
    EXPECT_EQ(real.substr(0, block.size() + safeMath.size()), block + std::string(safeMath));
    // Assembled again without library and wrapper, so the searches below see only the block and
    // the look. The wrapper has a main() of its own, which would spoil the check that none is
    // left.
    const std::string source = AssembleMainSource(body, "", "", "", false, true, false);
    const std::vector<std::string> lines = Lines(source);
    // The min keeps the range valid when the source has fewer than eight lines; the comparison
    // then fails in the normal way.
    const std::vector<std::string> head(lines.begin(), lines.begin() + std::min<size_t>(8, lines.size()));
    const std::vector<std::string> expected = {
        "#define FX_GENERIC_INERTIA 1",
        "#define FX_MAKE_3D 0",
        "#define FX_MOTION_REVEAL 1",
        "#define FX_BRAND 0",
        "#define FX_VOLUME_3D 1",
        "vec2 fxUV;",
        "vec2 fxUV0;",
        "uniform sampler2D revealField;",
    };
    EXPECT_EQ(head, expected);
    // The look cuts its glow at the floor the tile culling reads, by name.
    EXPECT_NE(source.find("step( kFaintWideBlur, F.b )"), std::string::npos);
    // The look must follow the wrapper's displaced coordinate and be called through fxMainVyx.
    EXPECT_EQ(source.find("i_uv"), std::string::npos);
    // The renaming needs the exact text "void main()" in the look, and only its first match is
    // renamed, so a second one would be caught here.
    EXPECT_EQ(source.find("void main()"), std::string::npos);
    EXPECT_NE(source.find("void fxMainVyx()"), std::string::npos);
}

// The common library declares the faint floor with the very value the tile culling reads, once,
// and every assembled source carries it from there.
TEST(AssembleMainSource, TheLibraryDeclaresTheSharedConstantsWithTheirExactValues)
{
    const std::string_view library = text::shaders_common;
    constexpr std::string_view declaration = "const float kFaintWideBlur = ";
    const size_t at = library.find(declaration);
    ASSERT_NE(at, std::string_view::npos);
    EXPECT_EQ(library.find(declaration, at + 1), std::string_view::npos) << "declared once";
    // Copied into a string because strtof needs a terminating zero, which a string_view doesn't
    // promise. It stops at the first character that can't belong to the number, so 32 characters
    // may run past the semicolon.
    const std::string value(library.substr(at + declaration.size(), 32));
    EXPECT_EQ(std::strtof(value.c_str(), nullptr), vyx::kFaintWideBlur);
    // The real library goes through all three kinds of assembly, and the declaration must come out
    // unchanged in each.
    for (const std::string& source : {AssembleMainSource(kBody, library, "", "", false, true, false),
                                      AssembleVariantSource(kBody, library, "", "", VariantKind::Pre),
                                      AssembleVariantSource(kBody, library, "", "", VariantKind::State)})
        EXPECT_NE(source.find(std::string(declaration)), std::string::npos);
}

struct VariantCase {
    VariantKind kind;
    std::string_view mainText; // the embedded variant main
    const char* defineLine;
    const char* mainLine;
};

// Unlike in the main source, the body keeps i_uv, and its main becomes fxUnusedMainVyx, since the
// variant's own main calls fxPre or fxState instead. Risky calls are still rewritten.
TEST(AssembleVariantSource, KeepsTheBodyInputUVAndCallsTheVariantFunction)
{
    // The main texts are the embedded ones and are spelled out here in full, so a change to either
    // shader file needs the same change here. Pre results may be negative, down to -65000, while
    // state results are cut off at 0.
    const VariantCase cases[] = {
        {VariantKind::Pre, text::shaders_pre_main, "#define FX_PRE 1\n",
         "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }\n"},
        {VariantKind::State, text::shaders_state_main, "#define FX_STATE 1\n",
         "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }\n"},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.defineLine);
        // A variant starts with its own define and FX_VOLUME_3D only; the inertia, 3D, reveal and
        // brand switches don't appear.
        const std::string expected = std::string(c.defineLine) + "#define FX_VOLUME_3D 1\n" + std::string(kDeclarations)
            + std::string(kSafeMath)
            + "\n// the library reads i_uv itself\nfloat libF() { return fxPow(1.0, 2.0); }\n"
            + "\nvoid fxUnusedMainVyx() { fragColor = vec4( fxPow( i_uv.x, 2.0 ) ); }\n" + c.mainLine;
        EXPECT_EQ(AssembleVariantSource(kBody, kLibrary, c.mainText, kSafeMath, c.kind), expected);
    }
}

}  // namespace
}  // namespace vyx
