/*
 * Hides every tooltip window on the desktop when a menu window is made, and keeps the menu windows
 * it listens to. When one of them is deleted, each other desktop window repaints the part of
 * itself that the menu covered.
 */
#include "kit/MenuSurroundings.h"

namespace loom5::ui
{
    namespace
    {
        // Walks the component and all its descendants depth first, so a tooltip window nested
        // anywhere inside a desktop window is hidden too.
        void hideTipsIn (juce::Component& component)
        {
            if (auto* tips = dynamic_cast<juce::TooltipWindow*> (&component))
                tips->hideTip();

            for (auto* child : component.getChildren())
                hideTipsIn (*child);
        }
    } // namespace

    MenuSurroundings::~MenuSurroundings()
    {
        // A SafePointer goes null once its window is deleted, so only windows still alive are
        // unhooked here.
        for (auto& window : menuWindows)
            if (window != nullptr)
                window->removeComponentListener (this);
    }

    void MenuSurroundings::menuWindowMade (juce::Component& menuWindow)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            hideTipsIn (*desktop.getComponent (i));

        // Dropping dead entries before each add keeps the list from growing with every menu ever
        // opened.
        menuWindows.removeIf ([] (auto& window)
                              { return window == nullptr; });
        menuWindows.add (&menuWindow);
        menuWindow.addComponentListener (this);
    }

    void MenuSurroundings::componentBeingDeleted (juce::Component& menuWindow)
    {
        // The whole area the menu covered on the screen, in whichever window
        // holds it: the editor's, a host's, another menu's.
        const auto covered = menuWindow.getScreenBounds();
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != &menuWindow)
                if (const auto area = window->getLocalArea (nullptr, covered).getIntersection (window->getLocalBounds()); ! area.isEmpty())
                    window->repaint (area);
    }
} // namespace loom5::ui
