#include "editor/EditorLayout.h"
#include "editor/EditorSizeLimits.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    using nerio::ui::EditorLayout;

    juce::String sizeName (juce::Point<int> size) { return juce::String (size.x) + "x" + juce::String (size.y); }

    /** Runs the editor test host at a size, playing noise, with a script
        whose shots land in the folder. The editor is never larger than its
        window's display holds: a size the test display cannot hold is shot on
        a virtual display of its own. */
    void runHost (const juce::File& folder, juce::Point<int> size, const juce::String& script, const juce::StringArray& moreOptions = {})
    {
        juce::StringArray command;
        const auto room = nerio::ui::EditorSizeLimits::hostWindowAllowance().addedTo (juce::Rectangle<int> (size.x, size.y));
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (display == nullptr || room.getWidth() > display->userArea.getWidth() || room.getHeight() > display->userArea.getHeight())
            command.addArray ({ "xvfb-run", "-a", "-s", "-screen 0 " + juce::String (room.getWidth() + 100) + "x" + juce::String (room.getHeight() + 100) + "x24" });
        command.addArray ({ NERIO_EDITOR_HOST, "--out", folder.getFullPathName(), "--size", sizeName (size), "--signal", "noise", "--script", script });
        command.addArray (moreOptions);
        juce::ChildProcess host;
        ASSERT_TRUE (host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = host.readAllProcessOutput();
        ASSERT_TRUE (host.waitForProcessToFinish (60000)) << output;
        ASSERT_EQ (host.getExitCode(), 0u) << output;
    }

    /** An emptied folder beside the test binary for a suite's shots. */
    juce::File freshFolder (const char* name)
    {
        auto folder = juce::File (NERIO_TEST_OUTPUT_DIR).getChildFile (name);
        folder.deleteRecursively();
        return folder;
    }

    /** The shot NAME-<size>.png of the folder. */
    juce::Image loadShot (const juce::File& folder, const juce::String& name, juce::Point<int> size)
    {
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + "-" + sizeName (size) + ".png"));
    }

    float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        float brightest = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());
        return brightest;
    }

    /** The editor test host's screenshots at three sizes in HALL and NERIO,
        kept beside the test binary for a look (screenshots/). */
    class EditorScreenshotsOnScreen : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
#if NERIO_TIMING_UNRELIABLE
            return; // the script's waits are too short for this build's frames
#endif
            folder = freshFolder ("screenshots");

            for (const auto size : sizes)
                runHost (folder, size, "wait 1200; shot hall-" + sizeName (size) + "; set space 7; wait 700; shot nerio-" + sizeName (size));
        }

        /** A point inside the selected segment's pill, clear of its label. */
        static juce::Point<int> pillPoint (const EditorLayout& l, int segment)
        {
            const auto s = l.spaceSelector;
            const auto segmentWidth = (float) s.getWidth() / 8.0f;
            return { s.getX() + juce::roundToInt (segmentWidth * ((float) segment + 0.1f)) + 3, s.getCentreY() };
        }

        static inline juce::File folder;
        static constexpr juce::Point<int> sizes[] { { 922, 620 }, { 1100, 740 }, { 1650, 1110 } };
    };

    TEST_F (EditorScreenshotsOnScreen, ShowTheSpacesAccentInTheSelectorAndTheBrandInTheHeader)
    {
#if NERIO_TIMING_UNRELIABLE
        GTEST_SKIP() << "screenshots are taken in the optimised build";
#endif
        for (const auto size : sizes)
        {
            SCOPED_TRACE (size.toString());
            const auto layout = EditorLayout::compute (size.x, size.y);

            for (const auto* space : { "hall", "nerio" })
            {
                SCOPED_TRACE (space);
                const auto image = loadShot (folder, space, size);
                ASSERT_TRUE (image.isValid());
                ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (size.x, size.y));

                // The selected space's pill: blue in HALL, gold in NERIO.
                const auto nerio = juce::String (space) == "nerio";
                const auto p = pillPoint (layout, nerio ? 7 : 0);
                const auto pill = image.getPixelAt (p.x, p.y);
                if (nerio)
                    EXPECT_GT ((int) pill.getRed(), (int) pill.getBlue() + 40) << pill.toDisplayString (true);
                else
                    EXPECT_GT ((int) pill.getBlue(), (int) pill.getRed() + 40) << pill.toDisplayString (true);

                // The header: the logo's bright ink on the left, dark ground around it.
                const auto a = layout.scale;
                const auto logoHeight = std::min ((float) layout.header.getHeight() - 16.0f * a, 22.0f * a);
                const juce::Rectangle<int> logo { juce::roundToInt (14.0f * a), layout.header.getCentreY() - juce::roundToInt (logoHeight / 2.0f), juce::roundToInt (394.0f * logoHeight / 96.0f), juce::roundToInt (logoHeight) };
                EXPECT_GT (brightestIn (image, logo), 0.8f);
                EXPECT_LT (image.getPixelAt (logo.getX() - 6, 2).getBrightness(), 0.2f);

                // The separator under the header, a touch lighter than the window.
                const auto rim = image.getPixelAt (layout.header.getX() + 4, layout.header.getBottom());
                EXPECT_GT (rim.getBrightness(), juce::Colour (0xff050608).getBrightness());
            }
        }
    }

    /** The editor test host's screenshots with the update notice showing (a
        stored answer names a newer version), at the two sizes where its chip
        once met the MIX readout, then with the chip clicked open:
        update-notice/update-<size>.png and update-card-<size>.png. */
    class EditorUpdateNoticeScreenshotsOnScreen : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
#if NERIO_TIMING_UNRELIABLE
            return; // the script's waits are too short for this build's frames
#endif
            // A folder of its own: the other screenshot suite empties its folder.
            folder = freshFolder ("update-notice");

            for (const auto size : sizes)
            {
                const auto chip = EditorLayout::compute (size.x, size.y).updateChip.getCentre();
                runHost (folder, size, "wait 1200; shot update-" + sizeName (size) + "; click " + juce::String (chip.x) + " " + juce::String (chip.y) + "; wait 300; shot update-card-" + sizeName (size), { "--update", "9.9.9" });
            }
        }

        static inline juce::File folder;
        static constexpr juce::Point<int> sizes[] { { 922, 620 }, { 1100, 740 } };
    };

    TEST_F (EditorUpdateNoticeScreenshotsOnScreen, TheChipShowsInTheFooterAndOpensItsCard)
    {
#if NERIO_TIMING_UNRELIABLE
        GTEST_SKIP() << "screenshots are taken in the optimised build";
#endif
        for (const auto size : sizes)
        {
            SCOPED_TRACE (size.toString());
            const auto layout = EditorLayout::compute (size.x, size.y);
            const auto closed = loadShot (folder, "update", size), open = loadShot (folder, "update-card", size);
            ASSERT_TRUE (closed.isValid());
            ASSERT_TRUE (open.isValid());

            // The chip's bright text on the dark footer.
            EXPECT_GT (brightestIn (closed, layout.updateChip), 0.8f);

            // The card covers its area with the notice: most of it changed.
            const auto card = layout.updateCard.reduced (10);
            int changed = 0;
            for (int y = card.getY(); y < card.getBottom(); y += 4)
                for (int x = card.getX(); x < card.getRight(); x += 4)
                    changed += closed.getPixelAt (x, y) != open.getPixelAt (x, y) ? 1 : 0;
            EXPECT_GT (changed, (card.getWidth() / 4) * (card.getHeight() / 4) / 2);
        }
    }
} // namespace
