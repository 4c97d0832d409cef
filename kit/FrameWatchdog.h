#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace loom5::ui
{
    /** The frame clock of the interface in seconds: the framework's
        high-resolution millisecond counter. The owner stamps each vertical
        blank with it, since the framework's vertical-blank callback carries
        no time of its own. */
    inline double frameClockSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

    /** A fallback frame driver: once no vertical-blank frame has come for
        stallSeconds while the owner is active, it calls onFrame itself at
        rateHz until vertical-blank frames come back. Message thread only. */
    struct FrameWatchdog : juce::Timer
    {
        FrameWatchdog() = default;
        ~FrameWatchdog() override;

        /** Starts the checks at rateHz (1000 / rateHz ms); stops them when
            rateHz is 0 or less. */
        void start();

        void timerCallback() override;

        /** One fallback frame; the argument is milliseconds since the previous
            fallback frame. */
        std::function<void (float)> onFrame;
        /** Fallback frames only while this returns true (empty: always). */
        std::function<bool()> isActive;
        double stallSeconds = 0.25;
        int rateHz = 30;
        /** Written by the owner from every vertical blank (-1: none yet). */
        double lastVBlankSeconds = -1.0;
        /** When isActive last became true (-1: not active). */
        double activeSinceSeconds = -1.0;
        /** The previous fallback frame of this stall (-1: none). */
        double lastFallbackSeconds = -1.0;
        /** The clock, frameClockSeconds unless a test sets another. */
        std::function<double()> clock = frameClockSeconds;

        JUCE_DECLARE_NON_COPYABLE (FrameWatchdog)
    };
} // namespace loom5::ui
