#pragma once
// The FFMixed arguments a test hands plugMain when it calls a code directly,
// past the host driver's own queries.

#include "sdk/FFGL.h"

namespace vyx::test {

// Zero the whole union first: on 64-bit a 32-bit value fills only half of it.
inline FFMixed Mixed(FFUInt32 value)
{
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed MixedPointer(void* pointer)
{
    FFMixed mixed;
    mixed.PointerValue = pointer;
    return mixed;
}

} // namespace vyx::test
