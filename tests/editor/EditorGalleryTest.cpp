// The editor gallery runs on the test display, writes every picture and
// fires no framework assertion; a few pixels prove the utility knob's look:
// the value arc in the accent, none at the minimum, and the disabled opacity.
#include "editor/AccentColoursForSpace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    struct EditorGallery : ::testing::Test
    {
        static inline juce::File folder;
        static inline juce::String output;
        static inline juce::uint32 exitCode = 0xffffffff;

        static void SetUpTestSuite()
        {
            // Inside this run's own home, which the test main removes.
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("editor-gallery");
            juce::ChildProcess gallery;
            ASSERT_TRUE (gallery.start (juce::StringArray { NERIO_EDITOR_GALLERY, folder.getFullPathName() }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
            output = gallery.readAllProcessOutput();
            gallery.waitForProcessToFinish (120000);
            exitCode = gallery.getExitCode();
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
    EXPECT_EQ (exitCode, 0u) << output;
    EXPECT_FALSE (output.contains ("JUCE Assertion")) << output;

    juce::StringArray names;
    for (const auto* kind : { "knob", "utility-knob" })
        for (const auto* state : { "minimum", "default", "maximum", "hovered", "focused", "disabled", "stored", "editing", "invalid", "scale-1.35" })
            names.add (juce::String (kind) + "-" + state);
    names.add ("knob-limited");
    for (const auto* space : { "hall", "chamber", "plate", "room", "ambience", "cathedral", "nonlin", "nerio" })
        names.add (juce::String ("space-") + space);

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
