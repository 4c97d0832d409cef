// The editor's update check against a real HTTP server on 127.0.0.1: asked
// for only while the editor shows.

#include "EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/RealInput.h"
#include "updates/CheckerTestSupport.h"

#include <cstdlib>

namespace
{
    using nerio::test::LoopbackHttpServer;

    /** The editor with the update check allowed (every other test runs with it
        switched off) and the process-wide checker pointed at the test's own
        server; the settings file starts empty, so a check is due. */
    class EditorUpdateCheckOnScreen : public nerio::test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            nerio::test::CheckerTest::settingsFile().deleteFile();
            ::unsetenv ("TESSAN_NO_UPDATE_CHECK");
            EditorFixture::SetUp();

            // The editor configured the checker it holds with the maker's
            // address; the same checker now asks this server instead.
            checker = tessan::updates::Checker::getShared();
            checker->configure (nerio::test::CheckerTest::productCode, nerio::test::CheckerTest::runningVersion, server.url ("/api/updates"));
        }

        void TearDown() override
        {
            ::setenv ("TESSAN_NO_UPDATE_CHECK", "1", 1);
            EXPECT_TRUE (nerio::test::CheckerTest::finishes (*checker));
            checker.reset();
            EditorFixture::TearDown();
            window.reset();
            nerio::test::CheckerTest::settingsFile().deleteFile();
        }

        LoopbackHttpServer server { nerio::test::answering (404, "") };
        std::shared_ptr<tessan::updates::Checker> checker;
        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
    };

    TEST_F (EditorUpdateCheckOnScreen, AHiddenEditorStartsNoCheckAndAShowingOneDoes)
    {
        // In a host's window on the screen, the editor itself hidden.
        frame.setSize (editor->getWidth(), editor->getHeight());
        frame.addChildComponent (*editor);
        window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
        ASSERT_TRUE (window->isReady());

        // Several of the notice's 333 ms ticks pass without a request.
        nerio::test::pumpMessages (1200);
        EXPECT_EQ (server.acceptedConnections(), 0u);
        EXPECT_FALSE (checker->isRunning());

        editor->setVisible (true);
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! server.requests().empty(); },
                                             20000))
            << "no check once the editor showed";
        const auto request = server.requests().front();
        EXPECT_EQ (request.method, "GET");
        EXPECT_TRUE (juce::String (request.target).startsWith ("/api/updates")) << request.target;
    }
} // namespace
