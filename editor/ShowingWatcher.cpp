#include "editor/ShowingWatcher.h"

namespace nerio::ui
{
    ShowingWatcher::ShowingWatcher (juce::Component& watched)
        : juce::ComponentMovementWatcher (&watched)
    {
        update();
    }

    void ShowingWatcher::update()
    {
        // Only when the framework reports a change: rare enough that its one
        // question to the window system does no harm.
        if (auto* c = getComponent())
            showing = c->isShowing();
    }
} // namespace nerio::ui
