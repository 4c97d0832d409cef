// The editor gallery runs on the test display, writes every picture and
// fires no framework assertion; a few pixels prove the look: the utility
// knob's value arc in the accent, none at the minimum, the disabled opacity,
// the bar panel's body and the space's accent in the SPACE card.
#include "editor/AccentColoursForSpace.h"
#include "support/GalleryProgram.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    struct EditorGallery : ::testing::Test
    {
        static inline juce::File folder;
        static inline nerio::test::GalleryRun run;

        static void SetUpTestSuite()
        {
            // Inside this run's own home, which the test main removes.
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("editor-gallery");
            run = nerio::test::runGalleryProgram (NERIO_EDITOR_GALLERY, folder);
        }

        static void TearDownTestSuite() { folder.deleteRecursively(); }

        static juce::Image picture (const juce::String& name) { return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png")); }

        /** The most saturated pixel of a small square around (x, y). */
        static juce::Colour mostColourful (const juce::Image& image, int x, int y)
        {
            juce::Colour best;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const auto c = image.getPixelAt (x + dx, y + dy);
                    if (c.getSaturation() * c.getFloatAlpha() > best.getSaturation() * best.getFloatAlpha())
                        best = c;
                }
            return best;
        }
    };
} // namespace

TEST_F (EditorGallery, WritesEveryStateAtBothScalesWithoutAssertions)
{
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_FALSE (run.output.contains ("JUCE Assertion")) << run.output;

    juce::StringArray names;
    for (const auto* kind : { "knob", "utility-knob" })
        for (const auto* state : { "minimum", "default", "maximum", "hovered", "focused", "disabled", "stored", "editing", "invalid", "scale-1.35" })
            names.add (juce::String (kind) + "-" + state);
    names.add ("knob-limited");
    for (const auto* space : { "hall", "chamber", "plate", "room", "ambience", "cathedral", "nonlin", "nerio" })
        names.add (juce::String ("space-") + space);
    names.addArray ({ "space-card-hall", "space-card-nonlin", "space-card-nerio", "space-card-nerio-texture", "space-card-editing-scale-1.35", "space-card-narrow", "bar-panel", "bar-panel-with-card" });

    for (const auto& name : names)
    {
        const auto single = picture (name + "@1x");
        const auto twice = picture (name + "@2x");
        ASSERT_TRUE (single.isValid()) << name;
        ASSERT_TRUE (twice.isValid()) << name;
        EXPECT_EQ (twice.getWidth(), 2 * single.getWidth()) << name;
    }
    EXPECT_TRUE (picture ("contact-sheet").isValid());
}

TEST_F (EditorGallery, UtilityKnobArcCarriesTheAccentAndDimsWhenDisabled)
{
    // The utility knob of 150 x 50 has its 42 px knob centred on (25, 25); the
    // top of its arc (radius 20) lies at (25, 5) at scale 1.
    const auto accent = nerio::ui::accentColoursForSpace (3).accent;
    const auto maximum = mostColourful (picture ("utility-knob-maximum@2x"), 50, 10);
    const auto minimum = mostColourful (picture ("utility-knob-minimum@2x"), 50, 10);
    const auto disabled = mostColourful (picture ("utility-knob-disabled@2x"), 50, 10);

    EXPECT_LT (std::abs (maximum.getHue() - accent.getHue()), 0.03f) << maximum.toDisplayString (true);
    EXPECT_GT (maximum.getSaturation(), 0.4f) << maximum.toDisplayString (true);
    EXPECT_GT (maximum.getAlpha(), 200);
    // No value arc at the minimum: only the dark track.
    EXPECT_LT (minimum.getBrightness(), 0.3f) << minimum.toDisplayString (true);
    EXPECT_LT (disabled.getAlpha(), 0.5f * maximum.getAlpha()) << disabled.toDisplayString (true);
}

TEST_F (EditorGallery, KnobBodiesStayOpaqueAndTheFocusRingShows)
{
    // The body's centre and the bottom of the focus ring of the standard
    // knob (110 x 140, ring radius 43.5 around (55, 65.5)) and of the utility
    // knob (150 x 50, ring radius 21.5 around (25, 25)), at scale 1.
    struct Knob
    {
        const char* kind;
        juce::Point<int> centre, ring;
    };
    for (const auto& knob : { Knob { "knob", { 55, 65 }, { 55, 108 } }, Knob { "utility-knob", { 25, 25 }, { 25, 46 } } })
        for (const auto scale : { 1, 2 })
        {
            const auto name = [&] (const char* state)
            { return juce::String (knob.kind) + "-" + state + "@" + juce::String (scale) + "x"; };

            // The pointer hovering it or the keyboard focus on it leaves the
            // body as opaque as at rest; a hover glow once made it vanish.
            for (const auto* state : { "default", "maximum", "hovered", "focused" })
                EXPECT_EQ (picture (name (state)).getPixelAt (knob.centre.x * scale, knob.centre.y * scale).getAlpha(), 255) << name (state);

            const auto ringFocused = nerio::test::inkAround (picture (name ("focused")), knob.ring.x * scale, knob.ring.y * scale);
            const auto ringAtRest = nerio::test::inkAround (picture (name ("maximum")), knob.ring.x * scale, knob.ring.y * scale);
            EXPECT_GT (ringFocused, ringAtRest + 0.3f) << name ("focused");
        }
}

TEST_F (EditorGallery, PanelBodyAndCardAccentShow)
{
    // The middle of the 600 x 120 panel, clear of the light lines, at both scales.
    EXPECT_EQ (picture ("bar-panel@1x").getPixelAt (300, 60), juce::Colour (0xff14161c));
    EXPECT_EQ (picture ("bar-panel@2x").getPixelAt (600, 120), juce::Colour (0xff14161c));

    // The INTERVAL pill on the NERIO page takes the Nerio space's gold.
    const auto card = picture ("space-card-nerio@1x");
    const auto gold = juce::Colour (0xffffd37a);
    auto pillPixels = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 162; x < 432; ++x)
        {
            const auto c = card.getPixelAt (x, y);
            if (std::abs (c.getHue() - gold.getHue()) < 0.03f && c.getSaturation() > 0.4f && c.getBrightness() > 0.6f)
                ++pillPixels;
        }
    EXPECT_GT (pillPixels, 100) << "a gold pill in the INTERVAL selector";
}
