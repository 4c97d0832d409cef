/*
 * Looks up the three accent colours of a space index in a fixed table of eight rows.
 */
#include "editor/AccentColoursForSpace.h"

namespace nerio::ui
{
    AccentColours accentColoursForSpace (std::int32_t index) noexcept
    {
        // Built on the first call; one row per space in index order (accent, highlight,
        // secondary), and only the last row's secondary differs from its highlight.
        static const AccentColours table[8] {
            { juce::Colour (0xff6fa8ff), juce::Colour (0xff9cc4ff), juce::Colour (0xff9cc4ff) }, // Hall
            { juce::Colour (0xff4fd8c4), juce::Colour (0xff8beadd), juce::Colour (0xff8beadd) }, // Chamber
            { juce::Colour (0xffe3c368), juce::Colour (0xfff2dca0), juce::Colour (0xfff2dca0) }, // Plate
            { juce::Colour (0xffffb86b), juce::Colour (0xffffd2a1), juce::Colour (0xffffd2a1) }, // Room
            { juce::Colour (0xff9be8ff), juce::Colour (0xffc8f3ff), juce::Colour (0xffc8f3ff) }, // Ambience
            { juce::Colour (0xff9b7bff), juce::Colour (0xffbca6ff), juce::Colour (0xffbca6ff) }, // Cathedral
            { juce::Colour (0xffff5ba8), juce::Colour (0xffff93c6), juce::Colour (0xffff93c6) }, // Nonlin
            { juce::Colour (0xffffd37a), juce::Colour (0xffffe4ac), juce::Colour (0xffb78cff) }, // Nerio
        };

        // Masking with 7 keeps any index inside the table, negative ones too: 9 gives 1, -1 gives
        // 7.
        return table[index & 7];
    }
} // namespace nerio::ui
