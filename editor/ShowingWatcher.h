#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nerio::ui
{
    /** Whether a component is showing (visible with all its parents, on the
        desktop and not minimised), kept up to date from the framework's
        visibility, hierarchy and minimise notifications, so that asking costs
        nothing.

        Component::isShowing asks the window system whether the window is
        minimised. On Linux that is a round trip to the X server, and a round
        trip reads every event already sent to the application off the socket
        into Xlib's queue, where the framework's event loop does not look until
        the socket has something new: a key press that arrived during one
        stays unhandled until the pointer moves. Code that runs every frame or
        on a timer asks this instead. Message thread only. */
    class ShowingWatcher : private juce::ComponentMovementWatcher
    {
    public:
        explicit ShowingWatcher (juce::Component& watched);

        bool isShowing() const noexcept { return showing; }

    private:
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;

        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { update(); }
        void componentVisibilityChanged() override { update(); }
        void update();

        bool showing = false;
    };
} // namespace nerio::ui
