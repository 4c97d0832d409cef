#pragma once

#include "kit/FeelSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace loom5::ui
{
    /** The kit's slider: a finer drag with the host's fine modifier, a reset
        with the host's reset click, drag snapping with a detent, and wheel and
        arrow-key steps on the grid of its FeelSpec. A burst of steps reaches the
        listeners as one drag (a parameter attachment makes one host gesture of
        it) that ends 400 ms after the last step. The owner's hook runs before
        every interaction and may delete the slider. Message thread only. */
    class FeelSlider : public juce::Slider,
                       private juce::Timer
    {
    public:
        FeelSlider() = default;
        ~FeelSlider() override;

        /** Runs the owner hook once, guarded against re-entry; true when the
            interaction may go on (the slider still exists and is enabled). */
        bool prepareInteraction (bool endPendingStep);

        /** count steps (the sign is the direction) as part of one step drag. */
        void stepBy (int count, bool fine);

        /** Closes an open step drag now; the listeners see its end. */
        void endStepGesture();

        /** True while a burst of wheel or key steps holds a drag open. */
        bool isStepGestureOpen() const noexcept { return stepNotification != nullptr; }

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;

        std::function<void()> onBeforeInteraction;
        FeelSpec feel;

    protected:
        void startedDragging() override;
        double snapValue (double attemptedValue, DragMode dragMode) override;

    private:
        class InteractionScope;

        void timerCallback() override;
        void applyResetClick();

        WheelStepAccumulator wheelSteps;
        juce::Point<float> virtualDragPosition;
        juce::Point<float> lastMousePosition;
        bool fineDrag = false;
        std::unique_ptr<juce::Slider::ScopedDragNotification> stepNotification;
        bool creatingNotification = false;
        bool busy = false;
        bool inOwnGesture = false;
        // Only a press that the base slider saw may drag it: its own drag state
        // outlives the press, and a drag after a reset click or a refused press
        // would otherwise change the value outside any drag notification.
        bool pressHandedToBase = false;
        std::uint32_t lastStepMs = 0;
        std::uint32_t stepIdleMs = 400;
        std::int64_t lastWheelEventTime = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeelSlider)
    };
} // namespace loom5::ui
