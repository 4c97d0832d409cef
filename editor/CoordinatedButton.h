#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nerio::ui
{
    /** A text button that tells its owner before its command runs: the
        framework calls clicked before it notifies listeners and runs onClick,
        so the hook always comes first. A button cannot be refused; commands
        that must not run ask the owner again themselves. */
    class CoordinatedButton : public juce::TextButton
    {
    public:
        explicit CoordinatedButton (const juce::String& buttonText);
        ~CoordinatedButton() override;

        /** Runs before every click's command; may delete the button. */
        std::function<void()> coordinationHook;

    protected:
        using juce::Button::clicked;
        void clicked (const juce::ModifierKeys& modifiers) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoordinatedButton)
    };
} // namespace nerio::ui
