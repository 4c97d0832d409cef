#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <pthread.h>

namespace tessan::updates
{
    /** One named thread that runs one function once, with a stop flag that the
        function watches. Joined, never detached: it cannot outlive its owner. */
    class NamedWorkerThread
    {
    public:
        /** stackBytes 0 gives the system's default stack. */
        explicit NamedWorkerThread (const char* threadName, std::size_t stackBytes = 0)
            : name (threadName), stackSize (stackBytes) {}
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
        static void* runBody (void* self);

        const std::size_t stackSize;
        bool started = false;
        bool joinable = false;
        std::function<void()> body;
        pthread_t thread {};
    };
} // namespace tessan::updates
