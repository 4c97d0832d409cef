#pragma once

#include <X11/Xlib.h>

namespace nerio::test
{
    /** A window manager creates these atoms when it starts; the framework only
        looks them up, so on a bare virtual display they must exist before its
        first window opens. The connection stays open for the whole run: the
        display server forgets its atoms when its last client leaves. Returns
        false when there is no display. */
    inline bool prepareBareXDisplay()
    {
        static ::Display* const display = []
        {
            auto* opened = ::XOpenDisplay (nullptr);

            if (opened != nullptr)
                for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE" })
                    ::XInternAtom (opened, atom, False);

            return opened;
        }();

        return display != nullptr;
    }
} // namespace nerio::test
