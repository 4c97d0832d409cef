/*
 * Puts the owner's guard and coordination hook in front of every slider interaction, and lets
 * outside code end a drag. acceptPress checks the enabled state, the guard, a plain left press and
 * the hook, then ends any running gesture before the base slider sees the press. mouseDown stores
 * the event, and mouseDrag replaces it with the latest one, so endGesture can replay it as a
 * release that ends the base drag and its host gesture. Focus loss and hiding call endGesture.
 */
#include "editor/PrecisionSlider.h"

#include "editor/CoordinationHook.h"

namespace nerio::ui
{
    using SafeSlider = juce::Component::SafePointer<PrecisionSlider>;

    PrecisionSlider::~PrecisionSlider()
    {
        // Clearing both callbacks releases whatever they capture before the base slider is torn
        // down.
        coordinationHook = nullptr;
        canInteract = nullptr;
    }

    bool PrecisionSlider::mayInteract() const
    {
        return isEnabled() && guardAllows (canInteract);
    }

    bool PrecisionSlider::acceptPress (const juce::MouseEvent& event)
    {
        if (! isEnabled() || ! guardAllows (canInteract))
            return false;

        // Only a left press with no right button held may start a drag; other buttons are refused.
        if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown())
            return false;

        if (! askCoordinationHook (*this, coordinationHook))
            return false;

        // endGesture may delete the slider, so the safe pointer is checked before mayInteract
        // reads it again.
        const SafeSlider self (this);
        endGesture();
        return self != nullptr && mayInteract();
    }

    void PrecisionSlider::mouseDown (const juce::MouseEvent& event)
    {
        if (! acceptPress (event))
            return;

        dragging = true;
        lastPress.reset();
        lastPress.emplace (event);
        FeelSlider::mouseDown (event);
    }

    void PrecisionSlider::mouseDrag (const juce::MouseEvent& event)
    {
        // A drag whose press was refused, or one that endGesture already closed, passes nothing on
        // to the base slider.
        if (! dragging)
            return;

        lastPress.reset();
        lastPress.emplace (event);
        FeelSlider::mouseDrag (event);
    }

    void PrecisionSlider::mouseUp (const juce::MouseEvent& event)
    {
        if (! dragging)
            return;

        dragging = false;
        lastPress.reset();
        FeelSlider::mouseUp (event);
    }

    void PrecisionSlider::mouseDoubleClick (const juce::MouseEvent& event)
    {
        if (acceptPress (event))
            FeelSlider::mouseDoubleClick (event);
    }

    void PrecisionSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        if (! isEnabled() || ! guardAllows (canInteract))
            return;

        if (askCoordinationHook (*this, coordinationHook) && mayInteract())
            FeelSlider::mouseWheelMove (event, wheel);
    }

    bool PrecisionSlider::keyPressed (const juce::KeyPress& key)
    {
        if (! isEnabled() || ! guardAllows (canInteract))
            return false;

        if (! askCoordinationHook (*this, coordinationHook) || ! mayInteract())
            return false;

        return FeelSlider::keyPressed (key);
    }

    void PrecisionSlider::endGesture()
    {
        const SafeSlider self (this);
        endStepGesture();

        if (self == nullptr || ! dragging || ! lastPress.has_value())
            return;

        // The base slider's release ends the drag, and with it the host gesture.
        dragging = false;
        const juce::MouseEvent release (*lastPress);
        lastPress.reset();
        FeelSlider::mouseUp (release);
    }

    void PrecisionSlider::focusLost (FocusChangeType)
    {
        endGesture();
    }

    void PrecisionSlider::visibilityChanged()
    {
        if (! isVisible())
            endGesture();
    }
} // namespace nerio::ui
