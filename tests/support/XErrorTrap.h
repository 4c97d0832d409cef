#pragma once

struct _XDisplay;

namespace nerio::test
{
    /** While one stands, an X error on its connection is counted instead of
        reaching the process's error handler, which is Xlib's own (it ends the
        process) wherever the framework has not put in its own. A test that
        looks at windows it does not own needs one around the look: such a
        window can go away between any two requests (an application closing,
        a window manager destroying a frame), and its requests then fail with
        BadWindow or BadDrawable. Errors of other connections go on to the
        handler that was in place. Xlib's handler belongs to the process: make
        and drop traps on one thread, innermost first. */
    class XErrorTrap
    {
    public:
        explicit XErrorTrap (::_XDisplay* display);

        /** Waits for the server's answer to every request made meanwhile,
            so none of their errors comes after the trap has gone. */
        ~XErrorTrap();

        XErrorTrap (const XErrorTrap&) = delete;
        XErrorTrap& operator= (const XErrorTrap&) = delete;

        /** Whether a request failed so far (waits for the answers first). */
        bool anyFailed();

    private:
        friend struct XErrorTrapHandler;

        ::_XDisplay* display;
        XErrorTrap* outer;
        void (*previousHandler)() = nullptr; // Xlib's XErrorHandler
        int failures = 0;
    };
} // namespace nerio::test
