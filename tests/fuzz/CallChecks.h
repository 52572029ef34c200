#pragma once
// What the fuzz target knows of each function code: what the host passes
// (so it only ever passes what a real host could: a valid pointer or null
// where a pointer is expected) and what a defined answer looks like.

#include "sdk/FFGL.h"

namespace vyx::fuzz {

// How a code reads its input.
enum class InputKind {
    Unused,         // ignored; any bits
    Index,          // a parameter or input index in UIntValue
    Capability,     // a capability code in UIntValue
    Number,         // any 32-bit number in UIntValue (the sample rate)
    Reserved,       // legacy or unassigned; the host sends null or a number
    SetParameter,   // SetParameterStruct*
    Process,        // ProcessOpenGLStruct*
    Viewport,       // FFGLViewportStruct*
    Time,           // double*
    ElementQuery,   // two numbers: element name / value / separator, file extension
    SetElement,     // SetParameterElementValueStruct*
    Beat,           // SetBeatinfoStruct*
    HostInfo,       // SetHostinfoStruct*
    Range,          // GetRangeStruct*
    Thumbnail,      // GetThumbnailStruct*
    Events,         // GetParamEventsStruct*
    String,         // GetStringStruct*
};

// What a defined answer is.
enum class AnswerKind {
    Status,       // FF_SUCCESS or FF_FAIL
    Number,       // a number or float bits in UIntValue
    Text,         // null, the failure pattern, or a terminated string
    PluginInfo,   // the plugin record
    ExtendedInfo, // the extended record
    Instance,     // a new instance id or the failure pattern
    Fail,         // FF_FAIL and nothing else
};

struct CodeInfo {
    InputKind input;
    AnswerKind answer;
    bool perInstance; // needs a live instance id; any other id must fail
};

CodeInfo Describe(FFUInt32 code);

// Stops unless `result` is a defined answer of `code`. `live` says whether
// the id passed was a live instance. Strings and records the plugin returns
// are read in full, so a dangling or unterminated one shows under ASan.
void CheckAnswer(FFUInt32 code, FFMixed result, bool live);

// The low and high halves of an answer.
FFUInt32 Low(FFMixed value);
FFUInt32 High(FFMixed value);

} // namespace vyx::fuzz
