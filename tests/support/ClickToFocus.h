#pragma once

#include <atomic>
#include <thread>

namespace nerio::test
{
    /** A window manager's click-to-focus, as openbox does it, on a connection
        and a thread of its own: a press anywhere inside the frame it was
        given is held while the focus goes to the client window the frame
        holds, then handed on to the window under the pointer a tenth of a
        second later. A plug-in's editor embedded in a host's window so sees
        the focus go to the host's window before each click of its own, and
        has handled that before the click comes. The frame must outlive it. */
    class ClickToFocus
    {
    public:
        ClickToFocus (unsigned long frame, unsigned long client);
        ~ClickToFocus();

        ClickToFocus (const ClickToFocus&) = delete;
        ClickToFocus& operator= (const ClickToFocus&) = delete;

        /** Whether it holds the frame's buttons. */
        bool isRunning() const noexcept { return running; }

        /** How many presses it has focused the client for and handed on. */
        int presses() const noexcept { return count; }

    private:
        void run (void* display);

        unsigned long frame, client;
        std::atomic<bool> running { false }, stop { false };
        std::atomic<int> count { 0 };
        std::thread thread;
    };
} // namespace nerio::test
