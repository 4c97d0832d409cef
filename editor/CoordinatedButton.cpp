#include "editor/CoordinatedButton.h"

#include "editor/CoordinationHook.h"

namespace nerio::ui
{
    CoordinatedButton::CoordinatedButton (const juce::String& buttonText) : juce::TextButton (buttonText)
    {
    }

    CoordinatedButton::~CoordinatedButton()
    {
        coordinationHook = nullptr;
    }

    void CoordinatedButton::clicked (const juce::ModifierKeys&)
    {
        // Nothing follows here; the framework itself stops before the
        // listeners and onClick when the hook deleted the button.
        runCoordinationHook (*this, coordinationHook);
    }
} // namespace nerio::ui
