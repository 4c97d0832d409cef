#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace nerio::test
{
    /** Another client on the X display, on a connection and a thread of its
        own, that makes small top-level windows (each with a child, a title
        and a process id, as an application's) and destroys them again, as
        fast as the server takes it, until it goes: a look at the display's
        windows from elsewhere keeps finding windows that are gone by its next
        request. The windows sit in the screen's bottom right corner. */
    class WindowChurn
    {
    public:
        explicit WindowChurn (std::string title = "churn");
        ~WindowChurn();

        WindowChurn (const WindowChurn&) = delete;
        WindowChurn& operator= (const WindowChurn&) = delete;

        bool isRunning() const noexcept { return running; }

        /** How many windows it has destroyed so far. */
        long destroyed() const noexcept { return count; }

    private:
        void run (void* display);

        std::string title;
        std::atomic<bool> running { false }, stop { false };
        std::atomic<long> count { 0 };
        std::thread thread;
    };
} // namespace nerio::test
