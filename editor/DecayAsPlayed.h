#pragma once

#include <cstdint>

namespace nerio::ui
{
    /** NONLIN plays DECAY as its gate window, and the gate is never longer
        than this: a longer DECAY (from another space) stays stored in the
        parameter and plays as this window. */
    inline constexpr float nonlinLongestWindow = 1.2f;

    /** The largest DECAY a space plays as it is set, 0 for none: NONLIN's
        longest window there, no limit elsewhere. The DECAY knob shows and
        accepts no more than this. */
    double decayDisplayMaximum (std::int32_t space) noexcept;

    /** A value as a control shows it under a display maximum (0: no limit). */
    double limitToDisplayMaximum (double value, double displayMaximum) noexcept;

    /** DECAY as the space plays it: what the DECAY knob and the light field's
        badge both show. */
    float decayAsPlayed (std::int32_t space, float decay) noexcept;
} // namespace nerio::ui
