/*
 * Runs the fallback frame check on a timer. Each tick does nothing while the owner is inactive or
 * a vertical blank came recently. Otherwise it calls onFrame with the milliseconds since the
 * previous fallback frame, clamped to 0..100, or with one nominal period for the first frame of a
 * stall.
 */
#include "kit/FrameWatchdog.h"

#include <algorithm>

namespace loom5::ui
{
    namespace
    {
        constexpr float longestFallbackFrameMs = 100.0f;
    }

    FrameWatchdog::~FrameWatchdog()
    {
        stopTimer();
    }

    void FrameWatchdog::start()
    {
        if (rateHz <= 0)
            stopTimer();
        else
            startTimer (1000 / rateHz);
    }

    void FrameWatchdog::timerCallback()
    {
        if (isActive != nullptr && ! isActive())
        {
            // Reset so that the next activation gets a fresh stallSeconds of grace.
            activeSinceSeconds = -1.0;
            lastFallbackSeconds = -1.0;
            return;
        }

        const auto now = clock();

        if (activeSinceSeconds < 0.0)
            activeSinceSeconds = now;

        // Vertical blanks are flowing, or the owner has only just become active.
        if (now - std::max (lastVBlankSeconds, activeSinceSeconds) < stallSeconds)
        {
            lastFallbackSeconds = -1.0;
            return;
        }

        // At rateHz 30 the first frame of a stall reports 1000 / 30 ≈ 33.3 ms; a later frame after
        // a 250 ms gap reports 100.
        const auto frameMs = lastFallbackSeconds >= 0.0
                                 ? std::clamp (static_cast<float> ((now - lastFallbackSeconds) * 1000.0), 0.0f, longestFallbackFrameMs)
                                 : 1000.0f / static_cast<float> (std::max (rateHz, 1));
        lastFallbackSeconds = now;

        if (onFrame != nullptr)
            onFrame (frameMs);
    }
} // namespace loom5::ui
