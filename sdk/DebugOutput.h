#pragma once
// The system debug output: the debugger's message stream on Windows. On
// other systems there is none beyond the standard error stream, which the
// callers write to themselves.

namespace vyx {

void WriteDebugOutput(const char* text);

} // namespace vyx
