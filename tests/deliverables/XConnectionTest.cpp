// The tests' looks at the X display's windows while other clients' windows
// come and go: a window can go away between any two requests of a look, and
// the look must then count it as not there instead of ending the test
// process with Xlib's "BadWindow" exit.
//
// Needs an X display (scripts/test.sh runs the tests under xvfb-run).

#include "StandaloneProcess.h"
#include "support/WindowChurn.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace
{
    using namespace std::chrono_literals;
    using namespace nerio::test;

    /** A window another client made and destroyed again. */
    XWindow goneWindow()
    {
        auto* other = ::XOpenDisplay (nullptr);
        if (other == nullptr)
            return 0;
        const auto window = ::XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 10, 10, 0, 0, 0);
        ::XMapWindow (other, window);
        ::XSync (other, False);
        ::XDestroyWindow (other, window);
        ::XCloseDisplay (other);
        return window;
    }
} // namespace

TEST (XConnectionOnScreen, FindsWindowsWhileAnotherClientsWindowsComeAndGo)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests through scripts/test.sh (xvfb-run)";
    XConnection display;
    ASSERT_NE (display.get(), nullptr);

    // A window that stays, named and owned as an application's.
    auto* own = display.get();
    const auto steady = ::XCreateSimpleWindow (own, DefaultRootWindow (own), 0, 0, 20, 20, 0, 0, 0);
    ::XStoreName (own, steady, "steady");
    const long pid = (long) ::getpid();
    ::XChangeProperty (own, steady, ::XInternAtom (own, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&pid), 1);
    ::XMapWindow (own, steady);
    ::XSync (own, False);

    // Windows with the application's title that belong to nobody here.
    WindowChurn churn ("Nerio Reverb");
    ASSERT_TRUE (churn.isRunning());
    const auto started = std::chrono::steady_clock::now();
    while (churn.destroyed() < 40 && std::chrono::steady_clock::now() - started < 10s)
        std::this_thread::sleep_for (5ms);
    ASSERT_GE (churn.destroyed(), 40);

    // Every walk visits the churning windows; a look that dies takes the
    // whole process with it.
    int walks = 0, missed = 0;
    const auto churnedBefore = churn.destroyed();
    for (const auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end; ++walks)
    {
        EXPECT_EQ (display.findWindow ("Nerio Reverb", pid - 1), 0u);
        if (display.findWindow ("steady", pid) != steady)
            ++missed;
    }
    EXPECT_EQ (missed, 0) << "of " << walks << " walks";
    EXPECT_GT (churn.destroyed() - churnedBefore, 100) << "the other client's windows went while the walks ran";

    ::XDestroyWindow (own, steady);
    ::XSync (own, False);
}

TEST (XConnectionOnScreen, AWindowThatIsGoneHasNoSizeNoProtocolsAndTakesNoMessage)
{
    XConnection display;
    ASSERT_NE (display.get(), nullptr);
    const auto gone = goneWindow();
    ASSERT_NE (gone, 0u);

    const auto geometry = display.geometryOf (gone);
    EXPECT_EQ (geometry.width, 0);
    EXPECT_EQ (geometry.height, 0);
    EXPECT_FALSE (display.supportsDeleteWindow (gone));
    display.askToClose (gone);

    // The connection is still good for the next look.
    EXPECT_EQ (display.findWindow ("no such window", ::getpid()), 0u);
}
