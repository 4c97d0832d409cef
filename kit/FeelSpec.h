#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

namespace loom5::ui
{
    /** How one value control steps, drags, snaps and resets. A plain record,
        copied by value into every control that uses it. */
    struct FeelSpec
    {
        /** 0: steps are fractions of the normalised 0..1 travel (the parameter's
            skew applies); 1: linear grid anchor + k * step in value units;
            2: ratio grid anchor * step^k. */
        std::int32_t mode = 0;
        /** Coarse step: a fraction of the travel, a value increment, or a
            ratio above 1, depending on mode. */
        double step = 0.05;
        /** Fine step, in the same units as step. */
        double fineStep = 0.01;
        /** Grid origin (mode 1) or reference value (mode 2, where 0 or less
            counts as 1); unused in mode 0. */
        double anchor = 0.0;
        /** Mouse movement factor while the fine-drag modifier is held. */
        double fineDragScale = 0.1;
        /** Drag snapping grid in value units, counted from 0; 0 or less
            switches drag snapping off, detent included. */
        double snapInterval = 0.0;
        /** A dragged value at most this far from a grid point lands on it. */
        double snapTolerance = 0.15;
        /** A value that catches a drag. */
        double detentValue = 0.0;
        /** Catch distance around detentValue; 0 or less means no detent. */
        double detentTolerance = 0.0;
        /** A double-click (and the reset click) returns to defaultValue. */
        bool doubleClickResets = true;
        /** The value of a reset. */
        double defaultValue = 0.0;
    };

    /** The fine-drag modifier and the reset-click modifier, as
        juce::ModifierKeys flags, for the host this process runs in. Pro Tools
        has its own habits (Ctrl for fine, Alt for reset); everywhere else fine
        is Shift and reset is Ctrl. The host is looked up once per process. */
    std::pair<int, int> hostGestureModifiers();

    /** The modifier pair for a host that is, or is not, Pro Tools. */
    std::pair<int, int> gestureModifiersFor (bool hostIsProTools) noexcept;

    /** The next grid index from a position in grid units, direction +1 or -1:
        one further from a point on the grid, and only to the nearest point in
        the step's direction from a position between points. */
    double stepIndex (double position, int direction) noexcept;

    /** The coarse or the fine step of a spec. */
    double feelStepSize (const FeelSpec& spec, bool fine) noexcept;

    /** One step along the normalised travel (mode 0) of stepSize, which must be
        greater than 0; the result stays in [0, 1]. */
    double stepNormalisedPosition (double position, int direction, double stepSize) noexcept;

    /** One step of a linear (mode 1) or ratio (mode 2) grid, clamped to the
        range, whose bounds may come in either order. Any other mode, and a
        step that cannot move (0 or less in mode 1, 1 or less in mode 2), leave
        the value where it is, apart from the clamp. */
    double applyFeelStep (double value, int direction, const FeelSpec& spec, bool fine, double rangeStart, double rangeEnd) noexcept;

    /** Where a value proposed by a mouse drag lands: the detent first, then the
        snapping grid; unchanged when neither catches it or snapping is off.
        Steps, resets and typed values never pass through here. */
    double snapDraggedValue (double value, const FeelSpec& spec) noexcept;

    /** Turns mouse-wheel events into whole steps. A notched wheel gives at
        least one step per event; a smooth one carries the part of a step not
        yet taken to the next event, dropped on a reversal or after a pause. */
    struct WheelStepAccumulator
    {
        /** Part of a smooth movement not yet turned into a step. */
        float remainder = 0.0f;
        /** Time of the last wheel event, in the caller's milliseconds. */
        std::int64_t lastEventMs = 0;

        /** The signed number of whole steps in one event (positive = up). */
        int steps (const juce::MouseWheelDetails& wheel, std::int64_t nowMs) noexcept;
    };
} // namespace loom5::ui
