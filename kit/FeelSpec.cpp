/*
 * Provides the grid arithmetic behind the slider's stepping, snapping and wheel handling as free
 * functions over a FeelSpec, plus the modifier pair for the current host. stepIndex is the shared
 * core: normalised, linear and ratio steps all map a value into grid units, take the next index
 * and map back. WheelStepAccumulator keeps its remainder and last event time between calls, so its
 * result depends on the events it saw before.
 */
#include "kit/FeelSpec.h"

#include "kit/KitMath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace loom5::ui
{
    namespace
    {
        // In grid units: a position within 0.001 of a grid point counts as on it, so rounding
        // error neither skips nor stalls a step.
        constexpr double onGridTolerance = 0.001;
        constexpr double smallestRatioInput = 0.000001;
        constexpr std::int64_t wheelCarryTimeoutMs = 500;
        constexpr double notchedWheelStep = 0.42;
        constexpr double smoothWheelStep = 0.06;
    } // namespace

    std::pair<int, int> gestureModifiersFor (bool hostIsProTools) noexcept
    {
        if (hostIsProTools)
            return { juce::ModifierKeys::commandModifier, juce::ModifierKeys::altModifier };

        return { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::commandModifier };
    }

    std::pair<int, int> hostGestureModifiers()
    {
        // Static, so the host type is read only on the first call.
        static const bool proTools = juce::PluginHostType().type == juce::PluginHostType::AvidProTools;
        return gestureModifiersFor (proTools);
    }

    double stepIndex (double position, int direction) noexcept
    {
        const auto nearest = roundHalfAwayToDouble (position);

        // Examples: position 2.0004 with direction +1 gives 3; position 2.4 gives 3 going up and 2
        // going down.
        if (std::abs (position - nearest) < onGridTolerance)
            return nearest + direction;

        return direction > 0 ? std::ceil (position) : std::floor (position);
    }

    double feelStepSize (const FeelSpec& spec, bool fine) noexcept
    {
        return fine ? spec.fineStep : spec.step;
    }

    double stepNormalisedPosition (double position, int direction, double stepSize) noexcept
    {
        return std::clamp (stepIndex (position / stepSize, direction) * stepSize, 0.0, 1.0);
    }

    double applyFeelStep (double value, int direction, const FeelSpec& spec, bool fine, double rangeStart, double rangeEnd) noexcept
    {
        const auto lo = std::min (rangeStart, rangeEnd);
        const auto hi = std::max (rangeStart, rangeEnd);
        const auto s = feelStepSize (spec, fine);

        if (spec.mode == 1 && s > 0.0)
        {
            // Example with anchor 0.5, step 0.25 and value 1.1 going up: 0.6 / 0.25 = 2.4, the
            // next index is 3, giving 1.25.
            value = stepIndex ((value - spec.anchor) / s, direction) * s + spec.anchor;
        }
        else if (spec.mode == 2 && s > 1.0)
        {
            const auto reference = spec.anchor > 0.0 ? spec.anchor : 1.0;
            // Uses a base-s logarithm. With s = 2, reference 1 and value 3 going up, log2(3) ≈
            // 1.58, the next index is 2, giving 4. The max keeps the log finite for values of zero
            // or below.
            const auto k = stepIndex (std::log (std::max (value, smallestRatioInput) / reference) / std::log (s), direction);
            value = std::pow (s, k) * reference;
        }

        return std::clamp (value, lo, hi);
    }

    double snapDraggedValue (double value, const FeelSpec& spec) noexcept
    {
        if (spec.snapInterval <= 0.0)
            return value;

        // The detent is checked before the grid, so it wins even when it lies off the grid.
        if (spec.detentTolerance > 0.0 && std::abs (value - spec.detentValue) <= spec.detentTolerance)
            return spec.detentValue;

        const auto gridPoint = roundHalfAwayToDouble (value / spec.snapInterval) * spec.snapInterval;
        // With interval 1 and tolerance 0.15, a value of 2.1 lands on 2 and 2.3 stays where it is.
        return std::abs (value - gridPoint) <= spec.snapTolerance ? gridPoint : value;
    }

    int WheelStepAccumulator::steps (const juce::MouseWheelDetails& wheel, std::int64_t nowMs) noexcept
    {
        // A movement to the right reads as a step down, as on a horizontal scale.
        auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

        if (wheel.isReversed)
            delta = -delta;

        if (delta == 0.0f)
            return 0;

        // A pause of more than 500 ms drops the carried part.
        if (nowMs - lastEventMs > wheelCarryTimeoutMs)
            remainder = 0.0f;

        lastEventMs = nowMs;

        if (! wheel.isSmooth)
        {
            remainder = 0.0f;
            // Notched events drop the carry. A delta of 0.9 gives round(2.14) = 2 steps.
            const auto n = std::max (1L, roundHalfAway (std::abs (delta) / notchedWheelStep));
            return static_cast<int> (delta < 0.0f ? -n : n);
        }

        auto carry = remainder;

        // A carry of the opposite sign is dropped when the wheel reverses.
        if (carry != 0.0f && (carry < 0.0f) != (delta < 0.0f))
            carry = 0.0f;

        const auto total = delta + carry;
        // The cast truncates toward zero, so the remainder keeps the sign of the movement.
        // Example: delta 0.1 plus carry 0.04 gives 0.14, which is 2 steps with 0.02 left over.
        const auto n = static_cast<int> (total / smoothWheelStep);
        remainder = static_cast<float> (total - n * smoothWheelStep);
        return n;
    }
} // namespace loom5::ui
