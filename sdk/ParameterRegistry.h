#pragma once
// The instance's parameter list as the host sees it: range parameters (a
// float in its own units) and option parameters (the index of the chosen
// label, as a float), each in a named group, shown or hidden. Built once in
// the constructor; read every frame by exact name through a map kept beside
// the list. A change of visibility is kept as a pending event until the
// host polls for it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ffglqs {

enum class ParamKind { Range, Option };

struct Parameter {
    std::string name;
    std::string displayName;
    ParamKind kind = ParamKind::Range;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    std::vector<std::string> labels; // option parameters only
    // The labels a separator line is drawn before, in rising order.
    std::vector<int> separatorsBefore;
    std::string group; // empty: ungrouped
    bool visible = true;
    std::uint64_t pendingEvents = 0; // event flags not yet reported
};

// One pending event as the host fetches it.
struct ParameterEvent {
    int index = 0;
    std::uint64_t flags = 0;
};

// The event flag of a change of visibility, as the interface numbers it.
inline constexpr std::uint64_t kVisibilityEvent = 0x01;

class ParameterRegistry {
public:
    // Both return the new parameter's index.
    int AddRange(std::string name, float minimum, float maximum, float defaultValue);
    int AddOption(std::string name, std::vector<std::string> labels, int defaultIndex);

    int Count() const { return static_cast<int>(params.size()); }
    const Parameter* At(int index) const;
    int IndexOf(std::string_view name) const; // -1 when absent
    bool Contains(std::string_view name) const { return IndexOf(name) >= 0; }

    // The value the effect works with: a range value as the host stored it,
    // but never outside its range (a value beyond it is clamped, one that
    // is no number gives the default), so no shader and no pass ever sees
    // NaN, infinity or a weight it was not made for.
    float UsableValue(int index) const;

    // The usable value of the named parameter, or `fallback` when the list
    // has no parameter of that exact name.
    float ValueOr(std::string_view name, float fallback) const;

    // Stores a host value. Range values are kept as given (the host reads
    // them back); an option value that is not a valid label index is stored
    // as 0, the first label.
    bool SetValue(int index, float value);
    void ResetToDefaults();
    bool SetDisplayName(int index, std::string displayName);
    bool SetGroup(int index, std::string group);
    bool SetSeparatorsBefore(int index, std::vector<int> labels);

    // Shows or hides a parameter. `announce` raises the visibility event
    // when that changes what the host shows; without it (the state an
    // instance starts in, which the host asks for itself) none is raised.
    void SetVisible(int index, bool visible, bool announce);
    // Parameters with pending events, and the first `capacity` of them in
    // index order, whose events are cleared as they are handed out.
    int PendingEventCount() const;
    std::vector<ParameterEvent> TakeEvents(int capacity);

private:
    int Add(Parameter parameter);

    std::vector<Parameter> params;
    std::map<std::string, int, std::less<>> byName;
};

} // namespace ffglqs
