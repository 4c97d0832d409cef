#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nerio::ui
{
    /** Size limits of a top-level window for the window manager, in the
        window's logical pixels: whatever the window manager's own resizing
        does (a drag with a modifier key, a tiling layout, another program's
        request) stays within them and keeps the aspect of the area inside
        the fixed parts. */
    struct WindowSizeHints
    {
        juce::Point<int> minimum, maximum;
        juce::Point<int> fixedParts; // the window's parts that do not scale: title bar, borders
        juce::Point<int> aspect;     // width : height of the rest; zero for none
    };

    /** Hands the hints to the window manager for the peer's window, keeping
        the position and size the framework last asked for. On X11 these are
        the window's WM_NORMAL_HINTS, which the framework replaces each time it
        moves or resizes a window: call again after every move and resize. Does
        nothing on other platforms. */
    void setWindowSizeHints (juce::ComponentPeer&, const WindowSizeHints&);
} // namespace nerio::ui
