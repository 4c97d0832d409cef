#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace loom5::ui
{
    /** Equal within an absolute tolerance of the smallest normal number or a
        relative tolerance of the type's epsilon (of the larger magnitude): the
        comparison every "unchanged value" test of the interface uses. */
    template <typename T>
    bool approximatelyEqual (T a, T b) noexcept
    {
        if (a == b)
            return true;

        if (! std::isfinite (a) || ! std::isfinite (b))
            return false;

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<T>::min()
               || difference <= std::numeric_limits<T>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    /** Nearest integer with halves rounded away from zero (std::lround's rule;
        the framework's roundToInt rounds halves to even). */
    inline long roundHalfAway (double x) noexcept { return std::lround (x); }

    /** x rounded to a whole number with halves away from zero, kept as a double. */
    inline double roundHalfAwayToDouble (double x) noexcept { return std::round (x); }
} // namespace loom5::ui
