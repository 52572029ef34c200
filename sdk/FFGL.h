/*
 * Plugin and host meet at one entry point: a function code picks the operation, an FFMixed carries
 * a number or a pointer to one of the structures below, and another FFMixed brings the answer
 * back. Codes and field orders are shared with hosts built separately, so changing one breaks them
 * without a compile error. The assertions at the end guard the layout of five structures that hold
 * no pointers.
 */
#pragma once
// The FFGL 2.x binary interface as plugin and host see it: types, function
// codes, structures and constants. Written from the interface facts; plain C
// layouts with natural alignment so both sides of the ABI agree.

#include <cstdint>

using FFUInt32 = std::uint32_t;
using FFUInt64 = std::uint64_t;
using FFResult = FFUInt32;
using FFInstanceID = void*;

// Must stay a plain C union: only then is it passed and returned in one
// integer register on every 64-bit ABI the hosts use.
union FFMixed {
    // On a 64-bit system this covers four of the union's eight bytes, so a number written here
    // must be read back here and not through PointerValue.
    FFUInt32 UIntValue;
    void* PointerValue;
};

// Zero is also FF_FALSE and FF_UNSUPPORTED, so an answer has a meaning only together with the
// function code that was asked.
inline constexpr FFUInt32 FF_SUCCESS = 0;
// Callers have to compare with this value: a plain non-zero test would take FF_TRUE for a failure.
inline constexpr FFUInt32 FF_FAIL = 0xFFFFFFFFu;
inline constexpr FFUInt32 FF_TRUE = 1;
inline constexpr FFUInt32 FF_FALSE = 0;
inline constexpr FFUInt32 FF_SUPPORTED = 1;
inline constexpr FFUInt32 FF_UNSUPPORTED = 0;

// These numbers are part of the binary interface and cannot be renumbered to close gaps, such as
// the one from 24 to 30.
inline constexpr FFUInt32 FF_GET_INFO = 0;
inline constexpr FFUInt32 FF_LEGACY_INITIALISE = 1;
inline constexpr FFUInt32 FF_DEINITIALISE = 2;
inline constexpr FFUInt32 FF_LEGACY_PROCESSFRAME = 3;
inline constexpr FFUInt32 FF_GET_NUM_PARAMETERS = 4;
inline constexpr FFUInt32 FF_GET_PARAMETER_NAME = 5;
inline constexpr FFUInt32 FF_GET_PARAMETER_DEFAULT = 6;
inline constexpr FFUInt32 FF_GET_PARAMETER_DISPLAY = 7;
inline constexpr FFUInt32 FF_SET_PARAMETER = 8;
inline constexpr FFUInt32 FF_GET_PARAMETER = 9;
inline constexpr FFUInt32 FF_GET_PLUGIN_CAPS = 10;
inline constexpr FFUInt32 FF_LEGACY_INSTANTIATE = 11;
inline constexpr FFUInt32 FF_LEGACY_DEINSTANTIATE = 12;
inline constexpr FFUInt32 FF_GET_EXTENDED_INFO = 13;
inline constexpr FFUInt32 FF_LEGACY_PROCESSFRAMECOPY = 14;
inline constexpr FFUInt32 FF_GET_PARAMETER_TYPE = 15;
inline constexpr FFUInt32 FF_GET_INPUT_STATUS = 16;
inline constexpr FFUInt32 FF_PROCESS_OPENGL = 17;
inline constexpr FFUInt32 FF_INSTANTIATE_GL = 18;
inline constexpr FFUInt32 FF_DEINSTANTIATE_GL = 19;
inline constexpr FFUInt32 FF_SET_TIME = 20;
inline constexpr FFUInt32 FF_CONNECT = 21;
inline constexpr FFUInt32 FF_DISCONNECT = 22;
inline constexpr FFUInt32 FF_RESIZE = 23;
inline constexpr FFUInt32 FF_GET_NUM_PARAMETER_ELEMENTS = 31;
inline constexpr FFUInt32 FF_GET_PARAMETER_USAGE = 32;
inline constexpr FFUInt32 FF_GET_PLUGIN_SHORT_NAME = 33;
inline constexpr FFUInt32 FF_INITIALISE_V2 = 34;
inline constexpr FFUInt32 FF_GET_PARAMETER_ELEMENT_NAME = 35;
inline constexpr FFUInt32 FF_GET_PARAMETER_ELEMENT_VALUE = 36;
inline constexpr FFUInt32 FF_SET_PARAMETER_ELEMENT_VALUE = 37;
inline constexpr FFUInt32 FF_SET_BEATINFO = 38;
inline constexpr FFUInt32 FF_SET_HOSTINFO = 39;
inline constexpr FFUInt32 FF_SET_SAMPLERATE = 40;
inline constexpr FFUInt32 FF_GET_RANGE = 41;
inline constexpr FFUInt32 FF_GET_THUMBNAIL = 42;
inline constexpr FFUInt32 FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43;
inline constexpr FFUInt32 FF_GET_FILE_PARAMETER_EXTENSION = 44;
inline constexpr FFUInt32 FF_GET_PRAMETER_VISIBILITY = 45; // the interface's own spelling
inline constexpr FFUInt32 FF_GET_PARAMETER_EVENTS = 46;
inline constexpr FFUInt32 FF_GET_NUM_ELEMENT_SEPARATORS = 47;
inline constexpr FFUInt32 FF_GET_SEPARATOR_ELEMENT_INDEX = 48;
inline constexpr FFUInt32 FF_ENABLE_PLUGIN_CAP = 49;
inline constexpr FFUInt32 FF_GET_PARAM_GROUP = 50;
inline constexpr FFUInt32 FF_GET_PARAM_DISPLAY_NAME = 51;

// Capabilities are asked for one at a time through FF_GET_PLUGIN_CAPS. They are plain numbers, not
// bits: 5 | 10 would give 15, which is neither.
inline constexpr FFUInt32 FF_CAP_SET_TIME = 5;
// The answer to this one and the next is a count of inputs, not a yes or no.
inline constexpr FFUInt32 FF_CAP_MINIMUM_INPUT_FRAMES = 10;
inline constexpr FFUInt32 FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
inline constexpr FFUInt32 FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

inline constexpr FFUInt32 FF_EFFECT = 0;
inline constexpr FFUInt32 FF_SOURCE = 1;
inline constexpr FFUInt32 FF_MIXER = 2;

// The type numbers have gaps (7 to 9, 15 to 99), so they do not suit direct indexing of a table.
inline constexpr FFUInt32 FF_TYPE_BOOLEAN = 0;
inline constexpr FFUInt32 FF_TYPE_EVENT = 1;
inline constexpr FFUInt32 FF_TYPE_RED = 2;
inline constexpr FFUInt32 FF_TYPE_GREEN = 3;
inline constexpr FFUInt32 FF_TYPE_BLUE = 4;
inline constexpr FFUInt32 FF_TYPE_XPOS = 5;
inline constexpr FFUInt32 FF_TYPE_YPOS = 6;
inline constexpr FFUInt32 FF_TYPE_STANDARD = 10;
inline constexpr FFUInt32 FF_TYPE_OPTION = 11;
inline constexpr FFUInt32 FF_TYPE_BUFFER = 12;
inline constexpr FFUInt32 FF_TYPE_INTEGER = 13;
inline constexpr FFUInt32 FF_TYPE_FILE = 14;
// Text values travel as a string pointer in PointerValue, whereas a standard parameter uses the 32
// bits of UIntValue.
inline constexpr FFUInt32 FF_TYPE_TEXT = 100;
inline constexpr FFUInt32 FF_TYPE_HUE = 200;
inline constexpr FFUInt32 FF_TYPE_SATURATION = 201;
inline constexpr FFUInt32 FF_TYPE_BRIGHTNESS = 202;
inline constexpr FFUInt32 FF_TYPE_ALPHA = 203;

inline constexpr FFUInt32 FF_INPUT_NOTINUSE = 0;
inline constexpr FFUInt32 FF_INPUT_INUSE = 1;
inline constexpr FFUInt32 FF_USAGE_STANDARD = 0;
inline constexpr FFUInt32 FF_USAGE_FFT = 1;

struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    // Read it by length, as in the four characters Z9R2: a string function would run on into
    // PluginName.
    char PluginUniqueID[4]; // not terminated
    char PluginName[16];    // not terminated when 16 long
    FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    // Only the pointer crosses the interface, so the string must stay alive after the call that
    // returned it.
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    // A float travels as its bit pattern in UIntValue: 1.0f arrives as 0x3F800000 and must be
    // copied bit by bit, not converted. On 64-bit systems four padding bytes come before the
    // union, making 4 + 4 + 8 = 16.
    FFMixed NewParameterValue;
};

struct SetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

// The 2.1+ layout: two plain floats.
struct SetBeatinfoStruct {
    float bpm;
    // A fraction of the bar, so 0.25 is the start of the second beat in 4/4 time.
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min;
    float max;
};

struct GetRangeStruct {
    FFUInt32 parameterNumber;
    // Request and answer share the record: the host writes the parameter number and the plugin
    // fills in the range.
    RangeStruct range;
};

struct StringBufferStruct {
    char* address;
    FFUInt32 maxToWrite; // not counting a terminator; none is written
};

struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
    FFUInt32 x;
    FFUInt32 y;
    FFUInt32 width;
    FFUInt32 height;
};

struct FFGLTextureStruct {
    FFUInt32 Width;
    FFUInt32 Height;
    // The allocated size can exceed the visible one. A 1280 wide picture in a 2048 wide texture
    // ends at u = 1280 / 2048 = 0.625, and sampling beyond that reads texels outside the picture.
    FFUInt32 HardwareWidth;
    FFUInt32 HardwareHeight;
    FFUInt32 Handle;
};

struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    // An array of pointers, not of structures; numInputTextures limits which entries may be read.
    FFGLTextureStruct** inputTextures;
    // The final picture belongs in this framebuffer, so a plugin that draws passes into its own
    // must bind this one again for the last.
    FFUInt32 HostFBO;
};

struct GetParameterElementNameStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

struct GetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

struct GetSeparatorElementIndexStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 SeparatorIndex;
};

struct ParamEventStruct {
    FFUInt32 ParameterNumber;
    // The 64-bit field needs eight-byte alignment on 64-bit systems, which puts it at offset 8 and
    // makes each array entry 16 bytes.
    FFUInt64 eventFlags;
};

struct GetParamEventsStruct {
    FFUInt32 numEvents;
    ParamEventStruct* events;
};

using FFGLPlugMainFunc = FFMixed (*)(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
using FFGLLogFunc = void (*)(const char* message);
using FFGLSetLogCallbackFunc = void (*)(FFGLLogFunc logFunction);

// 4 + 4 + 4 + 16 + 4 = 32: the two character arrays total 20 bytes, so PluginType stays aligned at
// offset 28 without padding.
static_assert(sizeof(PluginInfoStruct) == 32, "PluginInfoStruct layout");
static_assert(sizeof(FFGLViewportStruct) == 16, "FFGLViewportStruct layout");
static_assert(sizeof(FFGLTextureStruct) == 20, "FFGLTextureStruct layout");
static_assert(sizeof(SetBeatinfoStruct) == 8, "SetBeatinfoStruct layout");
static_assert(sizeof(GetRangeStruct) == 12, "GetRangeStruct layout");
