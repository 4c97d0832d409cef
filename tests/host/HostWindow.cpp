#include "host/HostWindow.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace nerio::test
{
    HostWindow::HostWindow (int width, int height)
    {
        auto* connection = ::XOpenDisplay (nullptr);
        if (connection == nullptr)
            throw std::runtime_error ("no X display for the host's window");

        const auto screen = DefaultScreen (connection);
        window = ::XCreateSimpleWindow (connection, RootWindow (connection, screen), 0, 0,
                                        static_cast<unsigned int> (width), static_cast<unsigned int> (height),
                                        0, BlackPixel (connection, screen), BlackPixel (connection, screen));
        ::XStoreName (connection, window, "Protocol host");
        ::XMapWindow (connection, window);
        ::XSync (connection, False);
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
} // namespace nerio::test
