/*
 * Asks isatty about descriptor 2; an error such as a closed stderr counts as no.
 */
#include "host/Terminal.h"

#include <unistd.h>

namespace vyx::host {

bool StderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace vyx::host
