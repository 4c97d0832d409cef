// The window manager stand-in of the window tests acts on the framework's
// windows from a connection of its own; a window that another client
// destroyed meanwhile must not end the test process, as it ends no window
// manager.

#include <gtest/gtest.h>

// The X headers come last: their macros break the framework's headers.
#include "WindowManagerStandIn.h"

TEST (WindowManagerStandInOnScreen, ActsOnAWindowAnotherClientDestroyedAndGoesOn)
{
    nerio::test::WindowManagerStandIn windowManager;
    ASSERT_TRUE (windowManager.isAvailable());

    auto* other = ::XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    const auto gone = ::XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 10, 10, 0, 0, 0);
    ::XMapWindow (other, gone);
    ::XSync (other, False);
    ::XDestroyWindow (other, gone);
    ::XCloseDisplay (other);

    // Each as a window manager meets a client that has just gone.
    windowManager.manage (gone);
    windowManager.focus (gone);
    windowManager.askToTakeFocus (gone);
    windowManager.minimise (gone);
    windowManager.restore (gone);
    windowManager.close (gone);
    int x = -1, y = -1;
    windowManager.screenPosition (gone, x, y);
    windowManager.withdraw (gone);

    // Its own windows still work.
    const auto host = windowManager.makeHostWindow (40, 30);
    windowManager.screenPosition (host, x, y);
    EXPECT_EQ (x, 40);
    EXPECT_EQ (y, 40);
}
