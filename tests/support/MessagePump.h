#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // One step of the framework's own Linux message loop, the one its dispatch
    // loops run. The product is built without modal loops, which removes
    // MessageManager::runDispatchLoopUntil, but tests of asynchronous windows
    // still have to let the loop run.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace nerio::test
{
    /** Dispatches messages on the calling (message) thread until done answers
        true or timeoutMs pass; returns done's last answer. */
    inline bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** Dispatches every message that arrives within the next few milliseconds. */
    inline void pumpMessages (int forMs = 30)
    {
        pumpMessagesUntil ([]
                           { return false; },
                           forMs);
    }
} // namespace nerio::test
