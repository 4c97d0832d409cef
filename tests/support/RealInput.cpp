// The framework's own X connection: what it drew must reach the server before
// a look at the screen.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "RealInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace nerio::test
{
    // The bounds are screen coordinates, because addToDesktop makes the component a top-level
    // window of its own.
    DesktopWindow::DesktopWindow (juce::Component& c, juce::Rectangle<int> screenBounds) : content (c)
    {
        content.setBounds (screenBounds);
        content.addToDesktop (0);
        content.setVisible (true);
        content.toFront (true);
        // Uses the same readiness test as isReady, so a caller can check afterwards whether the
        // wait succeeded.
        pumpUntil ([this]
                   { return content.isShowing() && content.getPeer() != nullptr && content.getPeer()->isFocused(); });
    }

    DesktopWindow::~DesktopWindow()
    {
        content.removeFromDesktop();
        // Dispatches whatever the window's removal queued before the next test starts.
        pumpMessages (10);
    }

    bool DesktopWindow::isReady() const
    {
        return content.isShowing() && content.getPeer() != nullptr && content.getPeer()->isFocused();
    }

    namespace
    {
        // The display is held as void* so that the header needs no Xlib include; it is cast back
        // only here.
        Display* x (void* d) { return static_cast<Display*> (d); }
    } // namespace

    // Opens a connection separate from the framework's; it is kept only when the server has the
    // test extension, otherwise display stays null and every input call returns early.
    RealInput::RealInput()
    {
        auto* d = XOpenDisplay (nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (d != nullptr && ! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
        {
            XCloseDisplay (d);
            d = nullptr;
        }
        display = d;
    }

    RealInput::~RealInput()
    {
        if (display != nullptr)
            XCloseDisplay (x (display));
    }

    void RealInput::settle()
    {
        // XSync flushes the fake events and waits until the server has processed them, so the
        // framework's connection can already have received them before the message loop runs.
        XSync (x (display), False);
        // Let the framework read the events and run its handlers.
        pumpMessages (60);
    }

    void RealInput::moveTo (juce::Point<int> p)
    {
        if (display == nullptr)
            return;
        // Screen -1 addresses the screen the pointer is on, and CurrentTime sends the event
        // without delay.
        XTestFakeMotionEvent (x (display), -1, p.x, p.y, CurrentTime);
        settle();
    }

    void RealInput::press (int button)
    {
        if (display == nullptr)
            return;
        XTestFakeButtonEvent (x (display), (unsigned int) button, True, CurrentTime);
        settle();
    }

    void RealInput::release (int button)
    {
        if (display == nullptr)
            return;
        XTestFakeButtonEvent (x (display), (unsigned int) button, False, CurrentTime);
        settle();
    }

    // Syncs so the server has both events, but dispatches nothing; the calling test must run the
    // message loop itself.
    void RealInput::tapWithoutWaiting (int button)
    {
        if (display == nullptr)
            return;
        XTestFakeButtonEvent (x (display), (unsigned int) button, True, CurrentTime);
        XTestFakeButtonEvent (x (display), (unsigned int) button, False, CurrentTime);
        XSync (x (display), False);
    }

    // Each step settles separately, so the framework handles the press before the release is even
    // sent, unlike tap.
    void RealInput::click (juce::Point<int> p, int button)
    {
        moveTo (p);
        press (button);
        release (button);
    }

    void RealInput::tap (juce::Point<int> p, int button)
    {
        moveTo (p);
        if (display == nullptr)
            return;
        // Both events are sent before one settle, so they arrive together.
        XTestFakeButtonEvent (x (display), (unsigned int) button, True, CurrentTime);
        XTestFakeButtonEvent (x (display), (unsigned int) button, False, CurrentTime);
        settle();
    }

    void RealInput::wheel (bool up)
    {
        if (display == nullptr)
            return;
        // X reports a wheel notch as a press and release of button 4 (up) or 5 (down).
        const auto button = up ? 4u : 5u;
        XTestFakeButtonEvent (x (display), button, True, CurrentTime);
        XTestFakeButtonEvent (x (display), button, False, CurrentTime);
        settle();
    }

    // Translates through the server's current keyboard mapping and sends without syncing, so
    // callers can batch several keys before a single settle.
    void RealInput::keyEvent (unsigned long keysym, bool down)
    {
        const auto code = XKeysymToKeycode (x (display), (KeySym) keysym);
        XTestFakeKeyEvent (x (display), code, down ? True : False, CurrentTime);
    }

    void RealInput::keyDown (unsigned long keysym)
    {
        keyEvent (keysym, true);
        settle();
    }

    void RealInput::keyUp (unsigned long keysym)
    {
        keyEvent (keysym, false);
        settle();
    }

    void RealInput::key (unsigned long keysym, std::initializer_list<unsigned long> modifiers)
    {
        if (display == nullptr)
            return;
        // Modifiers are pressed in the given order and released again in that same order once the
        // key has gone down and up.
        for (auto m : modifiers)
            keyEvent (m, true);
        keyEvent (keysym, true);
        keyEvent (keysym, false);
        for (auto m : modifiers)
            keyEvent (m, false);
        settle();
    }

    void RealInput::flushFrameworkDrawing()
    {
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            if (auto* own = windowSystem->getDisplay())
            {
                // The framework's connection is shared with its own code, so it is used only while
                // the framework's X lock is held.
                const juce::XWindowSystemUtilities::ScopedXLock lock;
                juce::X11Symbols::getInstance()->xSync (own, False);
            }
    }

    juce::Image RealInput::screenPixels (juce::Rectangle<int> area)
    {
        if (display == nullptr || area.isEmpty())
            return {};

        // Framework drawing is flushed before this connection syncs, so the capture includes
        // everything drawn so far.
        flushFrameworkDrawing();

        auto* d = x (display);
        XSync (d, False);
        auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return {};

        // Left uncleared, since the loop below sets every pixel.
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto v = XGetPixel (shot, px, py);
                // Takes red, green and blue from bits 16, 8 and 0 of the pixel value, so 0x336699
                // becomes (0x33, 0x66, 0x99).
                image.setPixelAt (px, py, juce::Colour ((juce::uint8) ((v >> 16) & 0xff), (juce::uint8) ((v >> 8) & 0xff), (juce::uint8) (v & 0xff)));
            }
        XDestroyImage (shot);
        return image;
    }

    void readFrameworkEventsAhead()
    {
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            if (auto* own = windowSystem->getDisplay())
            {
                const juce::XWindowSystemUtilities::ScopedXLock lock;
                // Reading with QueuedAfterReading moves pending data from the socket into the
                // queue without handling any event.
                juce::X11Symbols::getInstance()->xEventsQueued (own, QueuedAfterReading);
            }
    }
} // namespace nerio::test
