/*
 * Opens an X connection of its own and a top-level window on the default screen, into which a
 * plug-in view is attached by window id. The constructor syncs after mapping, so the window exists
 * on the server before its id is handed out, and resize syncs in the same way. showsAChild asks
 * the server for the window's children and reports whether any of them is viewable. The destructor
 * destroys the window before it closes the connection.
 */
#include "host/HostWindow.h"
#include "support/XErrorTrap.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace nerio::test
{
    HostWindow::HostWindow (int width, int height, int x, int y) : left (x), top (y)
    {
        auto* connection = ::XOpenDisplay (nullptr);
        if (connection == nullptr)
            throw std::runtime_error ("no X display for the host's window");

        const auto screen = DefaultScreen (connection);
        window = ::XCreateSimpleWindow (connection, RootWindow (connection, screen), x, y, static_cast<unsigned int> (width), static_cast<unsigned int> (height), 0, BlackPixel (connection, screen), BlackPixel (connection, screen));
        ::XStoreName (connection, window, "Protocol host");
        ::XMapWindow (connection, window);
        ::XSync (connection, False);
        // `display` is stored only once the window exists, so a constructor that throws leaves no
        // connection behind.
        display = connection;
    }

    HostWindow::~HostWindow()
    {
        auto* connection = static_cast<::Display*> (display);
        ::XDestroyWindow (connection, window);
        ::XCloseDisplay (connection);
    }

    void HostWindow::resize (int width, int height)
    {
        auto* connection = static_cast<::Display*> (display);
        ::XResizeWindow (connection, window, static_cast<unsigned int> (width), static_cast<unsigned int> (height));
        ::XSync (connection, False);
    }

    bool HostWindow::showsAChild() const
    {
        auto* connection = static_cast<::Display*> (display);
        // The plug-in makes and destroys the windows inside on a connection
        // of its own: one gone meanwhile counts as not there.
        XErrorTrap trap (connection);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // XQueryTree returns 0 when it fails, and nothing is allocated in that case.
        if (::XQueryTree (connection, window, &root, &parent, &children, &count) == 0)
            return false;

        bool viewable = false;
        // Stops at the first viewable child; a child whose attributes cannot be read counts as not
        // viewable.
        for (unsigned int i = 0; i < count && ! viewable; ++i)
        {
            ::XWindowAttributes attributes {};
            viewable = ::XGetWindowAttributes (connection, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
        }

        if (children != nullptr)
            ::XFree (children);
        // True only when a viewable child was found and the trap saw no failed request during the
        // queries.
        return viewable && ! trap.anyFailed();
    }
} // namespace nerio::test
