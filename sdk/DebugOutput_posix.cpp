#include "sdk/DebugOutput.h"

namespace vyx {

void WriteDebugOutput(const char*)
{
}

} // namespace vyx
