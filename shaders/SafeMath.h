#pragma once

#include <string>
#include <string_view>

namespace vyx {

// Renames every call of the function `name` in `text` to `replacement`, in place. An occurrence
// counts as a call when it does not continue an identifier or a member access (the character
// before it is not a letter, digit, '.' or '_') and the next character after any spaces or tabs
// is '('. A newline between name and parenthesis ends the match. Calls in comments are renamed
// too, and so is a definition of a function called `name`.
void RenameCalls(std::string& text, std::string_view name, std::string_view replacement);

// Redirects the calls of built-ins that GLSL leaves undefined for some arguments (smoothstep,
// normalize, sqrt, pow, atan, log2, log) to their guarded fx* forms in the safe-math library.
std::string RewriteSafeMath(std::string text);

}  // namespace vyx
