#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tessan::updates
{
    /** One named thread that runs one function once, with a stop flag that the
        function watches. Joined, never detached: it cannot outlive its owner. */
    class NamedWorkerThread
    {
    public:
        explicit NamedWorkerThread (const char* threadName) : name (threadName) {}
        ~NamedWorkerThread();

        NamedWorkerThread (const NamedWorkerThread&) = delete;
        NamedWorkerThread& operator= (const NamedWorkerThread&) = delete;

        /** Starts the thread running the function; false when it was started
            before. Throws std::system_error when the system cannot create it. */
        bool start (std::function<void()> function);

        /** Waits for the function to return. Never call it from the thread itself. */
        void join();

        const char* const name;
        std::atomic<bool> stopRequested { false };

    private:
        bool started = false;
        std::thread thread;
    };
} // namespace tessan::updates
