// The editor gallery runs on the test display, writes every picture at both
// scales, fires no framework assertion, and a few pixels prove the look: the
// bar panel's body, and the space's accent in the SPACE card.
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

        static juce::Image picture (const juce::String& name)
        {
            return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png"));
        }
    };
} // namespace

TEST_F (EditorGallery, WritesEveryStateAtBothScalesWithoutAssertions)
{
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_FALSE (run.output.contains ("JUCE Assertion")) << run.output;

    for (const auto* name : { "space-card-hall", "space-card-nonlin", "space-card-nerio", "space-card-nerio-texture", "space-card-editing-scale-1.35", "space-card-narrow", "bar-panel", "bar-panel-with-card" })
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
