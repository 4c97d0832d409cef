/*
 * Churns windows from another X client. The constructor opens its own display connection and, only
 * when that succeeds, starts a thread that runs run with it; otherwise running stays false and
 * nothing happens. run creates windows in batches of four, destroys the oldest until six remain,
 * and counts each one it destroys. The destructor sets stop and joins, after which run destroys
 * the survivors and closes its connection.
 */
#include "support/WindowChurn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>
#include <vector>

namespace nerio::test
{
    WindowChurn::WindowChurn (std::string t) : title (std::move (t))
    {
        auto* display = ::XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        running = true;
        thread = std::thread ([this, display] { run (display); });
    }

    WindowChurn::~WindowChurn()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void WindowChurn::run (void* d)
    {
        auto* display = static_cast<::Display*> (d);
        const auto root = DefaultRootWindow (display);
        // Places the windows 8 pixels in from the right and bottom edges.
        const auto x = DisplayWidth (display, DefaultScreen (display)) - 8;
        const auto y = DisplayHeight (display, DefaultScreen (display)) - 8;
        const auto netPid = ::XInternAtom (display, "_NET_WM_PID", False);
        // Kept in a long because Xlib reads client data for format-32 properties as an array of
        // long.
        const long pid = (long) ::getpid();

        std::vector<::Window> alive;
        while (! stop)
        {
            // A few at a time, so some always stand while others go.
            for (int i = 0; i < 4; ++i)
            {
                const auto w = ::XCreateSimpleWindow (display, root, x, y, 4, 4, 0, 0, 0);
                ::XCreateSimpleWindow (display, w, 0, 0, 2, 2, 0, 0, 0);
                ::XStoreName (display, w, title.c_str());
                ::XChangeProperty (display, w, netPid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&pid), 1);
                ::XMapSubwindows (display, w);
                ::XMapWindow (display, w);
                alive.push_back (w);
            }
            ::XFlush (display);
            // The first batch leaves 4 windows; each later one raises the count to 8, so 2 are
            // destroyed per pass.
            while (alive.size() > 6)
            {
                ::XDestroyWindow (display, alive.front());
                alive.erase (alive.begin());
                ++count;
            }
            ::XSync (display, False);
        }

        for (auto w : alive)
            ::XDestroyWindow (display, w);
        ::XCloseDisplay (display);
        // Cleared only after the connection is closed.
        running = false;
    }
} // namespace nerio::test
