#pragma once
// The stabilisers' rules for the frame's time step, as their programs hold
// them (fx/passes/field_stable.glsl).

#include <string>

namespace vyx {

// Which frames a stabiliser's program is drawn for (the define FX_ANY_RATE
// of fx/passes/field_stable.glsl): those of exactly one 60th of a second,
// which hold that rule alone; any frame, with the whole general rule; or
// only those shorter, or only those longer, than a 60th, each with its
// side of it. The software rasteriser runs both sides of a branch, so the
// general rule's powers and loop would cost every frame, a tenth of the
// input's stabiliser at 3840x2160, and the side a frame does not take as
// much again.
enum class RateRule { Sixtieth = 0, Any = 1, Shorter = 2, Longer = 3 };

// A frame draws with one of three programs, by its step in 60ths of a
// second: the same tests of the step as the general rule makes.
constexpr int kRatePrograms = 3;
constexpr RateRule kRateProgramRules[kRatePrograms] = {RateRule::Sixtieth, RateRule::Shorter, RateRule::Longer};
inline int RateProgramFor(float sixtieths) { return sixtieths == 1.0f ? 0 : sixtieths < 1.0f ? 1 : 2; }
// The define that makes a program of field_stable.glsl hold `rule`.
inline std::string RateRuleDefine(RateRule rule)
{
    return "#define FX_ANY_RATE " + std::to_string(static_cast<int>(rule)) + "\n";
}

} // namespace vyx
