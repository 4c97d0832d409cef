#include "support/BareXDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

namespace nerio::test
{
    BareXDisplay::BareXDisplay()
    {
        // A loaded display server can refuse a connection for a moment.
        ::Display* connection = nullptr;
        for (int attempt = 0; attempt < 50 && connection == nullptr; ++attempt)
        {
            connection = ::XOpenDisplay (nullptr);
            if (connection == nullptr && ::getenv ("DISPLAY") != nullptr)
                ::usleep (20000);
            else
                break;
        }

        if (connection == nullptr)
            return;

        // The atoms a window manager would have made that the framework reads.
        for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE", "UTF8_STRING", "_NET_WM_NAME", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
            ::XInternAtom (connection, atom, False);

        ::XSync (connection, False);
        display = connection;
    }

    BareXDisplay::~BareXDisplay()
    {
        if (display != nullptr)
            ::XCloseDisplay (static_cast<::Display*> (display));
    }
} // namespace nerio::test
