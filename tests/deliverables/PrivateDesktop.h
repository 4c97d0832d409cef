#pragma once

// A virtual display of its own with a window manager (openbox) on it, for the
// scenarios that only show under one: a window manager moves the keyboard
// focus and the stacking of windows around as a user's desktop does. Plain
// Xlib and POSIX.

#include <optional>
#include <string>
#include <sys/types.h>

namespace nerio::test
{
    class PrivateDesktop
    {
    public:
        /** Starts Xvfb and openbox and points DISPLAY at them (the application
            started meanwhile inherits it); nothing when either is missing. */
        PrivateDesktop();

        /** Stops both and gives DISPLAY its old value back. */
        ~PrivateDesktop();

        PrivateDesktop (const PrivateDesktop&) = delete;
        PrivateDesktop& operator= (const PrivateDesktop&) = delete;

        /** Whether the display runs and its window manager took it over. */
        bool isReady() const noexcept { return ready; }

        /** What went wrong when it is not ready. */
        const std::string& problem() const noexcept { return trouble; }

    private:
        pid_t server = -1, windowManager = -1;
        std::optional<std::string> previousDisplay;
        bool ready = false;
        std::string trouble;
    };
} // namespace nerio::test
