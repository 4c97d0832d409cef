#pragma once

#include "editor/LightFieldPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nerio::ui
{
    /** The scrolling picture of the wet spectrum: one column per analysis band,
        one row per frame, newest row at the bottom; older rows fade as they
        rise. Message thread only; the image is made once. */
    class LightFieldHistory
    {
    public:
        static constexpr int width = LightFieldPalette::numRows;
        static constexpr int height = 168;

        LightFieldHistory();

        /** Adds the frame's row from the display levels (0..1) through the
            palette. Stands still while the freeze is engaged (above 0.9), so
            the frozen tail stays in view. */
        void scroll (const std::vector<float>& displayLevels, const LightFieldPalette& palette, float freezeAmount);

        /** Everything transparent again. */
        void clear();

        const juce::Image& getImage() const noexcept { return image; }

        /** The history stretched to width x height with bilinear filtering, as
            the plot shows it. Made again only after the history or the size
            changed: the framework's general image transform costs most of a
            frame at the editor's size in the software renderer. */
        const juce::Image& getStretched (int targetWidth, int targetHeight);

        /** The first row of the stretched image with anything in it: the rows
            above have faded out completely and need no drawing. */
        int getStretchedVisibleTop() const noexcept { return whole.visibleTop; }

        /** The last two columns (the air band) stretched the same way, for the
            strip under the meter column, and its first row with anything in it. */
        const juce::Image& getStretchedAir (int targetWidth, int targetHeight);
        int getStretchedAirVisibleTop() const noexcept { return air.visibleTop; }

        /** The first row of a stretch to this height that will have anything
            in it (the height itself when none will), before it is made: above
            it a frame changes nothing. */
        int visibleTopFor (int targetHeight) const;

    private:
        /** Some of the history's columns, stretched; made again when stale. */
        struct Stretched
        {
            int firstColumn, numColumns;
            juce::Image image;
            bool valid = false;
            int visibleTop = 0;
        };

        void writeNewestRow (const std::vector<float>& displayLevels, const LightFieldPalette& palette);
        const juce::Image& update (Stretched&, int targetWidth, int targetHeight);
        void stretchInto (Stretched&);
        /** The first row of the history with a pixel in these columns (the
            height when none has). */
        int firstLitRow (int firstColumn, int numColumns) const;

        juce::Image image;
        Stretched whole { 0, width, {} }, air { width - 2, 2, {} };
        float scrollAccumulator = 0.0f;
    };
} // namespace nerio::ui
