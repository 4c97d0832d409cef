#include "editor/BarPanel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using nerio::ui::BarPanel;

    /** Paints the panel as a display of the given scale would: into an image
        of its physical size with the scale as the context's transform. */
    juce::Image paintAtScale (BarPanel& panel, float displayScale)
    {
        juce::Image target (juce::Image::ARGB,
                            juce::jmax (1, (int) std::ceil ((float) panel.getWidth() * displayScale)),
                            juce::jmax (1, (int) std::ceil ((float) panel.getHeight() * displayScale)),
                            true,
                            juce::SoftwareImageType());
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        panel.paintEntireComponent (g, false);
        return target;
    }

    /** Counts renders of the panel's body: each render makes a new image. */
    struct RenderCounter
    {
        BarPanel& panel;
        const void* lastPixels = nullptr;
        int renders = 0;

        void paint (float displayScale)
        {
            paintAtScale (panel, displayScale);
            const juce::Image::BitmapData pixels (const_cast<juce::Image&> (panel.getCachedImage()), juce::Image::BitmapData::readOnly);
            if (pixels.data != lastPixels)
                ++renders;
            lastPixels = pixels.data;
        }
    };
} // namespace

TEST (BarPanel, BodyIsRenderedAgainOnlyWhenSizeOrScaleChanges)
{
    BarPanel panel;
    panel.setSize (600, 180);
    RenderCounter counter { panel };

    counter.paint (1.0f);
    counter.paint (1.0f);
    counter.paint (1.0f);
    EXPECT_EQ (counter.renders, 1) << "repaints of an unchanged panel reuse the body";

    panel.setSize (601, 180);
    counter.paint (1.0f);
    EXPECT_EQ (counter.renders, 2) << "one pixel wider renders again";
    counter.paint (1.0f);
    EXPECT_EQ (counter.renders, 2);

    counter.paint (2.0f);
    EXPECT_EQ (counter.renders, 3) << "a display of another scale renders again";
    counter.paint (2.0f);
    EXPECT_EQ (counter.renders, 3);

    // Scales beyond the limits render at the limit: the body made at 3 serves 4.
    counter.paint (3.0f);
    EXPECT_EQ (counter.renders, 4);
    counter.paint (4.0f);
    EXPECT_EQ (counter.renders, 4);
}

TEST (BarPanel, BodyIsRenderedAtTheDisplayScaleWithinOneToThree)
{
    struct Case
    {
        float displayScale, renderedScale;
        int width, height;
    };

    // A 333 x 101 panel: odd sizes show the rounding up of fractional pixels.
    for (const auto& c : { Case { 0.5f, 1.0f, 333, 101 },
                           Case { 1.0f, 1.0f, 333, 101 },
                           Case { 2.5f, 2.5f, 833, 253 },
                           Case { 4.0f, 3.0f, 999, 303 } })
    {
        SCOPED_TRACE (c.displayScale);
        BarPanel panel;
        panel.setSize (333, 101);
        const auto shown = paintAtScale (panel, c.displayScale);

        EXPECT_FLOAT_EQ (panel.getCachedScale(), c.renderedScale);
        EXPECT_EQ (panel.getCachedImage().getWidth(), c.width);
        EXPECT_EQ (panel.getCachedImage().getHeight(), c.height);

        // Drawn back at its logical size: the body fills the middle and its
        // rounded corner leaves the panel's corner see-through (shadow at most).
        EXPECT_EQ (shown.getPixelAt (shown.getWidth() / 2, shown.getHeight() / 2), juce::Colour (0xff14161c));
        EXPECT_LT (shown.getPixelAt (0, 0).getAlpha(), 255);
    }
}

TEST (BarPanel, EmptyAndTinyPanelsRenderOnePixelImages)
{
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (0, 40), juce::Point<int> (40, 0) })
    {
        SCOPED_TRACE (size.toString());
        BarPanel panel;
        panel.setSize (size.x, size.y);
        RenderCounter counter { panel };

        counter.paint (1.0f);
        counter.paint (1.0f);

        ASSERT_TRUE (panel.getCachedImage().isValid());
        EXPECT_EQ (panel.getCachedImage().getWidth(), juce::jmax (1, size.x));
        EXPECT_EQ (panel.getCachedImage().getHeight(), juce::jmax (1, size.y));
        EXPECT_EQ (counter.renders, 1) << "an empty panel is not rendered again on every repaint";
    }
}

TEST (BarPanel, PaintHookDrawsOverTheBodyOnEveryRepaint)
{
    BarPanel panel;
    panel.setSize (200, 80);
    const auto plain = paintAtScale (panel, 1.0f);

    int calls = 0;
    panel.paintHook = [&calls] (juce::Graphics& g)
    {
        ++calls;
        g.setColour (juce::Colours::red);
        g.fillRect (20, 20, 10, 10);
    };

    const auto hooked = paintAtScale (panel, 2.0f);
    paintAtScale (panel, 2.0f);
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (hooked.getPixelAt (50, 50), juce::Colour (juce::Colours::red)) << "the hook draws in logical pixels over the body";
    EXPECT_EQ (plain.getPixelAt (25, 25), juce::Colour (0xff14161c)) << "without a hook the panel shows only its body";
}
