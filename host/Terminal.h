#pragma once
// What the command line knows about where its output goes.

namespace vyx::host {

// True when stderr is an interactive terminal (not a file, pipe or log).
bool StderrIsTerminal();

} // namespace vyx::host
