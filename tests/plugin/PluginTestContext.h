#pragma once
// One headless context for the black-box test executable, as a host has
// one for all its plugins.

#include "host/GLContext.h"

namespace vyx::test {

vyx::host::GLContext& HostContext();

} // namespace vyx::test
