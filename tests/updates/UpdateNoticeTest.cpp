/*
 * Tests UpdateNotice over a Checker that reads a remembered answer from the shared settings file.
 * The tests cover which answered versions show the notice and its status text, and that Later puts
 * off one version until a newer one is answered. They also check that Download opens only a plain
 * https page and otherwise opens downloadsPage, and that the notice draws in a desktop window. The
 * fixture writes the answer into the settings first, then configures the shared checker with the
 * test clock.
 */
#include "updates/UpdateNotice.h"
#include "updates/CheckerTestSupport.h"

#include "kit/Palette.h"

namespace tessan::updates
{
    namespace
    {
        /** The notice as the editor hosts it, over an answer the settings
            file remembers from an earlier run. */
        struct UpdateNoticeTest : CheckerTest
        {
            // The latest version, page and check time are written into the settings before the
            // checker is configured. checkedAt takes the test clock's wall time in milliseconds.
            std::shared_ptr<Checker> rememberAnswer (const juce::String& latest, const juce::String& page = {})
            {
                {
                    auto settings = kit::SharedSettingsFile::getShared();
                    kit::writeSetting (settings, key ("latest"), latest);
                    kit::writeSetting (settings, key ("page"), page);
                    kit::writeSetting (settings, key ("checkedAt"), juce::String (clock.wallMs.load()));
                }

                auto checker = Checker::getShared();
                checker->setClock (clock.get());
                checker->configure (productCode, runningVersion, "http://127.0.0.1:9/api/updates");
                return checker;
            }
        };
    } // namespace

    TEST_F (UpdateNoticeTest, ShowsOnlyANewerVersionWithItsTexts)
    {
        struct Case
        {
            const char* latest;
            bool shown;
        };
        // The running version is 1.1.11. "1.1.12" shows while "1.1.9" does not, although "1.1.9"
        // sorts after "1.1.11" as text, so the comparison is by part and not by string. An equal
        // or empty version shows nothing.
        const Case cases[] = { { "1.2.0", true }, { "1.1.12", true }, { "1.1.11", false }, { "1.1.9", false }, { "", false } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.latest);
            // Each case gets a fresh notice over the remembered answer.
            UpdateNotice notice (rememberAnswer (c.latest));
            notice.refresh();

            EXPECT_EQ (notice.isVisible(), c.shown);
            EXPECT_EQ (notice.getStatusText().isVisible(), c.shown);

            if (c.shown)
            {
                const juce::String latest (c.latest);
                EXPECT_EQ (notice.getTitle(), "UPDATE AVAILABLE");
                EXPECT_EQ (notice.getSentence(), "Version " + latest + " is available. You have 1.1.11.");
                EXPECT_EQ (notice.getDownloadButton().getButtonText(), "Download " + latest);
                EXPECT_EQ (notice.getLaterButton().getButtonText(), "Later");
                EXPECT_EQ (notice.getStatusText().getText(), "UPDATE " + latest);
            }
        }
    }

    TEST_F (UpdateNoticeTest, LaterPutsOffOneVersionUntilANewerOneIsAnswered)
    {
        // The server's answer names 1.2.1, newer than the remembered 1.2.0.
        LoopbackHttpServer server (answering (200, R"({"latest":"1.2.1"})"));

        auto checker = rememberAnswer ("1.2.0");
        checker->configure (productCode, runningVersion, server.url ("/api/updates"));
        UpdateNotice notice (checker);
        notice.refresh();

        notice.getLaterButton().triggerClick();
        // The click takes effect through the message loop, so the test dispatches pending messages
        // before checking.
        nerio::test::dispatchPendingMessages();

        EXPECT_TRUE (notice.isDismissed());
        EXPECT_FALSE (notice.getStatusText().isVisible());
        EXPECT_TRUE (notice.isVisible()); // the notice itself stays reachable
        // Later stores the version it puts off under "dismissed" in the settings.
        EXPECT_EQ (kit::readTextSetting (kit::SharedSettingsFile::getShared(), key ("dismissed"), {}), "1.2.0");

        // The next day's check names a still newer version: the status is back.
        clock.wallMs += 86'400'000;
        // Advancing the wall clock by a day makes a check due. startIfDue returning true means a
        // check started, and finishes waits for its result.
        ASSERT_TRUE (checker->startIfDue());
        ASSERT_TRUE (finishes (*checker));
        notice.refresh();
        // The answered 1.2.1 is not the dismissed 1.2.0, so the dismissal no longer applies.
        EXPECT_FALSE (notice.isDismissed());
        EXPECT_TRUE (notice.getStatusText().isVisible());
        EXPECT_EQ (notice.getStatusText().getText(), "UPDATE 1.2.1");

        // Once the product itself is at the latest version, nothing is shown.
        checker->configure (productCode, "1.2.1", server.url ("/api/updates"));
        // With the running version equal to the latest, there is nothing newer to show.
        notice.refresh();
        EXPECT_FALSE (notice.isVisible());
        EXPECT_FALSE (notice.getStatusText().isVisible());
    }

    TEST_F (UpdateNoticeTest, DownloadOpensOnlyAPlainHttpsPage)
    {
        // Only the https page is opened as given. An empty page, http, another scheme, a leading
        // "--" or an embedded newline each open downloadsPage instead.
        const std::pair<juce::String, juce::String> cases[] = {
            { "https://example.test/releases/1.2.0", "https://example.test/releases/1.2.0" },
            { "", UpdateNotice::downloadsPage },
            { "http://example.test/releases/1.2.0", UpdateNotice::downloadsPage },
            { "file:///etc/passwd", UpdateNotice::downloadsPage },
            { "--help", UpdateNotice::downloadsPage },
            { "https://example.test/a\nb", UpdateNotice::downloadsPage },
        };

        for (const auto& [page, opened] : cases)
        {
            SCOPED_TRACE (page.quoted());
            UpdateNotice notice (rememberAnswer ("1.2.0", page));
            std::vector<juce::String> addresses;
            // Replacing openWebPage records each address instead of opening a browser.
            notice.openWebPage = [&] (const juce::String& address)
            {
                addresses.push_back (address);
                return true;
            };
            notice.refresh();

            notice.getDownloadButton().triggerClick();
            nerio::test::dispatchPendingMessages();
            // One click opens exactly one address.
            EXPECT_EQ (addresses, std::vector<juce::String> { opened });
        }
    }

    using UpdateNoticeOnScreen = UpdateNoticeTest;

    TEST_F (UpdateNoticeOnScreen, DrawsItsTextsInAWindow)
    {
        juce::Component window;
        window.setSize (420, 160);

        // The notice and its status text are added hidden; refresh() decides whether they are
        // visible.
        UpdateNotice notice (rememberAnswer ("1.2.0"));
        window.addChildComponent (notice);
        window.addChildComponent (notice.getStatusText());
        notice.setBounds (10, 10, 400, 110);
        notice.getStatusText().setBounds (10, 125, 120, 24);
        notice.refresh();

        // A component reports isShowing only inside a window on the desktop.
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (notice.isShowing());
        EXPECT_TRUE (notice.getStatusText().isShowing());
        EXPECT_TRUE (notice.getDownloadButton().isShowing());

        // The title is drawn in the bright text colour over the field.
        const auto image = notice.createComponentSnapshot (notice.getLocalBounds());
        int brightPixels = 0;

        // Counts pixels brighter than 0.8 in the top 40 rows; more than 20 of them means the title
        // was drawn.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                    ++brightPixels;

        EXPECT_GT (brightPixels, 20);
        // The middle pixel of row 60 shows the plain field colour.
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 60).getARGB(), loom5::glass::palette::field.getARGB());
    }
} // namespace tessan::updates
