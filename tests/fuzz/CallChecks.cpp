/*
 * Checks the value a plugin call returned against what its function code may answer. A table gives
 * each code its kind of input, its kind of answer and whether it acts on an instance; Describe
 * looks a code up and CheckAnswer applies the matching rule. Breaches go to Violation, while
 * strings and records are also read through, so that a bad pointer shows itself as a memory error.
 * Nothing is kept from one call to the next.
 */
#include "tests/fuzz/CallChecks.h"

#include "tests/fuzz/FuzzHost.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace vyx::fuzz {
namespace {

// In the table below, the inner braces hold the input kind, the answer kind and whether the code
// needs a live instance.
struct Row {
    FFUInt32 code;
    CodeInfo info;
};

using I = InputKind;
using A = AnswerKind;

// Every assigned code; anything else is unassigned and must fail.
const Row kCodes[] = {
    {FF_GET_INFO, {I::Unused, A::PluginInfo, false}},
    {FF_LEGACY_INITIALISE, {I::Reserved, A::Fail, false}},
    {FF_DEINITIALISE, {I::Unused, A::Status, false}},
    {FF_LEGACY_PROCESSFRAME, {I::Reserved, A::Fail, false}},
    {FF_GET_NUM_PARAMETERS, {I::Unused, A::Number, false}},
    {FF_GET_PARAMETER_NAME, {I::Index, A::Text, false}},
    {FF_GET_PARAMETER_DEFAULT, {I::Index, A::Number, false}},
    {FF_GET_PARAMETER_DISPLAY, {I::Index, A::Text, true}},
    {FF_SET_PARAMETER, {I::SetParameter, A::Status, true}},
    {FF_GET_PARAMETER, {I::Index, A::Number, true}},
    {FF_GET_PLUGIN_CAPS, {I::Capability, A::Number, false}},
    {FF_LEGACY_INSTANTIATE, {I::Reserved, A::Fail, false}},
    {FF_LEGACY_DEINSTANTIATE, {I::Reserved, A::Fail, false}},
    {FF_GET_EXTENDED_INFO, {I::Unused, A::ExtendedInfo, false}},
    {FF_LEGACY_PROCESSFRAMECOPY, {I::Reserved, A::Fail, false}},
    {FF_GET_PARAMETER_TYPE, {I::Index, A::Number, false}},
    {FF_GET_INPUT_STATUS, {I::Index, A::Number, true}},
    {FF_PROCESS_OPENGL, {I::Process, A::Status, true}},
    {FF_INSTANTIATE_GL, {I::Viewport, A::Instance, false}},
    {FF_DEINSTANTIATE_GL, {I::Unused, A::Status, true}},
    {FF_SET_TIME, {I::Time, A::Status, true}},
    {FF_CONNECT, {I::Unused, A::Status, true}},
    {FF_DISCONNECT, {I::Unused, A::Status, true}},
    {FF_RESIZE, {I::Viewport, A::Status, true}},
    {FF_GET_NUM_PARAMETER_ELEMENTS, {I::Index, A::Number, false}},
    {FF_GET_PARAMETER_USAGE, {I::Index, A::Number, false}},
    {FF_GET_PLUGIN_SHORT_NAME, {I::Unused, A::Text, false}},
    {FF_INITIALISE_V2, {I::Unused, A::Status, false}},
    {FF_GET_PARAMETER_ELEMENT_NAME, {I::ElementQuery, A::Text, false}},
    {FF_GET_PARAMETER_ELEMENT_VALUE, {I::ElementQuery, A::Number, false}},
    {FF_SET_PARAMETER_ELEMENT_VALUE, {I::SetElement, A::Status, true}},
    {FF_SET_BEATINFO, {I::Beat, A::Status, true}},
    {FF_SET_HOSTINFO, {I::HostInfo, A::Status, true}},
    {FF_SET_SAMPLERATE, {I::Number, A::Status, true}},
    {FF_GET_RANGE, {I::Range, A::Status, false}},
    {FF_GET_THUMBNAIL, {I::Thumbnail, A::Status, false}},
    {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, {I::Index, A::Number, false}},
    {FF_GET_FILE_PARAMETER_EXTENSION, {I::ElementQuery, A::Text, false}},
    {FF_GET_PRAMETER_VISIBILITY, {I::Index, A::Number, false}},
    {FF_GET_PARAMETER_EVENTS, {I::Events, A::Status, true}},
    {FF_GET_NUM_ELEMENT_SEPARATORS, {I::Index, A::Number, false}},
    {FF_GET_SEPARATOR_ELEMENT_INDEX, {I::ElementQuery, A::Number, false}},
    {FF_ENABLE_PLUGIN_CAP, {I::Capability, A::Status, true}},
    {FF_GET_PARAM_GROUP, {I::String, A::Status, false}},
    {FF_GET_PARAM_DISPLAY_NAME, {I::String, A::Status, true}},
};

std::string Named(FFUInt32 code, const std::string& what)
{
    return "code " + std::to_string(code) + ": " + what;
}

bool IsFailure(FFMixed value)
{
    // Both halves are compared, because a pointer's low half can equal FF_FAIL by chance; only a
    // zero upper half makes it the plain failure value.
    return Low(value) == FF_FAIL && High(value) == 0;
}

// Reads the whole string: under ASan a dangling or unterminated heap string
// is reported right here.
size_t ReadString(const char* text)
{
    return std::strlen(text);
}

void CheckPluginInfo(const PluginInfoStruct* info)
{
    PluginInfoStruct copy;
    // Copying the record touches all of its bytes, so under ASan one that is freed or too short is
    // caught even in fields not tested below.
    std::memcpy(&copy, info, sizeof copy);
    if (copy.APIMajorVersion != 2 || copy.PluginType != FF_EFFECT)
        Violation(Named(FF_GET_INFO, "the plugin record is not that of an FFGL 2 effect"));
}

void CheckExtendedInfo(const PluginExtendedInfoStruct* info)
{
    PluginExtendedInfoStruct copy;
    std::memcpy(&copy, info, sizeof copy);
    // Both texts are optional: a null pointer is accepted, anything else must be a readable,
    // terminated string.
    if (copy.Description)
        ReadString(copy.Description);
    if (copy.About)
        ReadString(copy.About);
    // Size and pointer are tested separately, so a zero size with a leftover pointer is a breach
    // as well.
    if (copy.FreeFrameExtendedDataSize != 0 || copy.FreeFrameExtendedDataBlock != nullptr)
        Violation(Named(FF_GET_EXTENDED_INFO, "the extended data block is not empty"));
}

} // namespace

FFUInt32 Low(FFMixed value)
{
    // This member shares its storage with the pointer and covers its low 32 bits on a
    // little-endian machine.
    return value.UIntValue;
}

FFUInt32 High(FFMixed value)
{
    // Goes through the pointer member because the 32-bit one cannot show the upper half:
    // 0x0000000500000007 gives 5 here and 7 from Low. The shift needs a 64-bit uintptr_t.
    return static_cast<FFUInt32>(reinterpret_cast<std::uintptr_t>(value.PointerValue) >> 32);
}

CodeInfo Describe(FFUInt32 code)
{
    // The first match wins, so a second row for the same code would have no effect.
    for (const Row& row : kCodes)
        if (row.code == code)
            return row.info;
    // A code without a row is treated like a legacy one. It is not marked per instance, so it must
    // give exactly FF_FAIL whether or not the id was live.
    return {InputKind::Reserved, AnswerKind::Fail, false};
}

// The caller passes in live, whether the call's id named a live instance; codes that are not per
// instance ignore it.
void CheckAnswer(FFUInt32 code, FFMixed result, bool live)
{
    const CodeInfo info = Describe(code);
    // This comes before the answer kinds because a dead id overrides them: a parameter's value may
    // be any 32-bit number for a live instance, but must be exactly FF_FAIL without one.
    if (info.perInstance && !live) {
        if (!IsFailure(result))
            Violation(Named(code, "an id that is no live instance did not give exactly FF_FAIL"));
        return;
    }
    switch (info.answer) {
    case AnswerKind::Status:
        // Either status passes, since the call's input is not known here and so neither is which
        // of the two it deserved.
        if (High(result) != 0 || (Low(result) != FF_SUCCESS && Low(result) != FF_FAIL))
            Violation(Named(code, "the answer is neither FF_SUCCESS nor FF_FAIL"));
        break;
    case AnswerKind::Number:
        // A 32-bit answer in a union the plugin zeroed first: hosts that
        // compare the whole value must not see stray upper bits.
        if (High(result) != 0)
            Violation(Named(code, "a 32-bit answer came with its upper half set"));
        break;
    case AnswerKind::Fail:
        if (!IsFailure(result))
            Violation(Named(code, "an unassigned or legacy code did not give exactly FF_FAIL"));
        break;
    case AnswerKind::Text:
        // Null and a low half of FF_FAIL both count as no text and are accepted unread. Only the
        // low half is compared, so a real pointer that happens to end in that pattern is passed
        // over too.
        if (result.PointerValue != nullptr && Low(result) != FF_FAIL)
            ReadString(static_cast<const char*>(result.PointerValue));
        break;
    case AnswerKind::PluginInfo:
        if (result.PointerValue == nullptr || Low(result) == FF_FAIL)
            Violation(Named(code, "no plugin record"));
        CheckPluginInfo(static_cast<const PluginInfoStruct*>(result.PointerValue));
        break;
    case AnswerKind::ExtendedInfo:
        if (result.PointerValue == nullptr || Low(result) == FF_FAIL)
            Violation(Named(code, "no extended record"));
        CheckExtendedInfo(static_cast<const PluginExtendedInfoStruct*>(result.PointerValue));
        break;
    case AnswerKind::Instance:
        if (result.PointerValue == nullptr)
            Violation(Named(code, "a null instance id, which a host cannot tell from no instance"));
        // A whole FF_FAIL, with its upper half zero, is a refused instantiation and passes. With
        // upper bits set it is a real id, which a host comparing just 32 bits would take for a
        // failure.
        if (Low(result) == FF_FAIL && High(result) != 0)
            Violation(Named(code, "an instance id whose low half is the failure pattern"));
        break;
    }
}

} // namespace vyx::fuzz
