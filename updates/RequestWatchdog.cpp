/*
 * Runs a one-shot timer on its own thread: it waits until the deadline or a stop, and on timeout
 * calls the function with the mutex released. stop sets the flag under the mutex, wakes the thread
 * and joins it, except when called from the watchdog thread itself.
 */
#include "updates/RequestWatchdog.h"

#include <chrono>

namespace tessan::updates
{
    RequestWatchdog::RequestWatchdog (int delayMs, std::function<void()> onTimeout)
    {
        thread = std::thread ([this, delayMs, onTimeout = std::move (onTimeout)]
                              {
            std::unique_lock lock (mutex);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (delayMs > 0 ? delayMs : 0);

            // The predicate covers both a stop that came before the wait and spurious wakeups.
            if (wakeUp.wait_until (lock, deadline, [this] { return stopRequested; }))
                return;

            lock.unlock();
            onTimeout(); });
    }

    RequestWatchdog::~RequestWatchdog()
    {
        stop();
    }

    void RequestWatchdog::stop()
    {
        {
            const std::lock_guard lock (mutex);
            stopRequested = true;
        }

        wakeUp.notify_one();

        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
    }
} // namespace tessan::updates
