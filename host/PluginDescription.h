#pragma once
// What a host learns about a plugin from its global queries: the plugin
// record and every parameter with its type, range, default and options.

#include "sdk/FFGL.h"

#include <string>
#include <vector>

namespace vyx::host {

struct PluginDescription {
    FFUInt32 apiMajor = 0;
    FFUInt32 apiMinor = 0;
    std::string uniqueId; // up to 4 characters
    std::string name;     // up to 16 characters
    FFUInt32 type = FF_EFFECT;
    FFUInt32 versionMajor = 0;
    FFUInt32 versionMinor = 0;
    std::string description;
    std::string about;
    bool wantsTime = false;   // capability: set time
    FFUInt32 minimumInputs = 0;
    FFUInt32 maximumInputs = 0;
};

struct OptionElement {
    std::string label;
    float value = 0;
};

struct ParameterDescription {
    FFUInt32 index = 0;
    std::string name;
    std::string displayName; // empty when the plugin gives none: the name is shown
    FFUInt32 type = FF_TYPE_STANDARD;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    std::string defaultText; // TEXT and FILE parameters carry strings
    std::vector<OptionElement> options;
    std::vector<FFUInt32> separatorsBefore; // option elements a separator line is drawn before
    std::string group;            // empty: ungrouped
    bool visibleByDefault = true; // what the plugin answers without an instance

    bool IsText() const { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }
    bool HasRange() const;
    const std::string& ShownName() const { return displayName.empty() ? name : displayName; }
};

// The parameter whose name or display name is `name` (exact match first,
// then ignoring letter case), or nullptr.
const ParameterDescription* FindParameter(const std::vector<ParameterDescription>& parameters, const std::string& name);

// "standard", "option", "boolean", ... or "type 42" for an unknown code.
std::string ParameterTypeName(FFUInt32 type);
// "effect", "source", "mixer", or "type 7".
std::string PluginTypeName(FFUInt32 type);

} // namespace vyx::host
