// The kit gallery runs on the test display, writes every picture, fires no
// framework assertion, and a few pixels prove the look: the accent of a
// selector's pill, the disabled opacity and a knob's value arc.
#include "support/GalleryProgram.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    struct KitGallery : ::testing::Test
    {
        static inline juce::File folder;
        static inline juce::String output;
        static inline juce::uint32 exitCode = 0xffffffff;

        static void SetUpTestSuite()
        {
            // Inside this run's own home, which the test main removes.
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("kit-gallery");
            const auto run = nerio::test::runGalleryProgram (NERIO_KIT_GALLERY, folder);
            output = run.output;
            exitCode = run.exitCode;
        }

        static void TearDownTestSuite() { folder.deleteRecursively(); }

        static juce::Image picture (const juce::String& name)
        {
            return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png"));
        }

        static float hueDistance (float a, float b)
        {
            const auto d = std::abs (a - b);
            return juce::jmin (d, 1.0f - d);
        }
    };
} // namespace

TEST_F (KitGallery, WritesEveryStateAtBothScalesWithoutAssertions)
{
    EXPECT_EQ (exitCode, 0u) << output;
    EXPECT_FALSE (output.contains ("JUCE Assertion")) << output;

    for (const auto* name : { "button-enabled", "button-hovered", "button-pressed", "button-focused", "button-toggled", "button-disabled",
                              "combo-enabled", "combo-hovered", "combo-focused", "combo-disabled",
                              "slider-horizontal-minimum", "slider-horizontal-maximum", "slider-vertical-focused", "slider-vertical-disabled",
                              "knob-minimum", "knob-maximum", "knob-hovered", "knob-focused", "knob-disabled",
                              "selector-horizontal", "selector-horizontal-hovered", "selector-horizontal-focused", "selector-horizontal-disabled", "selector-vertical",
                              "meter-silent", "meter-full-tinted", "tooltip-titled", "tooltip-wrapped",
                              "feel-slider-minimum", "feel-slider-maximum", "feel-slider-hovered", "feel-slider-focused", "feel-slider-disabled",
                              "value-entry-minimum", "value-entry-maximum", "value-entry-hovered", "value-entry-focused", "value-entry-editing",
                              "value-entry-invalid", "value-entry-disabled", "value-entry-no-caption", "value-entry-scale-2",
                              "shortcut-sheet-full", "shortcut-sheet-small" })
    {
        const auto single = picture (juce::String (name) + "@1x");
        const auto twice = picture (juce::String (name) + "@2x");
        ASSERT_TRUE (single.isValid()) << name;
        ASSERT_TRUE (twice.isValid()) << name;
        EXPECT_EQ (twice.getWidth(), 2 * single.getWidth()) << name;
        EXPECT_EQ (twice.getHeight(), 2 * single.getHeight()) << name;
    }
    EXPECT_TRUE (picture ("contact-sheet").isValid());
}

TEST_F (KitGallery, SelectorPillCarriesTheAccent)
{
    // Five 100 px cells under a 17 px caption row; cell 2 is selected. A
    // point in the pill's lower half, left of its label.
    const auto selector = picture ("selector-horizontal@1x");
    ASSERT_TRUE (selector.isValid());
    const auto pill = selector.getPixelAt (215, 36);
    EXPECT_LT (hueDistance (pill.getHue(), juce::Colour (0xffff4a2b).getHue()), 0.03f) << pill.toDisplayString (true);
    EXPECT_GT (pill.getSaturation(), 0.5f);
    EXPECT_LT (selector.getPixelAt (15, 36).getSaturation(), 0.3f); // an unselected cell is the dark track

    const auto recoloured = picture ("selector-horizontal-recoloured@2x").getPixelAt (2 * 415, 2 * 36);
    EXPECT_LT (hueDistance (recoloured.getHue(), juce::Colour (0xff2b8cff).getHue()), 0.03f) << recoloured.toDisplayString (true);
}

TEST_F (KitGallery, DisabledControlsDrawAtThirtyEightPercent)
{
    // Inside the button's body, opaque when enabled.
    EXPECT_EQ (picture ("button-enabled@1x").getPixelAt (20, 16).getAlpha(), 255);
    EXPECT_NEAR (picture ("button-disabled@1x").getPixelAt (20, 16).getAlpha(), 0.38 * 255, 2.0);
    EXPECT_NEAR (picture ("button-disabled@2x").getPixelAt (40, 32).getAlpha(), 0.38 * 255, 2.0);
    // The knob body at its centre.
    EXPECT_EQ (picture ("knob-middle@1x").getPixelAt (50, 50).getAlpha(), 255);
    EXPECT_NEAR (picture ("knob-disabled@1x").getPixelAt (50, 50).getAlpha(), 0.38 * 255, 2.0);
}

TEST_F (KitGallery, KnobValueArcAppearsAboveTheMinimum)
{
    // A 100 px knob: arc radius 39.5 around (50, 50); twelve o'clock lies half
    // way round, so the arc passes it at the maximum and not at the minimum.
    for (const auto scale : { 1, 2 })
    {
        const auto suffix = "@" + juce::String (scale) + "x";
        const auto atMaximum = picture ("knob-maximum" + suffix).getPixelAt (50 * scale, 11 * scale);
        const auto atMinimum = picture ("knob-minimum" + suffix).getPixelAt (50 * scale, 11 * scale);
        EXPECT_LT (hueDistance (atMaximum.getHue(), juce::Colour (0xffff4a2b).getHue()), 0.04f) << atMaximum.toDisplayString (true);
        EXPECT_GT (atMaximum.getSaturation(), 0.5f) << scale;
        EXPECT_LT (atMinimum.getSaturation(), 0.3f) << atMinimum.toDisplayString (true);
    }
}

TEST_F (KitGallery, BodiesStayOpaqueAndTheFocusRingShows)
{
    for (const auto scale : { 1, 2 })
    {
        const auto suffix = "@" + juce::String (scale) + "x";
        // Hovered or focused, the 100 px knob's body is as opaque at its
        // centre as at rest, and so is a thumb at the start of its track
        // (left of its mark).
        for (const juce::String state : { "knob-middle", "knob-hovered", "knob-focused" })
            EXPECT_EQ (picture (state + suffix).getPixelAt (50 * scale, 50 * scale).getAlpha(), 255) << state << suffix;
        EXPECT_EQ (picture ("slider-horizontal-minimum" + suffix).getPixelAt (12 * scale, 20 * scale).getAlpha(), 255) << suffix;

        // The focus ring (radius 45) passes below the knob's body, where the
        // knob without the focus shows nothing.
        const auto ringFocused = nerio::test::inkAround (picture ("knob-focused" + suffix), 50 * scale, 94 * scale);
        const auto ringAtRest = nerio::test::inkAround (picture ("knob-maximum" + suffix), 50 * scale, 94 * scale);
        EXPECT_GT (ringFocused, ringAtRest + 0.3f) << suffix;
    }
}

TEST_F (KitGallery, RefusedValueAndShortcutSheetShowTheirMarks)
{
    // A refused text outlines the 140 x 44 box in red (at scale 2 the 1.4 px
    // line covers the second pixel column fully), and the "!" sits at its right end.
    const auto invalid = picture ("value-entry-invalid@2x");
    EXPECT_EQ (invalid.getPixelAt (1, 44), juce::Colour (0xffff8677)) << invalid.getPixelAt (1, 44).toDisplayString (true);
    const auto calm = picture ("value-entry-middle@2x").getPixelAt (1, 44);
    EXPECT_LT (std::abs (calm.getRed() - calm.getBlue()), 16) << calm.toDisplayString (true);

    const auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        auto ink = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink = juce::jmax (ink, image.getPixelAt (x, y).getBrightness());
        return ink;
    };
    EXPECT_GT (inkIn (invalid, { 234, 8, 28, 28 }), 0.6f);
    EXPECT_LT (inkIn (picture ("value-entry-middle@2x"), { 234, 8, 28, 28 }), 0.2f);

    // The sheet dims its owner and draws the key caps on the field colour.
    const auto sheet = picture ("shortcut-sheet-full@1x");
    const auto backdrop = sheet.getPixelAt (4, 4);
    EXPECT_NEAR (backdrop.getAlpha(), 140, 2);
    EXPECT_LT (backdrop.getBrightness(), 0.05f);
    const auto card = sheet.getPixelAt (380, 100);
    EXPECT_GE (card.getAlpha(), 250);  // the card's 251 over the backdrop
}
