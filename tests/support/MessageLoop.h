#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // The framework's own single step of the message loop (Linux), the one its
    // plug-in wrappers use: the tests run on the message thread and have no
    // loop of their own (modal loops are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace nerio::test
{
    /** Delivers the framework messages pending now (change messages among them). */
    inline void dispatchPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    /** Runs the message loop for about this long, for events still on their way
        (from the display server, from timers). */
    inline void pumpMessages (int milliseconds = 30)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** Runs the message loop until the condition holds or the time is up;
        returns the condition's last answer. */
    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return condition();
            pumpMessages (5);
        }
        return true;
    }
} // namespace nerio::test
