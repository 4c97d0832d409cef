// The standalone application starts on an X display, shows its window and
// quits cleanly when asked to close the way a window manager asks.
//
// Needs an X display (scripts/test.sh runs the tests under xvfb-run). The
// application runs with HOME and the XDG folders pointed at a temporary folder.

#include "StandaloneProcess.h"
#include "support/XErrorTrap.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace
{
    using namespace std::chrono_literals;
    using namespace nerio::test;
    namespace fs = std::filesystem;

    const std::string windowTitle = "Nerio Reverb";

    /** The window's WM_NORMAL_HINTS once they carry a minimum size, or with
        whatever they carry when the time is up. */
    XSizeHints waitForSizeLimits (const XConnection& display, XWindow window, std::chrono::milliseconds timeout)
    {
        XSizeHints hints {};
        const auto end = std::chrono::steady_clock::now() + timeout;
        do
        {
            long supplied = 0;
            hints = {};
            XErrorTrap trap (display.get());
            if (::XGetWMNormalHints (display.get(), window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0)
                break;
            std::this_thread::sleep_for (50ms);
        } while (std::chrono::steady_clock::now() < end);
        return hints;
    }
}

TEST (Standalone, StartsShowsItsWindowAndQuitsCleanly)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests through scripts/test.sh (xvfb-run)";
    XConnection display;
    ASSERT_NE (display.get(), nullptr) << "cannot open the X display " << std::getenv ("DISPLAY");

    TempFolder sandbox;
    Application app (NERIO_STANDALONE_EXECUTABLE, sandbox.path);

    const XWindow window = display.waitForWindow (windowTitle, app, 60s);
    ASSERT_NE (window, 0u) << "no window \"" << windowTitle << "\" appeared:\n" << app.errorOutput();
    EXPECT_TRUE (display.supportsDeleteWindow (window));

    // Let start-up finish (device set-up, first paint) before asking to close.
    std::this_thread::sleep_for (1s);
    display.askToClose (window);

    const auto status = app.waitForExit (30s);
    ASSERT_TRUE (status.has_value()) << "the application did not quit after WM_DELETE_WINDOW";
    ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status) << ":\n" << app.errorOutput();
    EXPECT_EQ (WEXITSTATUS (*status), 0) << app.errorOutput();

    const auto errors = app.errorOutput();
    EXPECT_EQ (lowerCase (errors).find ("assert"), std::string::npos) << errors;

    // The shell keeps its settings beside the product's name, inside the sandbox.
    EXPECT_TRUE (fs::exists (sandbox.path / "home" / ".config" / "Nerio Reverb.settings"));
}

// A window manager resizes a window only as far as its WM_NORMAL_HINTS allow:
// without them a resize by the window manager (a drag with a modifier key, a
// tiling layout) cuts the editor off or makes the window larger than the screen.
TEST (Standalone, GivesTheWindowManagerTheEditorsSizeLimitsFittedToTheScreen)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests through scripts/test.sh (xvfb-run)";
    XConnection display;
    ASSERT_NE (display.get(), nullptr);
    const auto screenWidth = DisplayWidth (display.get(), DefaultScreen (display.get()));
    const auto screenHeight = DisplayHeight (display.get(), DefaultScreen (display.get()));

    TempFolder sandbox;
    Application app (NERIO_STANDALONE_EXECUTABLE, sandbox.path, { "TESSAN_NO_UPDATE_CHECK=1" });
    const XWindow window = display.waitForWindow (windowTitle, app, 60s);
    ASSERT_NE (window, 0u) << app.errorOutput();

    const auto checkHints = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        const auto hints = waitForSizeLimits (display, window, 10s);
        const auto needed = PMinSize | PMaxSize | PBaseSize | PAspect;
        ASSERT_EQ (hints.flags & needed, needed) << "flags " << hints.flags;

        // The base size is the window's own title and notice bars and borders;
        // what is left is the editor's.
        EXPECT_EQ (hints.min_width - hints.base_width, 922);
        EXPECT_EQ (hints.min_height - hints.base_height, 620);
        const auto maxWidth = hints.max_width - hints.base_width, maxHeight = hints.max_height - hints.base_height;
        EXPECT_LE (maxWidth, 1650);
        EXPECT_LE (maxHeight, 1110);
        EXPECT_LE (hints.max_width, screenWidth);
        EXPECT_LE (hints.max_height, screenHeight);
        EXPECT_LE (std::abs (maxWidth * 740 - maxHeight * 1100), 1100) << maxWidth << " x " << maxHeight;
        if (maxWidth < 1650)
            EXPECT_TRUE (hints.max_width >= screenWidth - 1 || hints.max_height >= screenHeight - 1) << "the largest size uses the screen";
        EXPECT_EQ (hints.min_aspect.x * 740, hints.min_aspect.y * 1100);
        EXPECT_EQ (hints.max_aspect.x * 740, hints.max_aspect.y * 1100);

        const auto geometry = display.geometryOf (window);
        EXPECT_GE (geometry.width, hints.min_width);
        EXPECT_GE (geometry.height, hints.min_height);
        EXPECT_LE (geometry.width, hints.max_width);
        EXPECT_LE (geometry.height, hints.max_height);
    };

    checkHints ("at start-up");

    // The framework replaces a window's hints whenever it moves or resizes
    // it: a resize below the minimum is undone, and the hints stay.
    {
        XErrorTrap trap (display.get());
        ::XResizeWindow (display.get(), window, 600, 400);
    }
    std::this_thread::sleep_for (1s);
    checkHints ("after a resize");

    display.askToClose (window);
    EXPECT_TRUE (app.waitForExit (30s).has_value());
}
