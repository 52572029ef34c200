#include "shaders/SafeMath.h"

#include <array>
#include <cctype>
#include <utility>

namespace vyx {
namespace {

bool ContinuesIdentifier(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_';
}

// True when the first character after `from` that is not a space or tab is '('.
bool ParenthesisFollows(const std::string& text, size_t from)
{
    size_t i = from;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    return i < text.size() && text[i] == '(';
}

}  // namespace

void RenameCalls(std::string& text, std::string_view name, std::string_view replacement)
{
    // An empty name would match everywhere and never advance.
    if (name.empty()) {
        return;
    }
    size_t pos = 0;
    while ((pos = text.find(name, pos)) != std::string::npos) {
        const bool candidate = pos == 0 || !ContinuesIdentifier(text[pos - 1]);
        if (candidate && ParenthesisFollows(text, pos + name.size())) {
            text.replace(pos, name.size(), replacement);
            // Continue after the replacement so a replacement containing the name is not
            // matched again.
            pos += replacement.size();
        } else {
            pos += 1;
        }
    }
}

std::string RewriteSafeMath(std::string text)
{
    // Each rule runs over the whole text before the next one.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kRules{{
        {"smoothstep", "fxSmoothstep"},
        {"normalize", "fxNormalize"},
        {"sqrt", "fxSqrt"},
        {"pow", "fxPow"},
        {"atan", "fxAtan"},
        {"log2", "fxLog2"},
        {"log", "fxLog"},
    }};
    for (const auto& [name, replacement] : kRules) {
        RenameCalls(text, name, replacement);
    }
    return text;
}

}  // namespace vyx
