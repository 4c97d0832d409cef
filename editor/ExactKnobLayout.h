#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nerio::ui
{
    /** Where an exact knob puts its parts. */
    struct ExactKnobLayout
    {
        juce::Rectangle<int> slider;
        juce::Rectangle<int> valueBox;
        juce::Rectangle<int> caption;
    };

    /** The parts of a knob of this size at layout scale s: the standard knob
        stacks name, knob and value box; the utility knob puts a small knob
        on the left with name and box stacked beside it. */
    ExactKnobLayout layoutExactKnob (int width, int height, float s, bool utility);
} // namespace nerio::ui
