/*
 * Passes the text to the debugger through the narrow-character Windows call.
 */
#include "sdk/DebugOutput.h"

#include <windows.h>

namespace vyx {

void WriteDebugOutput(const char* text)
{
    OutputDebugStringA(text);
}

} // namespace vyx
