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
        int getStretchedVisibleTop() const noexcept { return stretchedVisibleTop; }

    private:
        void writeNewestRow (const std::vector<float>& displayLevels, const LightFieldPalette& palette);
        void stretchInto (juce::Image& target);

        juce::Image image;
        juce::Image stretched;
        bool stretchedValid = false;
        int stretchedVisibleTop = 0;
        float scrollAccumulator = 0.0f;
    };
} // namespace nerio::ui
