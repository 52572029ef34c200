/*
 * Stores parameters in registration order and finds them by index or by name. AddRange and
 * AddOption fill in a Parameter and hand it to Add, whose returned index is what the setters take.
 * Range values are stored as given and bounded when read, so ValueOr goes through IndexOf and then
 * UsableValue. Visibility changes collect as flags on the parameter until TakeEvents hands them
 * out.
 */
#include "sdk/ParameterRegistry.h"

#include <cmath>

namespace ffglqs {

int ParameterRegistry::Add(Parameter parameter)
{
    const int index = Count();
    // The first registration of a name is the one frame-time reads find.
    byName.emplace(parameter.name, index);
    // The name has to be used as a key before this move, which may leave it empty.
    params.push_back(std::move(parameter));
    return index;
}

int ParameterRegistry::AddRange(std::string name, float minimum, float maximum, float defaultValue)
{
    Parameter p;
    p.displayName = name;
    p.name = std::move(name);
    p.kind = ParamKind::Range;
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = defaultValue;
    p.value = defaultValue;
    return Add(std::move(p));
}

int ParameterRegistry::AddOption(std::string name, std::vector<std::string> labels, int defaultIndex)
{
    Parameter p;
    p.displayName = name;
    p.name = std::move(name);
    p.kind = ParamKind::Option;
    p.minimum = 0.0f;
    p.maximum = labels.empty() ? 0.0f : static_cast<float>(labels.size() - 1);
    p.labels = std::move(labels);
    // Tests p.labels because labels has been moved from by now; with three labels a default of 3
    // falls back to 0.
    const bool valid = defaultIndex >= 0 && defaultIndex < static_cast<int>(p.labels.size());
    p.defaultValue = valid ? static_cast<float>(defaultIndex) : 0.0f;
    p.value = p.defaultValue;
    return Add(std::move(p));
}

const Parameter* ParameterRegistry::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &params[static_cast<size_t>(index)];
}

int ParameterRegistry::IndexOf(std::string_view name) const
{
    auto found = byName.find(name);
    return found == byName.end() ? -1 : found->second;
}

float ParameterRegistry::UsableValue(int index) const
{
    const Parameter* p = At(index);
    if (p == nullptr)
        return 0.0f;
    // fmax and fmin skip NaN and would turn it into the minimum, so it is caught first. Other
    // values are limited on each read while the stored one stays: 1.7 in a range of 0 to 1 reads
    // as 1.
    if (std::isnan(p->value))
        return p->defaultValue;
    return std::fmin(std::fmax(p->value, p->minimum), p->maximum);
}

float ParameterRegistry::ValueOr(std::string_view name, float fallback) const
{
    const int index = IndexOf(name);
    return index < 0 ? fallback : UsableValue(index);
}

bool ParameterRegistry::SetValue(int index, float value)
{
    if (index < 0 || index >= Count())
        return false;
    Parameter& p = params[static_cast<size_t>(index)];
    if (p.kind == ParamKind::Option) {
        // NaN and negative values fail this test too, so they also select
        // the first label instead of an index that does not exist.
        const bool valid = value >= 0.0f && value < static_cast<float>(p.labels.size());
        value = valid ? value : 0.0f;
    }
    p.value = value;
    return true;
}

void ParameterRegistry::ResetToDefaults()
{
    for (Parameter& p : params) {
        p.value = p.defaultValue;
        p.pendingEvents = 0;
    }
}

bool ParameterRegistry::SetDisplayName(int index, std::string displayName)
{
    if (index < 0 || index >= Count())
        return false;
    // Lookups by name are unaffected, since byName is keyed by the registered name.
    params[static_cast<size_t>(index)].displayName = std::move(displayName);
    return true;
}

bool ParameterRegistry::SetGroup(int index, std::string group)
{
    if (index < 0 || index >= Count())
        return false;
    params[static_cast<size_t>(index)].group = std::move(group);
    return true;
}

bool ParameterRegistry::SetSeparatorsBefore(int index, std::vector<int> labels)
{
    if (index < 0 || index >= Count())
        return false;
    params[static_cast<size_t>(index)].separatorsBefore = std::move(labels);
    return true;
}

void ParameterRegistry::SetVisible(int index, bool visible, bool announce)
{
    if (index < 0 || index >= Count())
        return;
    Parameter& p = params[static_cast<size_t>(index)];
    // Compared before the new value is stored. Hiding and showing again before TakeEvents leaves
    // the flag set, so one event is still reported.
    if (p.visible != visible && announce)
        p.pendingEvents |= kVisibilityEvent;
    p.visible = visible;
}

int ParameterRegistry::PendingEventCount() const
{
    int count = 0;
    for (const Parameter& p : params)
        if (p.pendingEvents != 0)
            ++count;
    return count;
}

std::vector<ParameterEvent> ParameterRegistry::TakeEvents(int capacity)
{
    std::vector<ParameterEvent> taken;
    // With events on 1, 4 and 6 and a capacity of 2, this takes 1 and 4 and leaves 6 for the next
    // call; a capacity of 0 or less takes nothing.
    for (int i = 0; i < Count() && static_cast<int>(taken.size()) < capacity; ++i) {
        Parameter& p = params[static_cast<size_t>(i)];
        if (p.pendingEvents == 0)
            continue;
        taken.push_back({i, p.pendingEvents});
        p.pendingEvents = 0;
    }
    return taken;
}

} // namespace ffglqs
