/*
 * Turns a parameter name and a typed value into a ParameterAssignment, and prints the list of
 * parameters and options a user can choose from. ResolveAssignment finds the description and lets
 * its type pick the parser: text is kept as typed, options and switches match words, and the
 * remaining types take a number or a ramp. ValueAt then turns the stored result into a number for
 * a given frame. Failures come back as false with a readable message in the error string.
 */
#include "host/ParameterAssignment.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vyx::host {
namespace {

std::string Lower(std::string text)
{
    // Going through unsigned char matters, since tolower is undefined for negative values and
    // bytes above 127 may be negative as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string FormatFloat(float value)
{
    // %g keeps six significant digits and drops trailing zeros, so 0.50 prints as 0.5 and 1.0 as
    // 1; 32 characters hold the longest result.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

bool ParseFloat(const std::string& text, float& value)
{
    // strtod would skip leading spaces by itself, so they are refused here; trailing ones fail the
    // end check below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "1x" fails. 1e999 fails through errno, and "nan" and
    // "inf", which strtod accepts, fail the finite test.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

std::string OptionLabels(const ParameterDescription& p)
{
    std::string labels;
    for (std::size_t i = 0; i < p.options.size(); ++i)
        labels += (i > 0 ? ", " : "") + p.options[i].label;
    return labels;
}

// A label first (so a label that looks like a number still wins), then an index.
bool ResolveOption(const ParameterDescription& p, const std::string& value, float& result, std::string& error)
{
    // The exact pass covers all options before case is ignored, so labels "a" and "A" stay
    // distinct. Among equal labels the first wins.
    const OptionElement* match = nullptr;
    for (const OptionElement& e : p.options)
        if (match == nullptr && e.label == value)
            match = &e;
    for (const OptionElement& e : p.options)
        if (match == nullptr && Lower(e.label) == Lower(value))
            match = &e;
    if (match != nullptr) {
        result = match->value;
        return true;
    }
    // At most five digits pass, which keeps std::stoul from throwing on overflow; a sign or a
    // decimal point rules out an index.
    const bool digits = !value.empty() && value.size() < 6
        && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
    if (digits && std::stoul(value) < p.options.size()) {
        // The index selects an option and the option's own value is stored: with values 0, 0.5 and
        // 1, typing "1" gives 0.5.
        result = p.options[std::stoul(value)].value;
        return true;
    }
    error = "'" + value + "' is not an option of " + p.ShownName() + " (options: " + OptionLabels(p)
        + "; or an index 0 to " + std::to_string(p.options.empty() ? 0 : p.options.size() - 1) + ")";
    return false;
}

bool ResolveBoolean(const ParameterDescription& p, const std::string& value, float& result, std::string& error)
{
    const std::string v = Lower(value);
    const bool on = v == "1" || v == "on" || v == "true" || v == "yes";
    const bool off = v == "0" || v == "off" || v == "false" || v == "no";
    if (on || off) {
        result = on ? 1.0f : 0.0f;
        return true;
    }
    error = "bad value '" + value + "' for " + p.ShownName() + ": expected on/off, true/false or 1/0";
    return false;
}

bool ResolveNumber(const ParameterDescription& p, const std::string& value, float& result, std::string& error)
{
    if (!ParseFloat(value, result)) {
        error = "bad value '" + value + "' for " + p.ShownName() + ": expected a number";
        return false;
    }
    // The ends are sorted first, so a range declared from high to low works too. The number is
    // tested as typed, before integer rounding: 10.4 is refused when the upper end is 10.
    if (p.HasRange()) {
        const float low = std::min(p.minimum, p.maximum);
        const float high = std::max(p.minimum, p.maximum);
        if (result < low || result > high) {
            error = "value " + value + " is outside the range of " + p.ShownName() + " (" + FormatFloat(low) + " to "
                + FormatFloat(high) + ")";
            return false;
        }
    }
    if (p.type == FF_TYPE_INTEGER)
        result = std::round(result);
    return true;
}

// "0.2..1" and "-1..-0.5": the first ".." splits, so each end may carry
// its own sign and decimals.
bool ResolveNumberOrRamp(const ParameterDescription& p, const std::string& value, ParameterAssignment& assignment,
    std::string& error)
{
    const std::size_t dots = value.find("..");
    if (dots == std::string::npos)
        return ResolveNumber(p, value, assignment.value, error);
    // Both ends pass the same parsing, range and rounding rules as a single number, so "0.2.."
    // fails on its empty end, and values between two accepted ends stay in range.
    if (!ResolveNumber(p, value.substr(0, dots), assignment.value, error)
        || !ResolveNumber(p, value.substr(dots + 2), assignment.rampEnd, error)) {
        error = "bad ramp '" + value + "' for " + p.ShownName() + ": " + error;
        return false;
    }
    assignment.isRamp = true;
    // The ends are already rounded for an integer; this flag makes ValueAt round the steps between
    // them as well.
    assignment.whole = p.type == FF_TYPE_INTEGER;
    return true;
}

std::string FormatDefault(const ParameterDescription& p)
{
    if (p.IsText())
        return "\"" + p.defaultText + "\"";
    std::string text = FormatFloat(p.defaultValue);
    // The comparison is exact, and the first option holding the default value lends its label, as
    // in "1 (Soft)".
    for (const OptionElement& e : p.options)
        if (e.value == p.defaultValue)
            return text + " (" + e.label + ")";
    return text;
}

} // namespace

bool ResolveAssignment(const std::string& name, const std::string& value,
    const std::vector<ParameterDescription>& parameters, ParameterAssignment& assignment, std::string& error)
{
    const ParameterDescription* p = FindParameter(parameters, name);
    if (p == nullptr) {
        error = "unknown parameter '" + name + "' (see --list-params)";
        return false;
    }
    // Clears any text or ramp left from earlier use. An unknown name returns before this and
    // leaves the caller's assignment untouched.
    assignment = ParameterAssignment();
    assignment.index = p->index;
    switch (p->type) {
    case FF_TYPE_TEXT:
    case FF_TYPE_FILE:
        assignment.isText = true;
        // Text is not parsed, so "0.2..1" stays literal here and does not become a ramp.
        assignment.text = value;
        return true;
    case FF_TYPE_BUFFER:
        error = p->ShownName() + " is a buffer parameter; its elements cannot be set from the command line";
        return false;
    case FF_TYPE_OPTION: return ResolveOption(*p, value, assignment.value, error);
    case FF_TYPE_BOOLEAN: return ResolveBoolean(*p, value, assignment.value, error);
    default: return ResolveNumberOrRamp(*p, value, assignment, error);
    }
}

float ParameterAssignment::ValueAt(int frame, int frames) const
{
    // A single frame gets the start value, which also avoids dividing by zero below.
    if (!isRamp || frames <= 1)
        return value;
    // Dividing by frames - 1 puts the last frame on the end: from 0.2 to 1 over 5 frames, frame 2
    // has t = 0.5 and gives 0.6. Frames outside the run hold the nearer end.
    const double t = std::clamp(static_cast<double>(frame) / (frames - 1), 0.0, 1.0);
    // Exact at both ends, whatever the rounding in between.
    if (t >= 1.0)
        return rampEnd;
    const double between = value + (static_cast<double>(rampEnd) - value) * t;
    return static_cast<float>(whole ? std::round(between) : between);
}

std::string FormatParameterList(const PluginDescription& plugin, const std::vector<ParameterDescription>& parameters)
{
    std::string text = plugin.name + " (" + plugin.uniqueId + "), FFGL " + std::to_string(plugin.apiMajor) + "."
        + std::to_string(plugin.apiMinor) + " " + PluginTypeName(plugin.type) + ", version "
        + std::to_string(plugin.versionMajor) + "." + std::to_string(plugin.versionMinor) + "\n";
    text += std::to_string(parameters.size()) + " parameters:\n";
    for (const ParameterDescription& p : parameters) {
        char index[16];
        std::snprintf(index, sizeof index, "%3u  ", static_cast<unsigned>(p.index));
        text += index + p.name;
        if (!p.displayName.empty() && p.displayName != p.name)
            text += "  \"" + p.displayName + "\"";
        text += "  " + ParameterTypeName(p.type);
        if (p.HasRange())
            text += "  range " + FormatFloat(p.minimum) + " to " + FormatFloat(p.maximum);
        text += "  default " + FormatDefault(p);
        if (!p.group.empty())
            text += "  group \"" + p.group + "\"";
        if (!p.visibleByDefault)
            text += "  starts hidden";
        text += "\n";
        for (std::size_t i = 0; i < p.options.size(); ++i) {
            // separatorsBefore holds option positions, so the rule is printed above the option at
            // that position and takes no index itself.
            if (std::find(p.separatorsBefore.begin(), p.separatorsBefore.end(), i) != p.separatorsBefore.end())
                text += "       --\n";
            // The number in front is the index ResolveOption accepts; the value in brackets is
            // what gets stored.
            text += "       " + std::to_string(i) + ": " + p.options[i].label + " (value " + FormatFloat(p.options[i].value) + ")\n";
        }
    }
    return text;
}

} // namespace vyx::host
