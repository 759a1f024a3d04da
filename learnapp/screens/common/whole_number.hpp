#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace learnapp {

// A number shown as a whole number: the fraction dropped. Values no integer can hold (never in valid
// records) are clamped instead of being undefined.
inline std::int64_t wholeNumber(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

} // namespace learnapp
