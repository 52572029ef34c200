// The library's only two exported symbols; everything else stays hidden.

#include "sdk/FFGL.h"
#include "sdk/PluginMain.h"

#if defined(_WIN32)
#define VYX_EXPORT extern "C" __declspec(dllexport)
#else
#define VYX_EXPORT extern "C" __attribute__((visibility("default"), used))
#endif

VYX_EXPORT FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID)
{
    return vyx::PlugMain(functionCode, inputValue, instanceID);
}

VYX_EXPORT void SetLogCallback(FFGLLogFunc logFunction)
{
    vyx::StoreLogCallback(logFunction);
}
