/*
 * Keeps a showing flag for one component without asking the window system. It listens to the
 * component and each of its current parents for visibility, hierarchy and deletion notices, and
 * follows the native window through a HiddenWindowWatch. It recomputes the flag in update and
 * calls onChange only when the flag flips. A hierarchy change drops every listener and rebuilds
 * both the chain and the window watch, since the parents and the window may both have changed.
 */
#include "editor/ShowingWatcher.h"

namespace nerio::ui
{
    ShowingWatcher::ShowingWatcher (juce::Component& component, std::function<void()> onChangeToUse)
        : watched (&component), onChange (std::move (onChangeToUse))
    {
        // Listeners and the window watch come first so update sees the current window; showing
        // starts false, so onChange already runs here when the component is showing.
        listenToParents();
        followWindow();
        update();
    }

    ShowingWatcher::~ShowingWatcher()
    {
        stopListening();
    }

    void ShowingWatcher::componentParentHierarchyChanged (juce::Component&)
    {
        // A new parent, or a window of its own or none: listen afresh.
        stopListening();
        listenToParents();
        followWindow();
        update();
    }

    void ShowingWatcher::componentBeingDeleted (juce::Component& component)
    {
        component.removeComponentListener (this);
        // Forgotten here so stopListening never touches a component that is being deleted.
        listenedTo.removeFirstMatchingValue (&component);

        // With the watched component gone, the flag falls to false and onChange runs if it was
        // true.
        if (&component == watched)
        {
            stopListening();
            watched = nullptr;
            hiddenWatch.reset();
            followedWindow = nullptr;
            update();
        }
    }

    void ShowingWatcher::listenToParents()
    {
        for (auto* c = watched; c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener (this);
            listenedTo.add (c);
        }
    }

    void ShowingWatcher::stopListening()
    {
        for (auto* c : listenedTo)
            c->removeComponentListener (this);
        listenedTo.clear();
    }

    void ShowingWatcher::followWindow()
    {
        auto* peer = watched != nullptr ? watched->getPeer() : nullptr;
        auto* window = peer != nullptr ? peer->getNativeHandle() : nullptr;
        // Same native window: the existing watch keeps its state instead of being rebuilt.
        if (window == followedWindow)
            return;

        followedWindow = window;
        hiddenWatch.reset();
        if (window != nullptr)
            hiddenWatch = std::make_unique<HiddenWindowWatch> (window, [this]
                                                               { update(); });
    }

    void ShowingWatcher::update()
    {
        auto now = watched != nullptr;

#if JUCE_LINUX
        // Visible up to a window on the desktop, and that window (and every
        // one it sits in) mapped and not minimised, without asking.
        for (auto* c = watched; now && c != nullptr; c = c->getParentComponent())
            now = c->isVisible() && (c->getParentComponent() != nullptr || c->isOnDesktop());
        now = now && ! (hiddenWatch != nullptr && hiddenWatch->isHidden());
#else
        now = now && watched->isShowing();
#endif

        if (now == showing)
            return;

        showing = now;
        if (onChange)
            onChange();
    }
} // namespace nerio::ui
