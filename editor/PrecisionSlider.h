#pragma once

#include "kit/FeelSlider.h"

#include <functional>
#include <optional>

namespace nerio::ui
{
    /** The rotary control of an exact knob: the kit's feel slider with the
        owner's question hook and guard in front of every press, double-click,
        wheel step and key. A drag it accepted can be ended from outside (focus
        loss, hiding, another control taking over), which ends its host gesture
        at once. Message thread only. */
    class PrecisionSlider : public loom5::ui::FeelSlider
    {
    public:
        PrecisionSlider() = default;
        ~PrecisionSlider() override;

        /** Ends the step gesture and an open mouse drag. May delete the slider. */
        void endGesture();

        /** The slider and its parents are enabled and the guard allows. */
        bool mayInteract() const;

        /** Asked before a press, double-click, wheel step or key; may delete the slider. */
        std::function<bool()> coordinationHook;
        /** Owner's guard: an interaction goes ahead only when it is empty or true. */
        std::function<bool()> canInteract;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void visibilityChanged() override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusLost (FocusChangeType) override;

    private:
        /** The checks and the hook in front of a press or a double-click; true
            when the press may go on (the slider still exists). */
        bool acceptPress (const juce::MouseEvent& event);

        bool dragging = false;
        std::optional<juce::MouseEvent> lastPress;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrecisionSlider)
    };
} // namespace nerio::ui
