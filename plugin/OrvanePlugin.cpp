// What the host sees of the library: "Vyx Orvane", identifier "Z9R2", an
// FFGL 2.1 effect at the project's version with exactly one input.

#include "effects/orvane/Qiro_Orvane.h"
#include "sdk/PluginInfo.h"

#include "VyxVersion.h"

#include <new>

namespace {

FFResult CreateOrvane(CFFGLPlugin** instance)
{
    // No exception may leave the host's call, so allocation failure is a
    // result like any other.
    *instance = new (std::nothrow) Qiro_Orvane();
    return *instance ? FF_SUCCESS : FF_FAIL;
}

const CFFGLPluginInfo orvaneInfo(CreateOrvane, "Z9R2", "Vyx Orvane", 2, 1, vyx::kVersionMajor,
                                 vyx::kVersionMinor, FF_EFFECT, "", "", 1, 1);

} // namespace
