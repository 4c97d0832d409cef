/*
 * Only NONLIN (space index 6) caps DECAY, at nonlinLongestWindow. All other spaces report 0, which
 * means no cap. For example, decayAsPlayed (6, 3.0) gives 1.2, while decayAsPlayed (2, 3.0) gives
 * 3.0.
 */
#include "editor/DecayAsPlayed.h"

#include <algorithm>

namespace nerio::ui
{
    namespace
    {
        constexpr std::int32_t nonlinSpaceIndex = 6;
    }

    double decayDisplayMaximum (std::int32_t space) noexcept
    {
        return space == nonlinSpaceIndex ? (double) nonlinLongestWindow : 0.0;
    }

    double limitToDisplayMaximum (double value, double displayMaximum) noexcept
    {
        return displayMaximum > 0.0 ? std::min (value, displayMaximum) : value;
    }

    float decayAsPlayed (std::int32_t space, float decay) noexcept
    {
        return (float) limitToDisplayMaximum (decay, decayDisplayMaximum (space));
    }
} // namespace nerio::ui
