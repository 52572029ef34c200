#include "host/Terminal.h"

#include <windows.h>

namespace vyx::host {

bool StderrIsTerminal()
{
    // Only a console has a console mode; _isatty would also say yes for the
    // NUL device.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace vyx::host
