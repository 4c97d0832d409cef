/*
 * Computes the SPACE card's part rectangles from size, scale and knob count without touching any
 * component. The tab row holds the TEXTURE and NERIO buttons and gives the INTERVAL selector what
 * is left, and the row below splits into equal knob columns.
 */
#include "editor/SpaceCardLayout.h"

#include "kit/KitMath.h"

namespace nerio::ui
{
    SpaceCardLayout layoutSpaceCard (int width, int height, float s, int knobCount)
    {
        const auto scaled = [s] (double designPixels)
        { return (int) loom5::ui::roundHalfAway (designPixels * (double) s); };

        // 8 px margins left and right; the left one also keeps the divider clear.
        const auto w = juce::jmax (0, width - 16);
        const auto h = juce::jmax (0, height);
        SpaceCardLayout layout;

        // Each tab-row width is clamped to what remains, so all stay at least 0: width 316 at s =
        // 1 gives w 300, buttons 80 and 62 wide, and a selector at x 162, 146 wide.
        const auto tabHeight = juce::jmin (scaled (25.0), h);
        const auto textureWidth = juce::jmin (scaled (80.0), w);
        layout.texturePageButton = { 8, 0, textureWidth, tabHeight };

        auto rest = w - textureWidth;
        const auto gap1 = juce::jmin (4, rest);
        rest -= gap1;
        const auto nerioWidth = juce::jmin (scaled (62.0), rest);
        layout.nerioPageButton = { 8 + textureWidth + gap1, 0, nerioWidth, tabHeight };
        rest -= nerioWidth;
        const auto gap2 = juce::jmin (8, rest);
        rest -= gap2;
        layout.intervalSelector = { 8 + textureWidth + gap1 + nerioWidth + gap2, 0, rest, tabHeight };

        // gap3 never goes negative because tabHeight is at most h; height 20 at s = 1 gives a 20
        // px tab, no gap and a 0 px knob row.
        const auto gap3 = juce::jmin (5, h - tabHeight);
        const auto top = tabHeight + gap3;
        const auto rowHeight = juce::jmax (0, h - tabHeight - gap3);

        // Equal columns; the integer division leaves the remainder to the last.
        auto x = 8;
        auto remaining = w;
        for (int j = 0; j < knobCount; ++j)
        {
            const auto column = juce::jmin (remaining / (knobCount - j), remaining);
            layout.knobs.emplace_back (x + 3, top, juce::jmax (0, column - 6), rowHeight);
            x += column;
            remaining -= column;
        }

        return layout;
    }
} // namespace nerio::ui
