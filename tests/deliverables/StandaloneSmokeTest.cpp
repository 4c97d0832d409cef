// The standalone application starts on an X display, shows its window and
// quits cleanly when asked to close the way a window manager asks.
//
// Needs an X display (scripts/test.sh runs the tests under xvfb-run). The
// application runs with HOME and the XDG folders pointed at a temporary folder.

#include "StandaloneProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace
{
    using namespace std::chrono_literals;
    using namespace nerio::test;
    namespace fs = std::filesystem;

    const std::string windowTitle = "Nerio Reverb";

    int ignoreXErrors (::Display*, XErrorEvent*) { return 0; } // windows may vanish while we look
}

TEST (Standalone, StartsShowsItsWindowAndQuitsCleanly)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests through scripts/test.sh (xvfb-run)";
    XConnection display;
    ASSERT_NE (display.get(), nullptr) << "cannot open the X display " << std::getenv ("DISPLAY");
    ::XSetErrorHandler (ignoreXErrors);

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
