#pragma once

#include <memory>

namespace nerio::ui
{
    /** Keeps the run loop from sleeping while X events wait in Xlib's queue.

        The framework reads its X connection when the connection's socket has
        something to read (the run loop, the framework's or a host's, watches
        the socket and calls back). But any request that waits for a reply
        reads every event that has already arrived off the socket into Xlib's
        queue, and the framework makes such requests outside that callback all
        the time: a popup menu's timer and the desktop's mouse timer ask for
        the pointer, a window going away is synced, a look-and-feel asks
        whether the mouse is over a knob while it paints. The socket is then
        quiet, the loop sleeps, and a click or key read that way waits,
        unhandled, until some later event happens to arrive.

        So while one of these lives, every event Xlib queues on the
        framework's connection (core events: input, exposure, focus, window
        notices) is noted, and a descriptor of our own, registered with the
        framework's run loop (and through the plug-in wrapper with a host's),
        becomes ready; its callback hands whatever is queued to the
        framework's own X callback. Shared by every editor of the process;
        does nothing without an X display. Message thread only. */
    class QueuedInputWake
    {
    public:
        /** The process's wake, made by the first caller; null where there is
            no X display to watch. */
        static std::shared_ptr<QueuedInputWake> getShared();

        ~QueuedInputWake();

        QueuedInputWake (const QueuedInputWake&) = delete;
        QueuedInputWake& operator= (const QueuedInputWake&) = delete;

    private:
        QueuedInputWake() = default;

        /** Hands the queued events to the framework. */
        void handOver();

        void* display = nullptr;
        int descriptor = -1;
    };
} // namespace nerio::ui
