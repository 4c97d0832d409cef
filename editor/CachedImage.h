#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nerio::ui
{
    /** Draws an image rendered at display scale back at its logical size
        (its pixel size divided by scale) at the origin; nothing for an
        invalid image or a scale that is not above 0. */
    void drawCachedImage (juce::Graphics& g, const juce::Image& image, float scale);
} // namespace nerio::ui
