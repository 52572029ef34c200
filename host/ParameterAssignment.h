#pragma once
// Turning "NAME=VALUE" from the command line into the value a plugin
// expects, checked against what the plugin said about the parameter.

#include "host/PluginDescription.h"

#include <string>
#include <vector>

namespace vyx::host {

struct ParameterAssignment {
    FFUInt32 index = 0;
    bool isText = false;
    float value = 0;   // float-carrying parameters
    std::string text;  // TEXT and FILE parameters
};

// NAME may be the name or the display name. Option parameters take a label
// or an element index, booleans on/off/true/false/1/0, ranged parameters a
// number inside their range. `error` is one line naming the parameter.
bool ResolveAssignment(const std::string& name, const std::string& value,
    const std::vector<ParameterDescription>& parameters, ParameterAssignment& assignment, std::string& error);

// The human-readable parameter list of --list-params.
std::string FormatParameterList(const PluginDescription& plugin, const std::vector<ParameterDescription>& parameters);

} // namespace vyx::host
