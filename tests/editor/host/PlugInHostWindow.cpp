#include "PlugInHostWindow.h"

#include "support/MessageLoop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <unistd.h>

namespace nerio::test
{
    namespace
    {
        ::Display* xDisplay (void* d) { return static_cast<::Display*> (d); }
    } // namespace

    PlugInHostWindow::PlugInHostWindow (juce::Component& e, juce::Point<int> screenPosition) : editor (e)
    {
        auto* d = ::XOpenDisplay (nullptr);
        if (d == nullptr)
            return;

        display = d;
        window = ::XCreateSimpleWindow (d, DefaultRootWindow (d), screenPosition.x, screenPosition.y, (unsigned) juce::jmax (1, editor.getWidth()), (unsigned) juce::jmax (1, editor.getHeight()), 0, 0, 0);

        // A name and a process for tools such as xdotool to find it by, and a
        // place the user chose, as a host's plug-in window has.
        ::XStoreName (d, window, "nerio_editor_host");
        const long pid = (long) ::getpid();
        ::XChangeProperty (d, window, ::XInternAtom (d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&pid), 1);
        ::XSizeHints hints {};
        hints.flags = USPosition;
        hints.x = screenPosition.x;
        hints.y = screenPosition.y;
        ::XSetWMNormalHints (d, window, &hints);
        ::XMapWindow (d, window);
        ::XSync (d, False);

        // A window manager maps it (and focuses it) in its own time.
        pumpUntil ([this]
                   {
                       ::XWindowAttributes attributes {};
                       return ::XGetWindowAttributes (xDisplay (display), window, &attributes) != 0 && attributes.map_state == IsViewable; });
        pumpMessages (50);

        // As the plug-in wrapper attaches its editor to the host's window.
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0, reinterpret_cast<void*> ((std::uintptr_t) window));
        editor.setVisible (true);
        editor.addComponentListener (this);
        editor.toFront (true); // as a host hands its plug-in's editor the keys
        pumpUntil ([this]
                   { return editor.isShowing() && editor.getPeer() != nullptr && editor.getPeer()->isFocused(); });
    }

    PlugInHostWindow::~PlugInHostWindow()
    {
        if (display == nullptr)
            return;

        editor.removeComponentListener (this);
        editor.removeFromDesktop();
        pumpMessages (10);
        ::XDestroyWindow (xDisplay (display), window);
        ::XCloseDisplay (xDisplay (display));
    }

    void PlugInHostWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
    {
        if (! wasResized)
            return;

        ::XResizeWindow (xDisplay (display), window, (unsigned) juce::jmax (1, editor.getWidth()), (unsigned) juce::jmax (1, editor.getHeight()));
        ::XSync (xDisplay (display), False);
    }
} // namespace nerio::test
