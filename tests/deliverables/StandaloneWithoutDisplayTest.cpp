// Started where no X display can be opened (an SSH login without a forwarded
// display, a display whose server has gone, one that refuses a client without
// its cookie), the standalone application says in one line on standard error
// that it needs a graphical display and which one it tried, and exits with a
// failure status instead of crashing.
//
// Runs without a display of its own; the refusal case borrows the test
// display (xvfb-run's asks for a cookie) and is skipped when there is none.

#include "StandaloneProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>

namespace
{
    using namespace std::chrono_literals;
    using namespace nerio::test;
    namespace fs = std::filesystem;

    bool opens (const std::string& displayName)
    {
        auto* display = ::XOpenDisplay (displayName.c_str());
        if (display != nullptr)
            ::XCloseDisplay (display);
        return display != nullptr;
    }

    /** A display number nothing serves and no X server is starting on (no
        lock file, which a starting server takes first). */
    std::string displayWithoutServer()
    {
        for (int number = 150; number < 1000; ++number)
        {
            const auto name = ":" + std::to_string (number);
            if (! fs::exists ("/tmp/.X" + std::to_string (number) + "-lock")
                && ! fs::exists ("/tmp/.X11-unix/X" + std::to_string (number))
                && ! opens (name))
                return name;
        }
        return {};
    }

    struct Case
    {
        const char* description;
        std::vector<std::string> environment; // "NAME=value", or a bare "NAME" to leave it out
        std::string expectedTried;            // how the line names the display tried
    };

    void expectOneLineAndFailure (const Case& c)
    {
        SCOPED_TRACE (c.description);
        TempFolder sandbox;
        auto environment = c.environment;
        environment.push_back ("TESSAN_NO_UPDATE_CHECK=1");
        Application app (NERIO_STANDALONE_EXECUTABLE, sandbox.path, environment);

        const auto status = app.waitForExit (60s);
        ASSERT_TRUE (status.has_value()) << "still running without a display";
        const auto errors = app.errorOutput();
        ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status) << ":\n"
                                          << errors;
        EXPECT_NE (WEXITSTATUS (*status), 0);

        ASSERT_FALSE (errors.empty());
        EXPECT_EQ (std::count (errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ (errors.back(), '\n') << errors;
        EXPECT_EQ (errors.rfind ("Nerio Reverb needs a graphical display: ", 0), 0u) << errors;
        EXPECT_NE (errors.find (c.expectedTried), std::string::npos) << errors;
    }
} // namespace

TEST (StandaloneWithoutDisplay, NamedDisplayWithoutServer)
{
    const auto display = displayWithoutServer();
    ASSERT_FALSE (display.empty()) << "every display number from :150 to :999 is in use";
    expectOneLineAndFailure ({ "DISPLAY names a display nothing serves",
                               { "DISPLAY=" + display },
                               "cannot connect to X display " + display + " (from DISPLAY)\n" });
}

// The framework falls back to the first local display when DISPLAY is unset or
// empty, so the line names that one.
TEST (StandaloneWithoutDisplay, UnsetOrEmptyDisplayWithoutServer)
{
    if (opens (":0.0"))
        GTEST_SKIP() << "an X server answers at :0.0, where the application opens its window when DISPLAY is unset";

    for (const Case& c : { Case { "DISPLAY unset", { "DISPLAY" }, "cannot connect to X display :0.0 (DISPLAY is not set)\n" },
                           Case { "DISPLAY empty", { "DISPLAY=" }, "cannot connect to X display :0.0 (DISPLAY is empty)\n" } })
        expectOneLineAndFailure (c);
}

// The X libraries print the server's reason for a refusal themselves: it ends
// up in the one line, after the display.
TEST (StandaloneWithoutDisplay, DisplayThatRefusesTheConnection)
{
    const char* testDisplay = std::getenv ("DISPLAY");
    if (testDisplay == nullptr || *testDisplay == '\0')
        GTEST_SKIP() << "no test display to be refused by";

    const char* cookies = std::getenv ("XAUTHORITY");
    const std::string ownCookies = cookies != nullptr ? cookies : "";
    ::setenv ("XAUTHORITY", "/nonexistent", 1);
    const bool refuses = ! opens (testDisplay);
    if (cookies != nullptr)
        ::setenv ("XAUTHORITY", ownCookies.c_str(), 1);
    else
        ::unsetenv ("XAUTHORITY");
    if (! refuses)
        GTEST_SKIP() << "the test display " << testDisplay << " lets in a client without a cookie";

    // The sandbox's home has no .Xauthority either.
    expectOneLineAndFailure ({ "the test display without its cookie",
                               { std::string ("DISPLAY=") + testDisplay, "XAUTHORITY" },
                               "cannot connect to X display " + std::string (testDisplay) + " (from DISPLAY): " });
}
