// "Reset to default state" in the standalone's Options menu, used again and
// again as a user would, under a window manager: the framework deletes the
// processor and the editor and shows new ones in the same window. The
// application goes on running, the window keeps its size, and the state it
// saves at the end is the default one.
//
// Needs Xvfb, openbox and xdotool.

#include "PrivateDesktop.h"
#include "StandaloneSession.h"

#include "core/Parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
    using namespace std::chrono_literals;

    TEST (StandaloneResetOnScreen, ResetToDefaultStateAgainAndAgainKeepsTheApplicationRunningAndItsWindowSize)
    {
        const nerio::test::PrivateDesktop desktop;
        if (! desktop.isReady())
            GTEST_SKIP() << "needs Xvfb and openbox: " << desktop.problem();

        const nerio::test::TempFolder sandbox;
        const auto output = juce::File (NERIO_TEST_OUTPUT_DIR).getChildFile ("scenarios").getChildFile ("ResetToDefaultState");
        output.deleteRecursively();
        nerio::test::StandaloneSession session (sandbox, output);
        ASSERT_TRUE (session.isReady()) << "no window appeared:\n"
                                        << session.errorOutput();

        // CATHEDRAL (the sixth of eight spaces), so that the reset shows in
        // the saved state.
        const auto selector = session.layout().spaceSelector;
        session.click ({ selector.getX() + 11 * selector.getWidth() / 16, selector.getCentreY() });
        session.shot ("cathedral");
        const auto size = session.windowSize();

        for (int reset = 1; reset <= 5; ++reset)
        {
            SCOPED_TRACE ("reset " + std::to_string (reset));
            session.clickOptions();
            ASSERT_TRUE (session.waitForWindow ("menu")) << "the Options menu did not open";
            // The last item, "Reset to default state", clicked as a user does:
            // the click's events and the window's focus notices come in together.
            session.clickInWindow ("menu", 0.5f, 0.88f);
            ASSERT_TRUE (session.waitForWindow ("menu", false));

            // The window manager applies the new editor's size hints a moment
            // after the reset: the size is watched for a while.
            const auto end = std::chrono::steady_clock::now() + 2s;
            while (std::chrono::steady_clock::now() < end && session.isRunning() && session.windowSize() == size)
                std::this_thread::sleep_for (50ms);

            ASSERT_TRUE (session.isRunning()) << "the application ended:\n"
                                              << session.errorOutput();
            ASSERT_EQ (session.windowSize(), size) << "now " << session.windowSize().toString();
        }
        session.shot ("after-resets");

        const auto state = session.closeAndReadState();
        ASSERT_NE (state, nullptr) << session.errorOutput();
        EXPECT_EQ (nerio::test::StandaloneSession::plain (*state, ParameterIds::space), 0.0f) << "the default space, HALL";
    }
} // namespace
