#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nerio::ui
{
    /** Where the SPACE card puts its parts: the tab row with the two page
        buttons and the INTERVAL selector right of them, and one equal column
        per knob of the shown page below it. */
    struct SpaceCardLayout
    {
        juce::Rectangle<int> texturePageButton;
        juce::Rectangle<int> nerioPageButton;
        juce::Rectangle<int> intervalSelector;
        std::vector<juce::Rectangle<int>> knobs;
    };

    /** The parts of a card of this size at layout scale s with knobCount knobs
        on the shown page. Every width and height is at least 0, also for a
        card narrower than its margins. */
    SpaceCardLayout layoutSpaceCard (int width, int height, float s, int knobCount);
} // namespace nerio::ui
