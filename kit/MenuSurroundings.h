#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::ui
{
    /** Hides every tooltip shown in the window that holds component: a menu
        opens over it, and a tip would stay on screen behind the menu (the
        framework's tooltip window ignores a mouse over another window).
        Message thread only. */
    void hideTooltipsBeforeMenu (juce::Component& component);

    /** Redraws the whole window that holds component once a menu over it has
        closed. A menu closed by a choice is destroyed from the callback that
        runs the choice, and on Linux the framework waits for that (XSync):
        the window's expose events land in the display library's queue
        instead of on the connection, where the message loop never looks until
        some other input arrives, and the menu's pixels stay on screen. The
        redraw does not depend on those events. Message thread only. */
    void redrawAfterMenu (juce::Component& component);
} // namespace loom5::ui
