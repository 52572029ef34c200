// Opening and closing a plugin: the global queries a host makes once per
// library, before and after its instances.

#include "host/HostDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vyx::host {
namespace {

// More elements than any drop-down shows means the plugin answered garbage.
constexpr FFUInt32 kMaxOptionElements = 4096;

// Handed to the plugin as a plain function pointer, so it can use no driver state. A null message
// prints as an empty line.
void HostLog(const char* message)
{
    std::fprintf(stderr, "plugin: %s\n", message != nullptr ? message : "");
}

} // namespace

// Teardown of a live instance needs its GL context current at this point too.
HostDriver::~HostDriver()
{
    Close();
}

// Starts from a closed driver. Each failure after loading closes it again, so false leaves no
// library loaded and no parameters behind.
bool HostDriver::Open(const std::string& path, std::string& error)
{
    Close();
    if (!library_.Load(path, error))
        return false;
    // Set before the first query, so that anything the plugin logs from then on reaches the host.
    if (FFGLSetLogCallbackFunc setLog = library_.SetLogCallback())
        setLog(&HostLog);
    if (!ReadDescription(error)) {
        Close();
        return false;
    }
    if (!Initialise()) {
        // Error texts are built before Close, which resets the description and the name with it.
        error = "plugin '" + description_.name + "' failed to initialise (FFGL code 34)";
        Close();
        return false;
    }
    // Set as soon as the plugin has initialised, because a Close from a later failure must
    // de-initialise it.
    initialised_ = true;

    if (const PluginExtendedInfoStruct* extended = GetExtendedInfo()) {
        description_.versionMajor = extended->PluginMajorVersion;
        description_.versionMinor = extended->PluginMinorVersion;
        description_.description = extended->Description != nullptr ? extended->Description : "";
        description_.about = extended->About != nullptr ? extended->About : "";
    }
    description_.wantsTime = GetPluginCaps(FF_CAP_SET_TIME) == FF_TRUE;
    description_.minimumInputs = GetPluginCaps(FF_CAP_MINIMUM_INPUT_FRAMES);
    description_.maximumInputs = GetPluginCaps(FF_CAP_MAXIMUM_INPUT_FRAMES);

    const std::optional<FFUInt32> count = GetNumParameters();
    if (!count) {
        error = "plugin '" + description_.name + "' does not report its parameter count";
        Close();
        return false;
    }
    for (FFUInt32 i = 0; i < *count; ++i)
        parameters_.push_back(QueryParameter(i));
    return true;
}

bool HostDriver::ReadDescription(std::string& error)
{
    const PluginInfoStruct* info = GetInfo();
    if (info == nullptr) {
        error = "'" + library_.Path() + "' returned no plugin information (FFGL code 0)";
        return false;
    }
    description_ = PluginDescription();
    description_.apiMajor = info->APIMajorVersion;
    description_.apiMinor = info->APIMinorVersion;
    // These are fixed-size arrays, and a text that fills one has no terminator. strnlen stops at
    // the array's end where strlen would run past it.
    description_.uniqueId.assign(info->PluginUniqueID, strnlen(info->PluginUniqueID, sizeof info->PluginUniqueID));
    description_.name.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
    description_.type = info->PluginType;
    if (description_.apiMajor < 2) {
        error = "plugin '" + description_.name + "' is an FFGL " + std::to_string(description_.apiMajor)
            + ".x plugin; this host drives FFGL 2.x";
        return false;
    }
    if (description_.type != FF_EFFECT) {
        error = "plugin '" + description_.name + "' is a " + PluginTypeName(description_.type)
            + ", not an effect; this host drives effects";
        return false;
    }
    return true;
}

// An unanswered query gets a fallback instead of failing the whole plugin. The type is asked for
// early because it decides which default, range and option queries follow.
ParameterDescription HostDriver::QueryParameter(FFUInt32 index)
{
    ParameterDescription p;
    p.index = index;
    p.name = GetParameterName(index).value_or("");
    p.type = GetParameterType(index).value_or(FF_TYPE_STANDARD);
    if (p.IsText())
        p.defaultText = GetParameterDefaultText(index).value_or("");
    else
        p.defaultValue = GetParameterDefault(index).value_or(0.0f);
    if (p.HasRange()) {
        if (const std::optional<RangeStruct> range = GetParameterRange(index)) {
            p.minimum = range->min;
            p.maximum = range->max;
        }
    }
    if (p.type == FF_TYPE_OPTION) {
        // The cap bounds the loop below: a claimed count of 1000000 gives 4096 elements.
        const FFUInt32 count = std::min(GetParameterElementCount(index).value_or(0), kMaxOptionElements);
        for (FFUInt32 e = 0; e < count; ++e) {
            OptionElement element;
            element.label = GetParameterElementName(index, e).value_or("");
            // An element without a value gets its index, so the third one becomes 2.0.
            element.value = GetParameterElementValue(index, e).value_or(static_cast<float>(e));
            p.options.push_back(element);
        }
        // There can be no more separators than elements. One whose position is not answered is
        // left out.
        const FFUInt32 separators = std::min(GetSeparatorCount(index).value_or(0), count);
        for (FFUInt32 k = 0; k < separators; ++k)
            if (const std::optional<FFUInt32> before = GetSeparatorElement(index, k))
                p.separatorsBefore.push_back(*before);
    }
    // Hosts before these codes show every parameter, ungrouped.
    p.group = GetParameterGroup(index).value_or("");
    // Open runs this before an instance exists, so the answer is the plugin's default state.
    p.visibleByDefault = GetParameterVisibility(index).value_or(true);
    return p;
}

void HostDriver::ReadDisplayNames()
{
    for (ParameterDescription& p : parameters_)
        p.displayName = GetParameterDisplayName(p.index).value_or("");
}

const ParameterDescription* HostDriver::FindParameter(const std::string& name) const
{
    // The qualified name is needed: inside the class, plain FindParameter finds this member and
    // hides the free function.
    return vyx::host::FindParameter(parameters_, name);
}

// Undoes Open and Instantiate in reverse: instance, plugin, library. Unloading must come last,
// since the calls before it run code inside the library. The cleared flag keeps a second Close
// from de-initialising again.
void HostDriver::Close()
{
    if (instance_ != nullptr)
        Deinstantiate();
    if (initialised_)
        Deinitialise();
    initialised_ = false;
    parameters_.clear();
    description_ = PluginDescription();
    library_.Unload();
}

} // namespace vyx::host
