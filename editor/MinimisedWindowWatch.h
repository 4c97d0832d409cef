#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace nerio::ui
{
    /** Whether a native window, or a window it sits in, is minimised, learnt
        from the window system's own notices rather than by asking it.

        On Linux a window manager marks a minimised (iconic) window through
        its WM_STATE property, on the application's top-level window: the
        standalone's own window, or the host's window a plug-in's editor is
        embedded in. The framework reads that property only when asked (a
        round trip to the X server on the framework's connection, which
        strands waiting input events, see ShowingWatcher), and for an embedded
        editor it reads its own window, which never carries it. So this
        follows the property's change notices for the window and each window
        above it, on an X connection of its own, shared by every watch of the
        process and read on the message thread; it reads the property only
        when a notice says it changed. A window the framework has only just
        made may not be on the server yet: it is followed as soon as it is.
        Elsewhere, and without a display, a window never counts as minimised
        here. Message thread only. */
    class MinimisedWindowWatch
    {
    public:
        /** Follows the native window (the peer's native handle); onChange
            runs on the message thread when the answer changes. */
        MinimisedWindowWatch (void* nativeWindow, std::function<void()> onChange);
        ~MinimisedWindowWatch();

        MinimisedWindowWatch (const MinimisedWindowWatch&) = delete;
        MinimisedWindowWatch& operator= (const MinimisedWindowWatch&) = delete;

        bool isMinimised() const noexcept { return minimised; }

        class Connection;

    private:
        friend class Connection;
        struct Retry;

        /** Finds the windows from this one up to the screen and listens to
            them, then reads their state; false when the window is not there
            (yet). */
        bool follow();
        /** Finds the windows from this one up to the screen and listens to
            them; false when the window itself is not there. */
        bool followAncestors();
        /** Reads their state again; runs onChange when the answer changed. */
        void readState();
        bool follows (unsigned long window) const;

        std::shared_ptr<Connection> connection;
        unsigned long window = 0;
        std::vector<unsigned long> ancestors; // the window itself first
        std::function<void()> onChange;
        std::unique_ptr<Retry> retry;
        bool minimised = false;
    };
} // namespace nerio::ui
