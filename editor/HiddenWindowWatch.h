#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace nerio::ui
{
    /** Whether a native window cannot be seen: it, or a window it sits in, is
        unmapped (a host "closes" a plug-in window by hiding it, a window
        manager withdraws it or takes it off the screen when it minimises it)
        or marked iconic (minimised) in its WM_STATE property. Learnt from the
        window system's own notices rather than by asking it.

        The framework asks the window system only when asked itself (a round
        trip on the framework's connection, which strands waiting input
        events, see ShowingWatcher), and for an embedded editor it reads its
        own window, never the host's window it sits in. So this follows the
        map, structure and WM_STATE notices of the window and each window
        above it, on an XCB connection of its own, shared by every watch of
        the process and read on the message thread; it asks the server again
        only when a notice says something changed. Every request on it is
        checked: its errors (a window manager destroys the frame being read, a
        window is not on the server yet) come back to the request that caused
        them and never reach the process's error handler, which in a plug-in
        belongs to the host. While the window holds the focus, it holds it with
        the pointer's root as the fallback, never a window manager's frame
        that is destroyed as the window goes (see keepFocusOffFrames), and it
        asks a window manager to focus it directly rather than through the
        framework (see dropTakeFocus). A
        window the framework has only just made may not be on the server yet:
        it is followed as soon as it is; until then it counts as seen.
        Elsewhere, and without a display, a window never counts as hidden
        here. Message thread only. */
    class HiddenWindowWatch
    {
    public:
        /** Follows the native window (the peer's native handle); onChange
            runs on the message thread when the answer changes. */
        HiddenWindowWatch (void* nativeWindow, std::function<void()> onChange);
        ~HiddenWindowWatch();

        HiddenWindowWatch (const HiddenWindowWatch&) = delete;
        HiddenWindowWatch& operator= (const HiddenWindowWatch&) = delete;

        bool isHidden() const noexcept { return hidden; }

        class Connection;

    private:
        friend class Connection;
        struct Retry;

        /** Finds the windows from this one up to the screen, listens to them
            and reads their state; false when the window is not there (yet). */
        bool follow();
        bool follows (unsigned long window) const;

        std::shared_ptr<Connection> connection;
        unsigned long window = 0;
        std::vector<unsigned long> ancestors; // the window itself first
        std::function<void()> onChange;
        std::unique_ptr<Retry> retry;
        bool hidden = false;
    };
} // namespace nerio::ui
