#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tessan::updates
{
    /** Calls a function once on a thread of its own when a deadline passes,
        unless it is stopped first. Keeps a request that the server never
        finishes from holding its worker forever. */
    class RequestWatchdog
    {
    public:
        /** Starts counting at once; delayMs <= 0 fires straight away. */
        RequestWatchdog (int delayMs, std::function<void()> onTimeout);

        /** Stops the count and waits for the thread; when the function is
            already running, waits for it to return. */
        ~RequestWatchdog();

        RequestWatchdog (const RequestWatchdog&) = delete;
        RequestWatchdog& operator= (const RequestWatchdog&) = delete;

        void stop();

    private:
        std::mutex mutex;
        std::condition_variable wakeUp;
        bool stopRequested = false;
        std::thread thread;
    };
} // namespace tessan::updates
