#pragma once
// The FFGL dispatch behind the library's two exports.

#include "sdk/FFGL.h"

class CFFGLPlugin;

namespace vyx {

FFMixed PlugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

// Keeps the host's log function. Nothing in the plugin calls it: errors go
// to the standard error stream and the system debug output instead.
void StoreLogCallback(FFGLLogFunc logFunction);
FFGLLogFunc StoredLogCallback();

// The GL set-up of a freshly constructed instance, exactly as instantiation
// runs it: defaults applied, GL entry points loaded once per process, the
// instance's InitGL, and on failure a second GL release before the caller
// destroys the instance.
FFResult SetUpInstance(CFFGLPlugin& instance, const FFGLViewportStruct& viewport);

} // namespace vyx
