#pragma once
// The instance's parameter list as the host sees it: range parameters (a
// float in its own units) and option parameters (the index of the chosen
// label, as a float). Built once in the constructor; read every frame by
// exact name through a map kept beside the list.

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
};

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

private:
    int Add(Parameter parameter);

    std::vector<Parameter> params;
    std::map<std::string, int, std::less<>> byName;
};

} // namespace ffglqs
