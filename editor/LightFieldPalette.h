#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace nerio::ui
{
    /** Mixes two colours in hue, saturation and brightness, the hue the shorter
        way round the circle; a grey end takes the other end's hue so the mix
        never sweeps through unrelated hues. t is limited to 0..1. */
    juce::Colour mixHSB (juce::Colour a, juce::Colour b, float t);

    /** The light field's colour table: for each of the 112 band rows, 256
        unpremultiplied ARGB colours from dark and clear (level 0) to the bright
        highlight (level 255), ramped from the space's accent colours. It turns
        the history's colouring into one lookup per pixel. */
    class LightFieldPalette
    {
    public:
        static constexpr int numRows = 112;
        static constexpr int numLevels = 256;

        /** Whether the table was built, and for exactly these colours and look. */
        bool matches (juce::Colour accent, juce::Colour highlight, juce::Colour third, bool nerioLook) const noexcept;

        /** Rebuilds the table. Outside the NERIO look every row is the same ramp,
            computed once and copied. */
        void build (juce::Colour accent, juce::Colour highlight, juce::Colour third, bool nerioLook);

        /** The colour of band row `row` at level index 0..255. */
        std::uint32_t colourAt (int row, int level) const noexcept { return table[(size_t) (row * numLevels + level)]; }

    private:
        void buildRow (int row, juce::Colour accent, juce::Colour highlight, juce::Colour third, bool nerioLook);

        std::vector<std::uint32_t> table = std::vector<std::uint32_t> (numRows * numLevels, 0u);
        std::uint32_t builtAccent = 0, builtHighlight = 0, builtThird = 0;
        bool builtNerioLook = false;
        bool valid = false;
    };
} // namespace nerio::ui
