/*
 * Checks the rewriting of GLSL source so that calls to risky math functions go to fx-prefixed
 * guarded forms, and the embedded shader text that defines those forms. The table tests feed text
 * through RewriteSafeMath, which applies every rename rule, and RenameCalls, which applies one
 * name and replacement in place. The library test cuts the embedded text into lines, reduces each
 * to a signature with SignatureOf and compares the whole list, order included.
 */
#include "shaders/SafeMath.h"

#include "EmbeddedText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vyx {
namespace {

struct RewriteCase {
    const char* what;
    std::string_view in;
    std::string_view out;
};

// A name is renamed only as a whole identifier followed by "(", with at most blanks or tabs
// between; a line break there stops it. A dot in front also blocks it, so a.pow(x) stays. Comments
// and definitions get no special treatment: "float log(" becomes "float fxLog(" like a call.
TEST(RewriteSafeMath, RenamesCallsAndOnlyCalls)
{
    const RewriteCase cases[] = {
        {"blank before the parenthesis", "y = pow (x, 2.0);", "y = fxPow (x, 2.0);"},
        {"tabs before the parenthesis", "y = pow\t\t(x, 2.0);", "y = fxPow\t\t(x, 2.0);"},
        {"newline before the parenthesis", "y = pow\n(x, 2.0);", "y = pow\n(x, 2.0);"},
        {"carriage return before the parenthesis", "y = pow\r\n(x);", "y = pow\r\n(x);"},
        {"log2 stays whole under the log rule", "log2(x) + log(y)", "fxLog2(x) + fxLog(y)"},
        {"inversesqrt", "inversesqrt(x) + sqrt(y)", "inversesqrt(x) + fxSqrt(y)"},
        {"name at the start of the text", "sqrt(x)", "fxSqrt(x)"},
        {"name at the end of the text", "y = sqrt", "y = sqrt"},
        {"name and blanks at the end of the text", "y = sqrt  ", "y = sqrt  "},
        {"prefixed names", "my_pow(x) a.pow(x) xpow(x) p2pow(x) fxPow(x) fxSmoothstep(a, b, x)",
         "my_pow(x) a.pow(x) xpow(x) p2pow(x) fxPow(x) fxSmoothstep(a, b, x)"},
        {"suffixed names", "powf(x) pow_(x) pow2(x) log10(x) atan2(y, x) normalized(v) sqrtv(x)",
         "powf(x) pow_(x) pow2(x) log10(x) atan2(y, x) normalized(v) sqrtv(x)"},
        {"a definition named log", "float log( float x ) { return log2( x ); }",
         "float fxLog( float x ) { return fxLog2( x ); }"},
        {"call in a comment", "// pow(x) is undefined for x < 0", "// fxPow(x) is undefined for x < 0"},
        {"nested calls", "pow(pow(a, b), sqrt(c))", "fxPow(fxPow(a, b), fxSqrt(c))"},
        {"operators before the name", "-pow(x)*(sqrt(y))/log(z)", "-fxPow(x)*(fxSqrt(y))/fxLog(z)"},
        {"every rule", "smoothstep(a,b,c)+normalize(v)+sqrt(x)+pow(x,y)+atan(y,x)+log2(x)+log(x)",
         "fxSmoothstep(a,b,c)+fxNormalize(v)+fxSqrt(x)+fxPow(x,y)+fxAtan(y,x)+fxLog2(x)+fxLog(x)"},
        {"empty text", "", ""},
    };
    for (const RewriteCase& c : cases) {
        // Names the row in a failure, since the expectation below has the same line for all rows.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RewriteSafeMath(std::string(c.in)), c.out);
    }
}

TEST(RewriteSafeMath, IsStableWhenRunTwice)
{
    // The replacements capitalise the old name, so "fxPow" no longer contains "pow" and a second
    // pass finds nothing to rename.
    const std::string once = RewriteSafeMath(
        "vec3 n = normalize(v); float s = smoothstep(0.0, 1.0, pow(x, 2.0)) + log(sqrt(y)) + atan(y, x);");
    EXPECT_EQ(RewriteSafeMath(once), once);
}

struct RenameCase {
    const char* what;
    std::string_view in;
    std::string_view name;
    std::string_view replacement;
    std::string_view out;
};

// The search must also move on past a match that is no call: in "powpow(x) pow(y)" the first "pow"
// has no parenthesis and the second has a letter in front, yet the last is still renamed. An empty
// name would match at every position, so it must change nothing.
TEST(RenameCalls, ContinuesAfterEachReplacement)
{
    const RenameCase cases[] = {
        // Searching again at the replaced position would rename "pow" inside "safe pow" forever.
        {"replacement that contains the name as a call", "pow(a) + pow(b)", "pow", "safe pow",
         "safe pow(a) + safe pow(b)"},
        {"shorter replacement", "pow(pow(x))", "pow", "p", "p(p(x))"},
        {"a non-call occurrence before a call", "powpow(x) pow(y)", "pow", "P", "powpow(x) P(y)"},
        {"empty name leaves the text alone", "pow(x)", "", "fx", "pow(x)"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // RenameCalls edits its argument, so each row works on its own copy.
        std::string text(c.in);
        RenameCalls(text, c.name, c.replacement);
        EXPECT_EQ(text, c.out);
    }
}

// Signature "type name(type,type)" of one definition line, without parameter names.
std::string SignatureOf(std::string_view line)
{
    // The first ")" closes the parameter list as long as no parameter holds parentheses; those in
    // the body come later.
    const size_t open = line.find('(');
    const size_t close = line.find(')');
    // The returned text equals no expected signature, so a bad line fails the final comparison and
    // shows itself there. Ruling out close < open also keeps the length computed below from
    // wrapping around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return "malformed: " + std::string(line);
    }
    std::string signature(line.substr(0, open));
    while (!signature.empty() && signature.back() == ' ') {
        signature.pop_back();
    }
    signature += '(';
    std::string_view params = line.substr(open + 1, close - open - 1);
    bool first = true;
    // Takes one parameter per turn: "float a, vec2 b" gives "float", then " vec2 b" loses its
    // leading blank and gives "vec2", for "(float,vec2)" in all. An empty list skips the loop and
    // leaves "()".
    while (!params.empty()) {
        const size_t comma = params.find(',');
        std::string_view param = params.substr(0, comma);
        const size_t start = param.find_first_not_of(' ');
        if (start != std::string_view::npos) {
            param = param.substr(start);
            signature += first ? "" : ",";
            // The first word is taken as the type, so a qualifier in front of it would end up in
            // the signature instead. A parameter without a blank is taken whole.
            signature += param.substr(0, param.find(' '));
            first = false;
        }
        params = comma == std::string_view::npos ? std::string_view() : params.substr(comma + 1);
    }
    return signature + ')';
}

TEST(SafeMathLibrary, HoldsEveryGuardedFormOnePerLineInOrder)
{
    // The vector smoothstep forms call the scalar one, so it must come first; GLSL has no
    // forward use without a prototype.
    const std::vector<std::string> expected = {
        "float fxPow(float,float)",
        "vec2 fxPow(vec2,vec2)",
        "vec3 fxPow(vec3,vec3)",
        "vec4 fxPow(vec4,vec4)",
        "float fxSqrt(float)",
        "vec2 fxSqrt(vec2)",
        "vec3 fxSqrt(vec3)",
        "vec4 fxSqrt(vec4)",
        "float fxLog(float)",
        "vec3 fxLog(vec3)",
        "float fxLog2(float)",
        "vec3 fxLog2(vec3)",
        "float fxAtan(float,float)",
        "float fxAtan(float)",
        "vec2 fxNormalize(vec2)",
        "vec3 fxNormalize(vec3)",
        "vec4 fxNormalize(vec4)",
        "float fxSmoothstep(float,float,float)",
        "vec2 fxSmoothstep(float,float,vec2)",
        "vec3 fxSmoothstep(float,float,vec3)",
        "vec4 fxSmoothstep(float,float,vec4)",
        "vec2 fxSmoothstep(vec2,vec2,vec2)",
        "vec3 fxSmoothstep(vec3,vec3,vec3)",
        "vec4 fxSmoothstep(vec4,vec4,vec4)",
    };
    std::string_view text = vyx::text::shaders_safe_math;
    ASSERT_FALSE(text.empty());
    // The text opens with a line break, which is dropped here; otherwise the first line cut below
    // would be empty and end the test.
    ASSERT_EQ(text.front(), '\n');
    text.remove_prefix(1);

    std::vector<std::string> found;
    while (!text.empty()) {
        // Without a further line break, end is npos: substr then takes the rest and the view
        // becomes empty. A final line break adds no empty line.
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        SCOPED_TRACE(std::string(line));
        // Has to stop the test rather than just record a failure, because back() on an empty view
        // is undefined.
        ASSERT_FALSE(line.empty());
        // A whole definition on its line: the body opens and closes there.
        EXPECT_NE(line.find('{'), std::string_view::npos);
        EXPECT_EQ(line.back(), '}');
        found.push_back(SignatureOf(line));
    }
    // Comparing whole vectors catches a missing, extra or moved definition alike.
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace vyx
