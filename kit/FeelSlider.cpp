/*
 * Wraps juce::Slider so that its own handlers decide what reaches the base slider. A plain left
 * press runs the owner's hook through prepareInteraction. It then applies a reset click, or hands
 * the press to the base slider together with a virtual drag position that shrinks movement while
 * the fine modifier is held. Wheel and arrow-key steps share one ScopedDragNotification in
 * stepNotification, and a 60 ms timer closes it once stepIdleMs passes with no step. Both the hook
 * and the listeners may delete the slider, so every call out is followed by a SafePointer check,
 * and busy refuses re-entry while the hook runs. InteractionScope sets inOwnGesture so that
 * startedDragging can tell the slider's own drags from others.
 */
#include "kit/FeelSlider.h"

namespace loom5::ui
{
    namespace
    {
        bool isPlainLeftPress (const juce::ModifierKeys& mods) noexcept
        {
            // A press that also holds the right button does not count as plain.
            return mods.isLeftButtonDown() && ! mods.isRightButtonDown();
        }

        bool holdsFineModifier (const juce::ModifierKeys& mods) noexcept
        {
            // Checks the first flag of the host pair, which is the fine-drag modifier.
            return (mods.getRawFlags() & hostGestureModifiers().first) != 0;
        }
    } // namespace

    /** Marks the slider as driving the base slider itself for as long as it
        lives; restores the previous mark if the slider survived. */
    class FeelSlider::InteractionScope
    {
    public:
        // The previous mark is saved rather than writing false on exit, so a nested scope leaves
        // an outer scope's mark in place.
        explicit InteractionScope (FeelSlider& s) : slider (&s), previous (s.inOwnGesture) { s.inOwnGesture = true; }

        ~InteractionScope()
        {
            // The pointer is null when the slider was deleted inside the scope, and then nothing
            // is written.
            if (slider != nullptr)
                slider->inOwnGesture = previous;
        }

    private:
        juce::Component::SafePointer<FeelSlider> slider;
        bool previous;
    };

    FeelSlider::~FeelSlider()
    {
        // The timer is stopped first so that no callback runs while the object is torn down.
        // Resetting stepNotification closes any open step drag for the listeners.
        stopTimer();
        stepNotification.reset();
        onBeforeInteraction = nullptr;
    }

    bool FeelSlider::prepareInteraction (bool endPendingStep)
    {
        // busy stays true while the hook runs, so a call made from inside the hook is refused.
        if (busy)
            return false;

        // self turns null if endStepGesture or the hook deletes the slider; the method then
        // returns without touching any member.
        juce::Component::SafePointer<FeelSlider> self (this);
        busy = true;

        if (endPendingStep)
        {
            endStepGesture();
            if (self == nullptr)
                return false;
        }

        // The hook is called through a copy, so the callable survives even if it clears or
        // replaces onBeforeInteraction.
        if (auto hook = onBeforeInteraction)
            hook();

        if (self == nullptr)
            return false;

        busy = false;
        // Enabled state is read after the hook because the hook may disable the slider.
        return isEnabled();
    }

    void FeelSlider::endStepGesture()
    {
        stopTimer();

        // Moved out first: the end of the drag runs listeners that may delete us.
        auto notification = std::move (stepNotification);
        // stepNotification is already null when this reset ends the drag, so a listener that
        // re-enters sees no open step drag.
        notification.reset();
    }

    void FeelSlider::mouseDown (const juce::MouseEvent& event)
    {
        // Presses are ignored while the owner's hook is running.
        if (busy)
            return;

        // Cleared first, so a press that is refused or becomes a reset leaves the later drag and
        // mouse-up ignored.
        pressHandedToBase = false;
        juce::Component::SafePointer<FeelSlider> self (this);

        // Any other button combination closes a pending step drag and goes straight to the base
        // slider, with no hook and no fine drag.
        if (! isPlainLeftPress (event.mods))
        {
            endStepGesture();
            if (self != nullptr)
            {
                pressHandedToBase = true;
                juce::Slider::mouseDown (event);
            }
            return;
        }

        // Passing true closes a pending step drag first, so a step drag and a mouse drag never
        // overlap.
        if (! prepareInteraction (true))
            return;

        // Marks the drag that the base slider starts as the slider's own, so startedDragging does
        // not run the hook a second time.
        InteractionScope scope (*this);

        // The mouse buttons are stripped and the flags must equal the reset modifier exactly.
        // Outside Pro Tools, Ctrl+click resets but Shift+Ctrl+click does not.
        if (isDoubleClickReturnEnabled() && event.mods.withoutMouseButtons().getRawFlags() == hostGestureModifiers().second)
        {
            applyResetClick();
            // The press is not handed to the base slider, so the drag and mouse-up that follow are
            // ignored.
            return;
        }

        // Both positions start at the press; from then on only the virtual one moves, by scaled
        // deltas.
        lastMousePosition = virtualDragPosition = event.position;
        fineDrag = holdsFineModifier (event.mods);
        pressHandedToBase = true;
        juce::Slider::mouseDown (event);
    }

    void FeelSlider::applyResetClick()
    {
        // One complete drag around the change, so an attachment makes one gesture.
        juce::Slider::ScopedDragNotification drag (*this);
        // With a synchronous notification inside the drag record, listeners see a drag start, one
        // value change, and a drag end.
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
    }

    void FeelSlider::mouseDrag (const juce::MouseEvent& event)
    {
        if (! pressHandedToBase)
            return;

        // The modifier is read again on each event, so toggling it mid-drag changes only the
        // deltas that follow and the value does not jump. With fineDragScale 0.1, a 20 px move
        // adds 2 px.
        fineDrag = holdsFineModifier (event.mods);
        const auto scale = fineDrag ? static_cast<float> (feel.fineDragScale) : 1.0f;
        virtualDragPosition += (event.position - lastMousePosition) * scale;
        lastMousePosition = event.position;

        // The virtual position keeps tracking while the slider is disabled; only forwarding to the
        // base stops.
        if (isEnabled())
            juce::Slider::mouseDrag (event.withNewPosition (virtualDragPosition));
    }

    void FeelSlider::mouseUp (const juce::MouseEvent& event)
    {
        if (! pressHandedToBase)
            return;

        pressHandedToBase = false;
        juce::Component::SafePointer<FeelSlider> self (this);
        // The drag ends at the virtual position, which matches the last forwarded drag. Listeners
        // of the drag end may delete the slider.
        juce::Slider::mouseUp (event.withNewPosition (virtualDragPosition));

        if (self != nullptr)
            fineDrag = false;
    }

    void FeelSlider::mouseDoubleClick (const juce::MouseEvent& event)
    {
        if (busy)
            return;

        // Double-clicks that are not plain go to the base slider only while it is enabled, with no
        // hook.
        if (! isPlainLeftPress (event.mods))
        {
            if (isEnabled())
                juce::Slider::mouseDoubleClick (event);
            return;
        }

        if (! prepareInteraction (true))
            return;

        InteractionScope scope (*this);
        juce::Slider::mouseDoubleClick (event);
    }

    double FeelSlider::snapValue (double attemptedValue, DragMode dragMode)
    {
        // A fine drag skips snapping so that it can land between grid points. Values that do not
        // come from a drag are never snapped here.
        if (dragMode == notDragging || fineDrag)
            return attemptedValue;

        return snapDraggedValue (attemptedValue, feel);
    }

    void FeelSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        // Disabled, wheel-less and multi-value sliders keep the base slider's wheel behaviour.
        if (! isEnabled() || ! isScrollWheelEnabled() || isTwoValue() || isThreeValue())
        {
            juce::Slider::mouseWheelMove (event, wheel);
            return;
        }

        const auto stamp = event.eventTime.toMilliseconds();
        // A second event with the same millisecond stamp is dropped.
        if (stamp == lastWheelEventTime)
            return;

        lastWheelEventTime = stamp;

        // Wheel movement during a mouse press, and any empty or inverted range, are ignored. The
        // timestamp is still recorded above.
        if (event.mods.isAnyMouseButtonDown() || getMaximum() <= getMinimum())
            return;

        const auto steps = wheelSteps.steps (wheel, stamp);

        if (steps == 0)
        {
            // A movement too small for a step still counts as activity.
            if (stepNotification != nullptr)
                lastStepMs = juce::Time::getMillisecondCounter();
            return;
        }

        juce::Component::SafePointer<FeelSlider> self (this);
        // Closes an open text editor and keeps what was typed. That may notify listeners, which
        // can delete the slider.
        hideTextBox (false);

        if (self != nullptr)
            stepBy (steps, event.mods.isShiftDown());
    }

    bool FeelSlider::keyPressed (const juce::KeyPress& key)
    {
        if (! isEnabled())
            return false;

        const auto mods = key.getModifiers();
        // Keys combined with Ctrl, Alt or Command return false so that other handlers receive
        // them.
        if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;

        const auto code = key.getKeyCode();
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
            stepBy (1, mods.isShiftDown());
        else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
            stepBy (-1, mods.isShiftDown());
        else
            return false;

        return true;
    }

    void FeelSlider::stepBy (int count, bool fine)
    {
        if (busy || ! isEnabled() || count == 0)
            return;

        // The hook runs only for the first step of a burst; later steps join the drag that is
        // already open.
        if (stepNotification == nullptr && ! prepareInteraction (false))
            return;

        juce::Component::SafePointer<FeelSlider> self (this);
        // Opening the drag record calls startedDragging; this scope makes that call return early.
        InteractionScope scope (*this);
        lastStepMs = juce::Time::getMillisecondCounter();

        if (stepNotification == nullptr)
        {
            // Also read by startedDragging, so the drag start made here never ends the step drag
            // being opened.
            creatingNotification = true;
            auto notification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);

            if (self == nullptr)
            {
                // A listener deleted us while the drag began: ending the drag
                // would touch the deleted slider, so the record is let go.
                notification.release();
                return;
            }

            creatingNotification = false;
            stepNotification = std::move (notification);
        }

        // One 60 ms timer per burst polls how long it has been since the last step.
        if (! isTimerRunning())
            startTimer (60);

        // Only the sign of count sets the direction; each pass steps from the previous pass's
        // result.
        const auto direction = count > 0 ? 1 : -1;
        auto value = getValue();

        for (int i = 0; i < std::abs (count); ++i)
        {
            if (feel.mode == 0)
            {
                const auto stepSize = feelStepSize (feel, fine);
                // A step of zero or less stops the loop; the value reached so far is still set.
                if (stepSize <= 0.0)
                    break;

                // Mode 0 steps in proportion of length, so the slider's skew applies. With step
                // 0.05 and proportion 0.12 going up, stepIndex(2.4) gives 3, so the new proportion
                // is 0.15.
                value = proportionOfLengthToValue (stepNormalisedPosition (valueToProportionOfLength (value), direction, stepSize));
            }
            else
            {
                value = applyFeelStep (value, direction, feel, fine, getMinimum(), getMaximum());
            }
        }

        // One setValue per call, so a multi-step wheel event reaches listeners as a single change.
        setValue (value, juce::sendNotificationSync);
    }

    void FeelSlider::timerCallback()
    {
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
        // The drag closes 400 ms after the last step, checked at 60 ms granularity.
        if (juce::Time::getMillisecondCounter() - lastStepMs >= stepIdleMs)
            endStepGesture();
    }

    void FeelSlider::startedDragging()
    {
        // Drags started by the slider's own handlers are skipped.
        if (inOwnGesture)
            return;

        juce::Component::SafePointer<FeelSlider> self (this);

        // A drag started by any other path closes an open step drag first. creatingNotification
        // excludes the step drag's own start.
        if (! creatingNotification && stepNotification != nullptr)
        {
            endStepGesture();
            if (self == nullptr)
                return;
        }

        // Then the owner's hook runs, as it does in prepareInteraction.
        if (auto hook = onBeforeInteraction)
            hook();
    }
} // namespace loom5::ui
