#pragma once

// Include after the framework's headers: the X headers' macros break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/XErrorTrap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nerio::test
{
    /** What a window manager does to a client's top-level window, on a
        connection of the test's own. A client window that goes away meanwhile
        makes its requests fail quietly, as they fail for a window manager. */
    class WindowManagerStandIn
    {
    public:
        WindowManagerStandIn() : display (::XOpenDisplay (nullptr)) {}

        ~WindowManagerStandIn()
        {
            if (display == nullptr)
                return;
            for (auto w : hostWindows)
                ::XDestroyWindow (display, w);
            ::XCloseDisplay (display);
        }

        bool isAvailable() const noexcept { return display != nullptr; }

        /** A host's top-level window for an editor to be embedded in. */
        ::Window makeHostWindow (int width, int height)
        {
            const auto w = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, (unsigned) width, (unsigned) height, 0, 0, 0);
            ::XMapWindow (display, w);
            ::XSync (display, False);
            hostWindows.push_back (w);
            return w;
        }

        /** Where a window's top left corner lies on the screen (the framework
            does not follow a host's window that a window manager frames). */
        void screenPosition (::Window window, int& x, int& y)
        {
            XErrorTrap trap (display);
            ::Window child = 0;
            ::XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        }

        void minimise (::Window window)
        {
            XErrorTrap trap (display);
            ::XUnmapWindow (display, window);
            setState (window, IconicState);
        }

        void restore (::Window window)
        {
            XErrorTrap trap (display);
            ::XMapWindow (display, window);
            setState (window, NormalState);
        }

        /** What a host does to close a plug-in window, and the window manager
            as it withdraws it. */
        void close (::Window window)
        {
            XErrorTrap trap (display);
            ::XUnmapWindow (display, window);
            ::XDeleteProperty (display, window, ::XInternAtom (display, "WM_STATE", False));
            ::XSync (display, False);
        }

        void reopen (::Window window) { restore (window); }

        /** Puts a frame around the client and shows both, as a window manager
            does when it takes a window on. */
        void manage (::Window client)
        {
            XErrorTrap trap (display);
            ::XWindowAttributes attributes {};
            ::XGetWindowAttributes (display, client, &attributes);
            frameWindow = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, (unsigned) attributes.width, (unsigned) attributes.height, 0, 0, 0);
            ::XReparentWindow (display, client, frameWindow, 0, 0);
            ::XMapWindow (display, frameWindow);
            restore (client);
        }

        /** Shows the editor as a plug-in's in a host under a window manager:
            added into a new host window, which is framed and focused. */
        ::Window embed (juce::Component& editor)
        {
            const auto hostWindow = makeHostWindow (editor.getWidth(), editor.getHeight());
            manage (hostWindow);
            editor.setTopLeftPosition (0, 0);
            editor.addToDesktop (0, reinterpret_cast<void*> ((std::uintptr_t) hostWindow));
            editor.setVisible (true);
            focus (hostWindow);
            return hostWindow;
        }

        /** The frame of the client managed last. */
        ::Window frame() const noexcept { return frameWindow; }

        /** Focuses the client, as a window manager does as it maps it. */
        void focus (::Window client)
        {
            XErrorTrap trap (display);
            ::XSetInputFocus (display, client, RevertToPointerRoot, CurrentTime);
            ::XSync (display, False);
        }

        /** Asks the client to take the focus (WM_TAKE_FOCUS) where it lists
            that protocol, as a window manager does after focusing it. */
        void askToTakeFocus (::Window client)
        {
            XErrorTrap trap (display);
            const auto takeFocus = ::XInternAtom (display, "WM_TAKE_FOCUS", False);
            ::Atom* protocols = nullptr;
            int count = 0;
            auto listed = false;
            if (::XGetWMProtocols (display, client, &protocols, &count) != 0)
            {
                listed = std::find (protocols, protocols + count, takeFocus) != protocols + count;
                ::XFree (protocols);
            }
            if (! listed)
                return;

            ::XEvent message {};
            message.xclient.type = ClientMessage;
            message.xclient.window = client;
            message.xclient.message_type = ::XInternAtom (display, "WM_PROTOCOLS", False);
            message.xclient.format = 32;
            message.xclient.data.l[0] = (long) takeFocus;
            message.xclient.data.l[1] = CurrentTime;
            ::XSendEvent (display, client, False, NoEventMask, &message);
            ::XSync (display, False);
        }

        /** Withdraws the client and destroys its frame, as a window manager
            does when the client hides its window: true when the focus fell
            back to the frame as the client went. */
        bool withdraw (::Window client)
        {
            XErrorTrap trap (display);
            ::XUnmapWindow (display, client);
            ::XSync (display, False);
            ::Window focus = 0;
            int revertTo = 0;
            ::XGetInputFocus (display, &focus, &revertTo);

            ::XReparentWindow (display, client, DefaultRootWindow (display), 40, 40);
            ::XDeleteProperty (display, client, ::XInternAtom (display, "WM_STATE", False));
            ::XDestroyWindow (display, frameWindow);
            ::XSync (display, False);
            return focus == frameWindow;
        }

    private:
        void setState (::Window window, long state)
        {
            const auto wmState = ::XInternAtom (display, "WM_STATE", False);
            const long data[2] { state, 0 }; // the state, and no icon window
            ::XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (data), 2);
            ::XSync (display, False);
        }

        ::Display* display;
        std::vector<::Window> hostWindows;
        ::Window frameWindow = 0;
    };
} // namespace nerio::test
