/*
 * Turns a click, an arrow key or a wheel step into a target segment index, limits it to the
 * segments, and passes it to selectIndex. selectIndex does nothing when the target is the current
 * segment, then asks the hook, then checks that the selector is enabled, and only then writes the
 * parameter as one gesture. currentIndex reads the index back from the parameter each time, so the
 * selector stores no index of its own.
 */
#include "editor/CoordinatedSelector.h"

#include "editor/CoordinationHook.h"
#include "kit/KitMath.h"
#include "kit/ParameterValueEntry.h"

namespace nerio::ui
{
    CoordinatedSelector::CoordinatedSelector (juce::RangedAudioParameter& p, const juce::StringArray& segmentLabels, bool isVertical, const juce::String& captionText)
        : loom5::glass::SegmentSelector (p, segmentLabels, isVertical, captionText),
          parameter (p),
          segmentCount (segmentLabels.size())
    {
    }

    CoordinatedSelector::~CoordinatedSelector()
    {
        coordinationHook = nullptr;
    }

    std::int32_t CoordinatedSelector::currentIndex() const
    {
        const auto& range = parameter.getNormalisableRange();
        // The normalised value is limited to 0..1, mapped into the parameter's own range, snapped
        // to a legal value and rounded. For example, in a 0..4 range a normalised 0.5 gives 2.
        const auto value = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
        return (std::int32_t) loom5::ui::roundHalfAway ((double) value);
    }

    std::int32_t CoordinatedSelector::limitToSegments (std::int32_t index) const noexcept
    {
        // The jmax keeps the upper bound at 0 or more, so with no segments every index limits to
        // 0.
        return juce::jlimit (0, juce::jmax (segmentCount - 1, 0), index);
    }

    void CoordinatedSelector::selectIndex (std::int32_t index)
    {
        // This comes before the hook, so reselecting the current segment never asks the owner.
        if (index == currentIndex())
            return;

        // The hook is asked before isEnabled because it may delete the selector;
        // askCoordinationHook returns false then, and the short-circuit keeps isEnabled from
        // running on a dead object.
        if (! askCoordinationHook (*this, coordinationHook) || ! isEnabled())
            return;

        // Once begun, the gesture is ended even when a host callback deleted
        // the selector: the parameter belongs to the processor and outlives it.
        loom5::ui::setParameterAsGesture (parameter, nullptr, (float) index, juce::Component::SafePointer<juce::Component> (this));
    }

    void CoordinatedSelector::mouseDown (const juce::MouseEvent& event)
    {
        if (! isEnabled() || ! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown())
            return;

        const auto position = event.getPosition();
        const auto width = getWidth();
        // A width of 0 or less would divide by zero below, and a press dragged outside the bounds
        // is not a segment.
        if (width <= 0 || position.x < 0 || position.x >= width || position.y < 0 || position.y >= getHeight())
            return;

        // Every row counts, a caption row included: the product's selectors have none.
        selectIndex (limitToSegments ((std::int32_t) ((std::int64_t) segmentCount * position.x / width)));
    }

    bool CoordinatedSelector::keyPressed (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        const auto code = key.getKeyCode();
        const auto delta = (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)      ? -1
                           : (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey) ? 1
                                                                                                   : 0;

        // Arrows held with a modifier, and all other keys, return false so a parent can use them.
        if (delta == 0 || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || ! isEnabled())
            return false;

        // Used also at either end, where the index does not move.
        selectIndex (limitToSegments (currentIndex() + delta));
        return true;
    }

    void CoordinatedSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& details)
    {
        if (! isEnabled())
            return;

        // wheelSteps builds whole steps from the wheel deltas and the current time; a small
        // movement may give 0, and that selects nothing.
        const auto steps = wheelSteps.steps (details, juce::Time::currentTimeMillis());
        if (steps != 0)
            selectIndex (limitToSegments (currentIndex() - steps)); // wheel up: the previous segment
    }
} // namespace nerio::ui
