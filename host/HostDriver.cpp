// The thin typed calls: one per FFGL function code, each packing its input
// and reading its result exactly as the interface defines, nothing more.

#include "host/HostDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vyx::host {
namespace {

// Zero the whole union first: on 64-bit a 32-bit value fills only half of it.
FFMixed UIntInput(FFUInt32 value)
{
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

// Sends the address of a struct, string or number as the input. The const is cast away only
// because the union field is not const. Several callers pass locals, so the pointee may be gone
// once the call has returned.
FFMixed PointerInput(const void* pointer)
{
    FFMixed m;
    m.PointerValue = const_cast<void*>(pointer);
    return m;
}

// Reinterprets the bits and does not convert the number: 0x3F800000 becomes 1.0. BitsFromFloat is
// the inverse.
float FloatFromBits(FFUInt32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

FFUInt32 BitsFromFloat(float value)
{
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A pointer result fails when null or when its low half is FF_FAIL.
const void* PointerResult(FFMixed result)
{
    const auto address = reinterpret_cast<std::uintptr_t>(result.PointerValue);
    // A plugin that reports failure through the 32-bit field may leave the upper half of a 64-bit
    // pointer unset, so only the low half is compared.
    if (address == 0 || (address & 0xFFFFFFFFu) == FF_FAIL)
        return nullptr;
    return result.PointerValue;
}

// Plugin strings are NUL-terminated; the bound only keeps a missing
// terminator from running on indefinitely.
std::optional<std::string> StringResult(FFMixed result)
{
    const auto* text = static_cast<const char*>(PointerResult(result));
    if (text == nullptr)
        return std::nullopt;
    // Copies the text, so the result does not depend on the plugin's buffer afterwards. Text
    // beyond 4096 bytes is cut off.
    return std::string(text, strnlen(text, 4096));
}

// Only FF_SUCCESS counts; any other answer, not just FF_FAIL, is a failure.
bool Succeeded(FFMixed result)
{
    return result.UIntValue == FF_SUCCESS;
}

std::optional<FFUInt32> UIntResult(FFMixed result)
{
    if (result.UIntValue == FF_FAIL)
        return std::nullopt;
    return result.UIntValue;
}

// FF_FAIL read as a float is a NaN, so a failed float query is never
// mistaken for a value.
std::optional<float> FloatResult(FFMixed result)
{
    if (result.UIntValue == FF_FAIL)
        return std::nullopt;
    return FloatFromBits(result.UIntValue);
}

} // namespace

// The one route into the plugin. A null entry point answers FF_FAIL, which the result helpers turn
// into false, null or an empty optional, so the methods built on them need no check of their own.
// They pass a null instance for questions about the plugin as a whole and instance_ for the rest.
FFMixed HostDriver::Call(FFUInt32 code, FFMixed input, FFInstanceID instance)
{
    FFGLPlugMainFunc plugMain = library_.PlugMain();
    if (plugMain == nullptr)
        return UIntInput(FF_FAIL);
    return plugMain(code, input, instance);
}

// Returns the plugin's own struct, uncopied, so the pointer is good only as long as the plugin
// keeps that memory.
const PluginInfoStruct* HostDriver::GetInfo()
{
    return static_cast<const PluginInfoStruct*>(PointerResult(Call(FF_GET_INFO, UIntInput(0), nullptr)));
}

const PluginExtendedInfoStruct* HostDriver::GetExtendedInfo()
{
    return static_cast<const PluginExtendedInfoStruct*>(PointerResult(Call(FF_GET_EXTENDED_INFO, UIntInput(0), nullptr)));
}

bool HostDriver::Initialise()
{
    return Succeeded(Call(FF_INITIALISE_V2, UIntInput(0), nullptr));
}

bool HostDriver::Deinitialise()
{
    return Succeeded(Call(FF_DEINITIALISE, UIntInput(0), nullptr));
}

std::optional<FFUInt32> HostDriver::GetNumParameters()
{
    return UIntResult(Call(FF_GET_NUM_PARAMETERS, UIntInput(0), nullptr));
}

std::optional<std::string> HostDriver::GetParameterName(FFUInt32 index)
{
    return StringResult(Call(FF_GET_PARAMETER_NAME, UIntInput(index), nullptr));
}

std::optional<float> HostDriver::GetParameterDefault(FFUInt32 index)
{
    return FloatResult(Call(FF_GET_PARAMETER_DEFAULT, UIntInput(index), nullptr));
}

// Sends the same code as GetParameterDefault but reads the answer as an address, so the index must
// be that of a text parameter; for a numeric one the float's bits would be taken for a pointer.
std::optional<std::string> HostDriver::GetParameterDefaultText(FFUInt32 index)
{
    return StringResult(Call(FF_GET_PARAMETER_DEFAULT, UIntInput(index), nullptr));
}

std::optional<FFUInt32> HostDriver::GetParameterType(FFUInt32 index)
{
    return UIntResult(Call(FF_GET_PARAMETER_TYPE, UIntInput(index), nullptr));
}

std::optional<RangeStruct> HostDriver::GetParameterRange(FFUInt32 index)
{
    // The struct goes both ways: the plugin reads the index from it and writes the range back into
    // it.
    GetRangeStruct query{};
    query.parameterNumber = index;
    if (!Succeeded(Call(FF_GET_RANGE, PointerInput(&query), nullptr)))
        return std::nullopt;
    return query.range;
}

std::optional<FFUInt32> HostDriver::GetParameterElementCount(FFUInt32 index)
{
    return UIntResult(Call(FF_GET_NUM_PARAMETER_ELEMENTS, UIntInput(index), instance_));
}

std::optional<std::string> HostDriver::GetParameterElementName(FFUInt32 index, FFUInt32 element)
{
    GetParameterElementNameStruct query{index, element};
    return StringResult(Call(FF_GET_PARAMETER_ELEMENT_NAME, PointerInput(&query), instance_));
}

std::optional<float> HostDriver::GetParameterElementValue(FFUInt32 index, FFUInt32 element)
{
    GetParameterElementValueStruct query{index, element};
    return FloatResult(Call(FF_GET_PARAMETER_ELEMENT_VALUE, PointerInput(&query), instance_));
}

std::optional<std::string> HostDriver::GetParameterString(FFUInt32 code, FFUInt32 index)
{
    // The plugin writes no terminator: the zero-filled buffer supplies it.
    char buffer[256] = {};
    GetStringStruct query{};
    query.parameterNumber = index;
    query.stringBuffer.address = buffer;
    // Holds back the last of the 256 bytes, so at most 255 characters come back and a full buffer
    // still ends in a zero.
    query.stringBuffer.maxToWrite = sizeof buffer - 1;
    if (!Succeeded(Call(code, PointerInput(&query), instance_)))
        return std::nullopt;
    return std::string(buffer);
}

std::optional<std::string> HostDriver::GetParameterDisplayName(FFUInt32 index)
{
    return GetParameterString(FF_GET_PARAM_DISPLAY_NAME, index);
}

std::optional<std::string> HostDriver::GetParameterGroup(FFUInt32 index)
{
    return GetParameterString(FF_GET_PARAM_GROUP, index);
}

// Keeps three outcomes apart: empty for a failed query, false for an answer of 0, true for any
// other answer.
std::optional<bool> HostDriver::GetParameterVisibility(FFUInt32 index)
{
    const std::optional<FFUInt32> answer = UIntResult(Call(FF_GET_PRAMETER_VISIBILITY, UIntInput(index), instance_));
    if (!answer)
        return std::nullopt;
    return *answer != 0;
}

std::optional<FFUInt32> HostDriver::GetSeparatorCount(FFUInt32 index)
{
    return UIntResult(Call(FF_GET_NUM_ELEMENT_SEPARATORS, UIntInput(index), instance_));
}

std::optional<FFUInt32> HostDriver::GetSeparatorElement(FFUInt32 index, FFUInt32 separator)
{
    GetSeparatorElementIndexStruct query{index, separator};
    return UIntResult(Call(FF_GET_SEPARATOR_ELEMENT_INDEX, PointerInput(&query), instance_));
}

// Asks twice. With events still null the first call yields the count, and the second fills storage
// of that size. No events gives an empty vector, which differs from the empty optional of a failed
// call.
std::optional<std::vector<ParamEventStruct>> HostDriver::GetParameterEvents()
{
    GetParamEventsStruct query{};
    if (!Succeeded(Call(FF_GET_PARAMETER_EVENTS, PointerInput(&query), instance_)))
        return std::nullopt;
    std::vector<ParamEventStruct> events(query.numEvents);
    if (events.empty())
        return events;
    query.events = events.data();
    if (!Succeeded(Call(FF_GET_PARAMETER_EVENTS, PointerInput(&query), instance_)))
        return std::nullopt;
    // The second answer may differ from the first: with room for 5, a reply of 3 shrinks the list
    // to 3, and a reply of 8 keeps 5, since no more were allocated.
    events.resize(std::min<std::size_t>(query.numEvents, events.size()));
    return events;
}

std::optional<float> HostDriver::GetParameter(FFUInt32 index)
{
    return FloatResult(Call(FF_GET_PARAMETER, UIntInput(index), instance_));
}

// Shares its code with GetParameter, so here too the index must be that of a text parameter.
std::optional<std::string> HostDriver::GetParameterText(FFUInt32 index)
{
    return StringResult(Call(FF_GET_PARAMETER, UIntInput(index), instance_));
}

bool HostDriver::SetParameter(FFUInt32 index, float value)
{
    SetParameterStruct change{};
    change.ParameterNumber = index;
    // The value travels as raw bits in the integer field: 0.5 is sent as 0x3F000000. Converting it
    // to an integer would lose the fraction.
    change.NewParameterValue = UIntInput(BitsFromFloat(value));
    return Succeeded(Call(FF_SET_PARAMETER, PointerInput(&change), instance_));
}

bool HostDriver::SetParameterText(FFUInt32 index, const std::string& value)
{
    SetParameterStruct change{};
    change.ParameterNumber = index;
    change.NewParameterValue = PointerInput(value.c_str());
    return Succeeded(Call(FF_SET_PARAMETER, PointerInput(&change), instance_));
}

// Hands back the raw answer, so FF_FAIL reaches the caller as a number and has to be told apart
// there.
FFUInt32 HostDriver::GetPluginCaps(FFUInt32 capability)
{
    return Call(FF_GET_PLUGIN_CAPS, UIntInput(capability), nullptr).UIntValue;
}

// On success the id is kept in instance_ for the later per-instance calls; on failure instance_
// keeps its earlier value and null is returned.
FFInstanceID HostDriver::InstantiateGL(const FFGLViewportStruct& viewport)
{
    void* instance = const_cast<void*>(PointerResult(Call(FF_INSTANTIATE_GL, PointerInput(&viewport), nullptr)));
    if (instance != nullptr)
        instance_ = instance;
    return instance;
}

bool HostDriver::DeinstantiateGL()
{
    const bool ok = Succeeded(Call(FF_DEINSTANTIATE_GL, UIntInput(0), instance_));
    // Whatever the answer, the id is not to be used again.
    instance_ = nullptr;
    return ok;
}

bool HostDriver::ProcessOpenGL(const ProcessOpenGLStruct& frame)
{
    return Succeeded(Call(FF_PROCESS_OPENGL, PointerInput(&frame), instance_));
}

bool HostDriver::SetTime(double seconds)
{
    // A double does not fit the 32-bit field, so the address of the argument is sent instead.
    return Succeeded(Call(FF_SET_TIME, PointerInput(&seconds), instance_));
}

bool HostDriver::SetBeatInfo(float bpm, float barPhase)
{
    SetBeatinfoStruct beat{bpm, barPhase};
    return Succeeded(Call(FF_SET_BEATINFO, PointerInput(&beat), instance_));
}

bool HostDriver::Resize(const FFGLViewportStruct& viewport)
{
    return Succeeded(Call(FF_RESIZE, PointerInput(&viewport), instance_));
}

bool HostDriver::Connect()
{
    return Succeeded(Call(FF_CONNECT, UIntInput(0), instance_));
}

bool HostDriver::Disconnect()
{
    return Succeeded(Call(FF_DISCONNECT, UIntInput(0), instance_));
}

} // namespace vyx::host
