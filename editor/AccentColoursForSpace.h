#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace nerio::ui
{
    /** The colours a space paints the interface with. Only the Nerio space has
        a secondary colour of its own (violet beside gold); every other space
        repeats its highlight. */
    struct AccentColours
    {
        juce::Colour accent;
        juce::Colour highlight;
        juce::Colour secondary;
    };

    /** The accent colours of a space choice index (Hall 0 .. Nerio 7); the
        index is taken modulo 8, so 8 is Hall again. */
    AccentColours accentColoursForSpace (std::int32_t index) noexcept;
} // namespace nerio::ui
