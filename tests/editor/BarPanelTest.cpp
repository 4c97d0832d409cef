/*
 * Tests the editor's BarPanel, which paints its body into a cached image and blits that image on
 * later paints. Painting through a scaled Graphics context makes the panel render at the display
 * scale clamped to between 1 and 3; a change of size or scale makes a new render, and the owner's
 * paintHook still runs on every paint. paintAt plays the part of a window on a display of some
 * scale, and renderOf tells renders apart by the address of their pixel data.
 */
#include "editor/NerioReverbAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
    using BarPanel = NerioReverbAudioProcessorEditor::BarPanel;

    /** Paints the panel into an image through a context of the given scale,
        as a window on a display of that scale would. */
    void paintAt (BarPanel& panel, float scale)
    {
        // The target is the panel's size times the scale, rounded up and never under one pixel: a
        // 200x100 panel at 2.5 gets a 500x250 image.
        juce::Image target (juce::Image::ARGB, std::max (1, (int) std::ceil ((float) panel.getWidth() * scale)), std::max (1, (int) std::ceil ((float) panel.getHeight() * scale)), true);
        juce::Graphics g (target);
        // The panel reads the display scale from this transform; without it every paint would
        // count as scale 1.
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, false);
    }

    // Equal addresses across two paints mean the cached image was reused; a new address means the
    // body was rendered again.
    const void* renderOf (const BarPanel& panel) { return panel.getCachedImage().getPixelData(); }

    TEST (BarPanel, BodyIsRenderedAtTheDisplayScaleBetweenOneAndThree)
    {
        BarPanel panel;
        panel.setSize (200, 100);

        // Each case traces the clamp: 0.5 renders at 1 (200x100), 4.0 at 3 (600x300), and 2.5
        // stays 2.5 (500x250).
        const struct
        {
            float displayScale, renderedScale;
            int width, height;
        } cases[] { { 0.5f, 1.0f, 200, 100 }, { 1.0f, 1.0f, 200, 100 }, { 2.5f, 2.5f, 500, 250 }, { 4.0f, 3.0f, 600, 300 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.displayScale);
            paintAt (panel, c.displayScale);
            EXPECT_FLOAT_EQ (panel.getCachedScale(), c.renderedScale);
            EXPECT_EQ (panel.getCachedImage().getWidth(), c.width);
            EXPECT_EQ (panel.getCachedImage().getHeight(), c.height);
        }
    }

    TEST (BarPanel, BodyIsRenderedAgainOnlyForANewSizeOrScale)
    {
        BarPanel panel;
        panel.setSize (300, 120);
        int hookCalls = 0;
        panel.paintHook = [&] (juce::Graphics&)
        { ++hookCalls; };

        paintAt (panel, 1.0f);
        const auto first = renderOf (panel);
        paintAt (panel, 1.0f);
        EXPECT_EQ (renderOf (panel), first) << "a plain repaint blits the cached body";

        // One pixel wider is enough to force a new render.
        panel.setSize (301, 120);
        paintAt (panel, 1.0f);
        const auto resized = renderOf (panel);
        EXPECT_NE (resized, first);

        // The size is unchanged here, so the scale change alone forces the new render.
        paintAt (panel, 2.0f);
        EXPECT_NE (renderOf (panel), resized);
        // Four paints ran, two of them blits of the cached body, and the hook counted every one.
        EXPECT_EQ (hookCalls, 4) << "the owner's hook runs on every paint";
    }

    TEST (BarPanel, AnEmptyPanelRendersOnePixel)
    {
        BarPanel panel;
        // A zero-sized panel still leaves a 1x1 cached image, the same as a real 1x1 panel below.
        panel.setSize (0, 0);
        paintAt (panel, 1.0f);
        EXPECT_EQ (panel.getCachedImage().getBounds(), juce::Rectangle<int> (1, 1));

        panel.setSize (1, 1);
        paintAt (panel, 1.0f);
        EXPECT_EQ (panel.getCachedImage().getBounds(), juce::Rectangle<int> (1, 1));
    }

    TEST (BarPanel, BodyIsTheDarkRoundedPanelWithItsRim)
    {
        BarPanel panel;
        panel.setSize (200, 100);
        // No transform is added, so this paints at scale 1, one image pixel per component pixel.
        juce::Image target (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (target);
            panel.paintEntireComponent (g, false);
        }
        EXPECT_EQ (target.getPixelAt (100, 50), juce::Colour (0xff14161c));
        // A corner pixel with alpha under 200 shows the rounding clipped the body there.
        EXPECT_LT (target.getPixelAt (1, 1).getAlpha(), 200) << "the rounded corner leaves the body out";
    }
} // namespace
