#include "support/BareXDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace nerio::test
{
    BareXDisplay::BareXDisplay()
    {
        auto* connection = ::XOpenDisplay (nullptr);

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
