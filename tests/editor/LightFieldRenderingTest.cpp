#include "editor/LightField.h"
#include "kit/Palette.h"
#include "support/NoiseBurstFeed.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

namespace
{
    struct RenderCase
    {
        int width, height;
        float uiScale;
    };

    /** The field as the editor shows it: over the window colour. */
    juce::Image renderOverWindow (LightField& field)
    {
        juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (loom5::glass::palette::window);
        field.paintEntireComponent (g, false);
        return image;
    }

    juce::Image saveAndReload (const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File (NERIO_TEST_OUTPUT_DIR).getChildFile (name);
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk()) << file.getFullPathName();
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        return juce::ImageFileFormat::loadFrom (file);
    }

    int brightest (juce::Colour c) { return std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() }); }

    int distance (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
    }
} // namespace

TEST (LightFieldRenderingOnScreen, NoiseBurstsThroughTheProcessorLightTheBandsThatHaveThem)
{
    for (const auto& size : { RenderCase { 1100, 740, 1.0f }, RenderCase { 800, 540, 0.727f } })
    {
        SCOPED_TRACE (juce::String (size.width) + "x" + juce::String (size.height));

        NerioReverbAudioProcessor processor;
        nerio::test::NoiseBurstFeed feed (processor);
        LightField field (processor);
        field.uiScale = size.uiScale;
        nerio::test::DesktopWindow window (field, { 40, 40, size.width, size.height });

        // A second and a half of bursts, one frame of audio per display frame.
        for (int frame = 0; frame < 90; ++frame)
        {
            feed.processFrame();
            field.advanceFrame();
        }
        nerio::test::pumpMessages (50);

        const auto image = saveAndReload (renderOverWindow (field),
                                          "light-field-" + juce::String (size.width) + "x" + juce::String (size.height) + ".png");
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), size.width);

        const auto geometry = field.getGeometry();
        const auto plot = geometry.plotArea;
        const auto lowY = (int) (plot.getBottom() - 0.1f * plot.getHeight());

        // The contour at defaults runs along the 1x line, brightest on it: probe
        // between the HI MID and HIGH nodes, away from their glow.
        const auto between = (int) ((geometry.xForFrequency (2049.0f) + geometry.xForFrequency (5292.0f)) / 2.0f);
        const auto onContour = image.getPixelAt (between, (int) geometry.yForRatio (1.0f));
        EXPECT_LT (distance (onContour, field.accentHighlight), 48) << onContour.toDisplayString (false);
        EXPECT_LT (brightest (image.getPixelAt (between, (int) geometry.yForRatio (1.0f) - 12)), brightest (onContour) - 100);

        // Energy below the low-pass (300 Hz) glows in the space's blue...
        const auto lit = image.getPixelAt ((int) geometry.xForFrequency (300.0f), lowY);
        EXPECT_GT (brightest (lit), 60) << lit.toDisplayString (false);
        EXPECT_GT (lit.getBlue(), lit.getRed());

        // ...and the top of the range, where the signal has nothing, stays dark.
        const auto dark = image.getPixelAt ((int) geometry.xForFrequency (14000.0f), lowY);
        EXPECT_LT (distance (dark, loom5::glass::palette::window), 12) << dark.toDisplayString (false);

        EXPECT_GT (field.getSpectrum().getDisplayLevels()[20], 0.3f);
    }
}
