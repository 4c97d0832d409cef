#pragma once

#include "editor/HiddenWindowWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nerio::ui
{
    /** Whether a component is showing (visible with all its parents, on the
        desktop, and its window not hidden, withdrawn or minimised), kept up to
        date from the framework's visibility and hierarchy notifications and
        from the window system's notices, so that asking costs nothing.

        Component::isShowing asks the window system whether the window is
        minimised. On Linux that is a round trip to the X server, and a round
        trip reads every event already sent to the application off the socket
        into Xlib's queue, where the framework's event loop does not look until
        the socket has something new (QueuedInputWake hands them over, at the
        cost of one more wake of the loop): nothing that runs every frame
        should ask. The framework also never
        tells a component on Linux that its window was minimised, or that a
        host hid the window it sits in (a plug-in window "closed" by its
        host is only unmapped). So this follows the window's state through a
        HiddenWindowWatch and never asks: code that runs every frame or on a
        timer asks this instead.
        Message thread only. */
    class ShowingWatcher : private juce::ComponentListener
    {
    public:
        /** onChange runs whenever the answer changes. */
        explicit ShowingWatcher (juce::Component& watched, std::function<void()> onChange = {});
        ~ShowingWatcher() override;

        bool isShowing() const noexcept { return showing; }

    private:
        void componentVisibilityChanged (juce::Component&) override { update(); }
        void componentParentHierarchyChanged (juce::Component&) override;
        void componentBeingDeleted (juce::Component&) override;

        /** Listens to the component and every parent it has now. */
        void listenToParents();
        void stopListening();
        /** Follows the window the component now sits in. */
        void followWindow();
        void update();

        juce::Component* watched;
        juce::Array<juce::Component*> listenedTo;
        std::function<void()> onChange;
        void* followedWindow = nullptr;
        std::unique_ptr<HiddenWindowWatch> hiddenWatch;
        bool showing = false;
    };
} // namespace nerio::ui
