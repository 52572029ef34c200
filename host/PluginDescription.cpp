/*
 * Looks parameters up by name and puts type codes into words. FindParameter scans the whole list
 * for an exact name before it tries again through SameIgnoringCase. The other functions are plain
 * switches whose default covers the codes they do not list.
 */
#include "host/PluginDescription.h"

#include <algorithm>
#include <cctype>

namespace vyx::host {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // Sizes are compared first because std::equal reads b for as long as a lasts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

const ParameterDescription* FindParameter(const std::vector<ParameterDescription>& parameters, const std::string& name)
{
    // A parameter without a display name stores an empty one, which an empty name would match.
    if (name.empty())
        return nullptr;
    // With "mix" listed before "Mix", "Mix" still finds the second. The pointer leads into the
    // caller's vector and is good only until that vector changes.
    for (const ParameterDescription& p : parameters)
        if (p.name == name || p.displayName == name)
            return &p;
    for (const ParameterDescription& p : parameters)
        if (SameIgnoringCase(p.name, name) || SameIgnoringCase(p.displayName, name))
            return &p;
    return nullptr;
}

bool ParameterDescription::HasRange() const
{
    switch (type) {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case FF_TYPE_OPTION:
    case FF_TYPE_BUFFER:
    case FF_TYPE_TEXT:
    case FF_TYPE_FILE: return false;
    // Unknown codes count as ranged too, so their values are checked against minimum and maximum.
    default: return true;
    }
}

std::string ParameterTypeName(FFUInt32 type)
{
    switch (type) {
    case FF_TYPE_BOOLEAN: return "boolean";
    case FF_TYPE_EVENT: return "event";
    case FF_TYPE_RED: return "red";
    case FF_TYPE_GREEN: return "green";
    case FF_TYPE_BLUE: return "blue";
    case FF_TYPE_XPOS: return "x position";
    case FF_TYPE_YPOS: return "y position";
    case FF_TYPE_STANDARD: return "standard";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_BUFFER: return "buffer";
    case FF_TYPE_INTEGER: return "integer";
    case FF_TYPE_FILE: return "file";
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_HUE: return "hue";
    case FF_TYPE_SATURATION: return "saturation";
    case FF_TYPE_BRIGHTNESS: return "brightness";
    case FF_TYPE_ALPHA: return "alpha";
    default: return "type " + std::to_string(type);
    }
}

std::string PluginTypeName(FFUInt32 type)
{
    switch (type) {
    case FF_EFFECT: return "effect";
    case FF_SOURCE: return "source";
    case FF_MIXER: return "mixer";
    default: return "type " + std::to_string(type);
    }
}

} // namespace vyx::host
