#pragma once

#include <juce_graphics/juce_graphics.h>

namespace loom5::ui::valueEntryLayout
{
    /** The rows of a value box of size w x h at scale s: where the text
        editor sits, and where the caption, the value and the "!" marker of a
        refused text are drawn. */
    struct Layout
    {
        juce::Rectangle<int> editor;
        juce::Rectangle<int> caption; // empty without a caption
        juce::Rectangle<int> value;
        juce::Rectangle<int> marker; // empty unless the text was refused
    };

    Layout layoutFor (int width, int height, float scale, bool showCaption, bool invalid);

    /** A design size times the scale, rounded with halves away from zero. */
    int scaled (float designPixels, float scale);
} // namespace loom5::ui::valueEntryLayout
