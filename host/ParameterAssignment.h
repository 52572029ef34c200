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
    float value = 0;   // float-carrying parameters; where a ramp starts
    std::string text;  // TEXT and FILE parameters
    bool isRamp = false;
    float rampEnd = 0; // "A..B": the value reached on the last frame
    bool whole = false; // an integer parameter: a ramp steps through whole numbers

    // The value on frame `frame` of `frames`: a ramp moves linearly from
    // its start on the first frame to its end on the last.
    float ValueAt(int frame, int frames) const;
};

// NAME may be the name or the display name. Option parameters take a label
// or an element index, booleans on/off/true/false/1/0, ranged parameters a
// number inside their range or a ramp "A..B" of two such numbers. `error` is one line naming the parameter.
bool ResolveAssignment(const std::string& name, const std::string& value,
    const std::vector<ParameterDescription>& parameters, ParameterAssignment& assignment, std::string& error);

// The human-readable parameter list of --list-params.
std::string FormatParameterList(const PluginDescription& plugin, const std::vector<ParameterDescription>& parameters);

} // namespace vyx::host
