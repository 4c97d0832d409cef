#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::ui
{
    /** What a menu window does to the windows around it, for every menu and
        combo box list drawn with one look-and-feel, which hands each menu
        window here as the framework makes it.

        As a menu opens, every tooltip of the process hides: a tip would stay
        on screen behind the menu (the framework's tooltip window ignores a
        mouse over another window).

        As a menu window goes, the process's other windows redraw the part it
        covered. A menu closed by a choice is destroyed from the callback that
        runs the choice, and on Linux the framework waits for that (XSync):
        the expose events land in the display library's queue instead of on
        the connection, where the message loop never looks until some other
        input arrives, and the menu's pixels stay on screen. The redraw does
        not depend on those events.

        Message thread only. */
    class MenuSurroundings : private juce::ComponentListener
    {
    public:
        MenuSurroundings() = default;
        ~MenuSurroundings() override;

        /** A menu window the framework has just made, not shown yet. */
        void menuWindowMade (juce::Component& menuWindow);

    private:
        void componentBeingDeleted (juce::Component& menuWindow) override;

        juce::Array<juce::Component::SafePointer<juce::Component>> menuWindows;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuSurroundings)
    };
} // namespace loom5::ui
