#pragma once
// Comparisons of probe read-backs with reference values, with messages that show both vectors.

#include "tests/reference/ShaderReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace vyx::test {

inline std::string Show(ref::Vec4 v)
{
    std::ostringstream out;
    out.precision(9);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
    return out.str();
}

inline float Component(ref::Vec4 v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}

// Each component within tol, scaled by the expected magnitude where that exceeds 1, so huge
// values (1e30) are held to a relative bound and small ones to an absolute one. NaN never passes.
inline testing::AssertionResult Near(ref::Vec4 actual, ref::Vec4 expected, float tol)
{
    for (int i = 0; i < 4; ++i) {
        const float a = Component(actual, i);
        const float e = Component(expected, i);
        const float bound = tol * std::max(1.0f, std::fabs(e));
        if (!(std::fabs(a - e) <= bound))
            return testing::AssertionFailure() << Show(actual) << " differs from " << Show(expected)
                                               << " in component " << i << " by more than " << bound;
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult Same(ref::Vec4 actual, ref::Vec4 expected)
{
    for (int i = 0; i < 4; ++i) {
        if (Component(actual, i) != Component(expected, i))
            return testing::AssertionFailure() << Show(actual) << " is not exactly " << Show(expected);
    }
    return testing::AssertionSuccess();
}

// Distance of two values in 0..1 on a circle, where 0 and 1 are neighbours: a hash whose fract
// lands at 0.9999 on one side and 0.0001 on the other differs by 0.0002, not by 1.
inline float CircularDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

// True when no corner hash of vnoise( p ) lies within `margin` of the wrap from 1 to 0. Near the
// wrap a rounding step can carry a hash from 0.9999 to 0.0001, and a blend of it from one end of
// 0..1 to the other, so noise is compared with the reference only away from it.
inline bool HashCornersAwayFromWrap(ref::Vec2 p, float margin)
{
    const ref::Vec2 i{std::floor(p.x), std::floor(p.y)};
    const ref::Vec2 corners[] = {i, i + ref::Vec2{1.0f, 0.0f}, i + ref::Vec2{0.0f, 1.0f}, i + ref::Vec2{1.0f, 1.0f}};
    for (ref::Vec2 c : corners) {
        const float h = ref::hash21(c);
        if (std::min(h, 1.0f - h) < margin)
            return false;
    }
    return true;
}

inline ref::Vec4 V4(ref::Vec2 v) { return {v.x, v.y, 0.0f, 0.0f}; }
inline ref::Vec4 V4(ref::Vec3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }

}  // namespace vyx::test
