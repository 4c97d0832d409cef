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

    /** The name as a knob draws it, and the font to draw it with. */
    struct ExactKnobCaption
    {
        juce::String text;
        juce::Font font;
    };

    /** The caption of a knob at layout scale s in a caption width pixels
        wide: the name, with " / STORED" when stored; when that is too wide,
        "/STORED" and then no extra letter spacing. */
    ExactKnobCaption exactKnobCaption (const juce::String& name, bool stored, float s, int width);
} // namespace nerio::ui
