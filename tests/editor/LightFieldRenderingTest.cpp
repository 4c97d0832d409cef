#include "EditorFixture.h"
#include "editor/LightField.h"
#include "kit/Palette.h"
#include "kit/ValueText.h"
#include "support/NoiseBurstFeed.h"
#include "support/ProcessorAccess.h"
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

    /** The field alone on a transparent image: only what it draws shows. */
    juce::Image renderAlone (LightField& field)
    {
        juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        field.paintEntireComponent (g, false);
        return image;
    }

    /** The most light any pixel of the area gives: its alpha times its brightest channel, 0..1. */
    float lightIn (const juce::Image& image, juce::Rectangle<float> area)
    {
        float most = 0.0f;
        const auto pixels = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                most = std::max (most, c.getFloatAlpha() * (float) brightest (c) / 255.0f);
            }
        return most;
    }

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

TEST (LightFieldBadges, UnitsFadeInWithTheIntroAndDimInBypassWithTheirValues)
{
    NerioReverbAudioProcessor processor;
    LightField field (processor);
    field.setBounds (0, 0, 1100, 740);
    // No history or spectrum: what remains is the overlay and the contour.
    field.setReducedEffects (true);
    field.advanceFrame();

    // The intro's first frame: nothing of the field shows yet, the units neither.
    field.fieldFade = 0.0f;
    field.overlayFade = 0.0f;
    const auto first = renderAlone (field);
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            ASSERT_EQ (first.getPixelAt (x, y).getAlpha(), 0) << "lit at " << x << ", " << y;

    // Shown, then bypassed: each unit dims as its value does (0.95 to 0.35).
    field.fieldFade = 1.0f;
    field.overlayFade = 1.0f;
    const auto geometry = field.getGeometry();
    const auto decayUnit = LightField::bigValueUnitArea (geometry.decayValueBox(), geometry.badgeNumberScale(), field.getDecayBadgeValue(), "S");
    const auto mixUnit = LightField::bigValueUnitArea (geometry.mixValueBox(), 0.52f * geometry.badgeNumberScale(), "25", "%");
    const auto shown = renderAlone (field);

    nerio::test::setPlainValue (processor, "bypass", 1.0f);
    field.advanceFrame();
    const auto bypassed = renderAlone (field);

    for (const auto& unit : { decayUnit, mixUnit })
    {
        SCOPED_TRACE (unit.toString());
        const auto before = lightIn (shown, unit);
        EXPECT_GT (before, 0.3f) << "the unit is drawn";
        EXPECT_LT (lightIn (bypassed, unit), 0.5f * before);
    }
}

namespace
{
    /** The light field and the DECAY knob of one editor. */
    class LightFieldInTheEditor : public nerio::test::EditorFixture
    {
    protected:
        /** The text the DECAY knob's value box shows, as it opens for typing. */
        juce::String decayKnobText()
        {
            auto& box = knob ("decay").getValueEntry();
            box.beginEdit();
            const auto text = box.getEditor().getText();
            box.cancelEdit();
            return text;
        }
    };

    TEST_F (LightFieldInTheEditor, TheDecayBadgeShowsWhatTheDecayKnobShows)
    {
        struct Case
        {
            int space;
            float stored, shown;
        };

        // NONLIN plays a longer DECAY as its longest window and keeps it stored.
        for (const auto& c : { Case { 6, 2.0f, 1.2f }, Case { 6, 0.75f, 0.75f }, Case { 6, 30.0f, 1.2f }, Case { 0, 2.0f, 2.0f } })
        {
            SCOPED_TRACE (juce::String (c.space) + ": " + juce::String (c.stored));
            nerio::test::setPlainValue (*processor, "space", (float) c.space);
            nerio::test::setPlainValue (*processor, "decay", c.stored);
            editor->applySpace (c.space);
            auto& field = find<LightField>();
            field.advanceFrame();

            const auto badge = field.getDecayBadgeValue();
            const auto knobText = decayKnobText();
            const auto knobValue = loom5::ui::parseValueText (knobText, "s");
            ASSERT_TRUE (knobValue.has_value()) << knobText;
            EXPECT_FLOAT_EQ (badge.getFloatValue(), *knobValue) << badge << " / " << knobText;
            EXPECT_FLOAT_EQ (*knobValue, c.shown);
            EXPECT_FLOAT_EQ (nerio::test::plainValue (*processor, "decay"), c.stored);
        }
    }
} // namespace
