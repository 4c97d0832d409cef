#pragma once

#include <X11/Xlib.h>

namespace nerio::test
{
    /** A window manager creates these atoms when it starts; the framework only
        looks them up (and then writes window properties with atom 0, which the
        server refuses), so on a bare virtual display they must exist before the
        framework opens its first window. They live as long as any client stays
        connected to the display. */
    inline void internWindowManagerAtoms (::Display* display)
    {
        if (display != nullptr)
            for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE",
                                       "_NET_WM_NAME", "UTF8_STRING" })
                ::XInternAtom (display, atom, False);
    }
}
