#include "editor/IntroTiming.h"

#include "editor/EaseOutCurve.h"

#include <algorithm>

namespace nerio::ui
{
    float IntroTiming::groupProgress (std::int32_t index) const noexcept
    {
        if (phase == 0)
            return 1.0f;
        if (phase == 1)
            return 0.0f;

        const auto delay = (float) std::min (groupCount - 1, index) * staggerMs;
        return easeOutCurve ((elapsedMs - delay) / std::max (durationMs, 1.0f));
    }

    float IntroTiming::slideOffset (std::int32_t index) const noexcept
    {
        if (phase == 0)
            return 0.0f;
        if (phase == 1)
            return slidePx;

        return (1.0f - groupProgress (index)) * slidePx;
    }

    float IntroTiming::backgroundProgress() const noexcept
    {
        if (phase == 0)
            return 1.0f;
        if (phase == 1)
            return 0.0f;

        // The background waits for the first groups, then takes the rest of
        // the intro (never shorter than 520 ms in all).
        const auto total = std::max (520.0f, (float) (groupCount - 1) * staggerMs + durationMs);
        return easeOutCurve ((elapsedMs - 0.3f * total) / std::max (0.7f * total, 1.0f));
    }
} // namespace nerio::ui
