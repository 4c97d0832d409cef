#include "support/ClickToFocus.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

namespace nerio::test
{
    ClickToFocus::ClickToFocus (unsigned long frameIn, unsigned long clientIn) : frame (frameIn), client (clientIn)
    {
        auto* display = ::XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        // Held synchronously, as a window manager's passive grab: the pointer
        // waits until the press is handed on.
        ::XGrabButton (display, AnyButton, AnyModifier, frame, False, ButtonPressMask, GrabModeSync, GrabModeAsync, None, None);
        ::XSync (display, False);
        running = true;
        thread = std::thread ([this, display]
                              { run (display); });
    }

    ClickToFocus::~ClickToFocus()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void ClickToFocus::run (void* d)
    {
        auto* display = static_cast<::Display*> (d);
        while (! stop)
        {
            while (::XPending (display) > 0)
            {
                ::XEvent event {};
                ::XNextEvent (display, &event);
                if (event.type != ButtonPress)
                    continue;

                ::XSetInputFocus (display, client, RevertToPointerRoot, event.xbutton.time);
                // A busy window manager's pace: the client has seen the focus
                // go long before the click arrives.
                ::XSync (display, False);
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
                ::XAllowEvents (display, ReplayPointer, event.xbutton.time);
                ::XSync (display, False);
                ++count;
            }

            pollfd connection { ConnectionNumber (display), POLLIN, 0 };
            ::poll (&connection, 1, 5);
        }

        ::XUngrabButton (display, AnyButton, AnyModifier, frame);
        ::XCloseDisplay (display);
    }
} // namespace nerio::test
