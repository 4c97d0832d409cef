/*
 * Computes the rectangles of a value box at a given scale: where its text editor sits while
 * typing, and where the caption, the value text and the refusal marker are painted. Every design
 * size passes through scaled, so all parts grow together. Every width and height is clamped at
 * zero, so a box too small for its insets gives empty rectangles rather than negative ones.
 */
#include "kit/ValueEntryLayout.h"

#include "kit/KitMath.h"

namespace loom5::ui::valueEntryLayout
{
    int scaled (float designPixels, float scale)
    {
        // This is computed in double and rounded half away from zero, so 5 px at scale 1.5 is 7.5,
        // which gives 8.
        return static_cast<int> (roundHalfAway (static_cast<double> (designPixels) * static_cast<double> (scale)));
    }

    Layout layoutFor (int w, int h, float s, bool showCaption, bool invalid)
    {
        Layout layout;

        // The editor: the marker's room is kept free only when no caption row holds it.
        const auto inset = scaled (5.0f, s);
        const auto markerRoom = invalid && ! showCaption ? scaled (16.0f, s) : 0;
        const auto edge = scaled (3.0f, s);
        const auto inner = juce::jmax (0, h - 2 * edge);
        const auto captionRow = showCaption ? scaled (15.0f, s) : 0;
        // For example, at scale 1 with w 100, h 30, no caption and invalid: inset 5, markerRoom 16
        // and edge 3 give an editor at 5,3 of size 74x24.
        layout.editor = { inset, edge + captionRow, juce::jmax (0, w - 2 * inset - markerRoom), juce::jmax (0, inner - captionRow) };

        // The painted text rows.
        const auto px = scaled (9.0f, s);
        const auto py = scaled (4.0f, s);
        const auto tw = juce::jmax (0, w - 2 * px);
        const auto th = juce::jmax (0, h - 2 * py);

        if (showCaption)
        {
            // The caption takes at most 14 scaled pixels and the value row takes the rest. In a
            // shorter box the caption takes all of th and the value is zero high.
            const auto ch = juce::jmin (th, scaled (14.0f, s));
            layout.caption = { px, py, tw, ch };
            layout.value = { px, py + ch, tw, th - ch };
        }
        else
        {
            layout.value = { px, py, tw, th };
        }

        if (invalid)
        {
            const auto mw = juce::jmin (tw, scaled (14.0f, s));
            // The marker sits at the right end of the text area. It is as tall as the caption row
            // when there is one, otherwise the full text height.
            layout.marker = { px + tw - mw, py, mw, showCaption ? layout.caption.getHeight() : th };

            // Caption or value text gives the marker its room.
            auto& shortened = showCaption ? layout.caption : layout.value;
            // At scale 1, cutting 16 px for a 14 px marker leaves a 2 px gap before it.
            shortened.setWidth (juce::jmax (0, shortened.getWidth() - scaled (16.0f, s)));
        }

        return layout;
    }
} // namespace loom5::ui::valueEntryLayout
