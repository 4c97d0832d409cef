#include "support/RealInput.h"

#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace nerio::test
{
    struct RealInput::Connection
    {
        ::Display* display = nullptr;
        bool hasTestExtension = false;
    };

    RealInput::RealInput() : connection (std::make_unique<Connection>())
    {
        connection->display = ::XOpenDisplay (nullptr);
        if (connection->display == nullptr)
            return;

        internWindowManagerAtoms (connection->display);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        connection->hasTestExtension = ::XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor) != False;
    }

    RealInput::~RealInput()
    {
        if (connection->display != nullptr)
            ::XCloseDisplay (connection->display);
    }

    bool RealInput::isAvailable() const noexcept { return connection->display != nullptr && connection->hasTestExtension; }

    void RealInput::moveTo (const juce::Component& component, juce::Point<int> local)
    {
        moveTo (component.localPointToGlobal (local));
    }

    void RealInput::moveTo (juce::Point<int> screen)
    {
        ::XTestFakeMotionEvent (connection->display, -1, screen.x, screen.y, CurrentTime);
        settle();
    }

    void RealInput::pressButton (int button)
    {
        ::XTestFakeButtonEvent (connection->display, static_cast<unsigned> (button), True, CurrentTime);
        settle();
    }

    void RealInput::releaseButton (int button)
    {
        ::XTestFakeButtonEvent (connection->display, static_cast<unsigned> (button), False, CurrentTime);
        settle();
    }

    void RealInput::wheel (int direction)
    {
        // X reports the wheel as buttons 4 (up) and 5 (down).
        const auto button = direction > 0 ? 4 : 5;
        ::XTestFakeButtonEvent (connection->display, static_cast<unsigned> (button), True, CurrentTime);
        ::XTestFakeButtonEvent (connection->display, static_cast<unsigned> (button), False, CurrentTime);
        settle();
    }

    void RealInput::pressKey (unsigned long keysym)
    {
        ::XTestFakeKeyEvent (connection->display, ::XKeysymToKeycode (connection->display, keysym), True, CurrentTime);
        settle (20);
    }

    void RealInput::releaseKey (unsigned long keysym)
    {
        ::XTestFakeKeyEvent (connection->display, ::XKeysymToKeycode (connection->display, keysym), False, CurrentTime);
        settle (20);
    }

    void RealInput::tapKey (unsigned long keysym)
    {
        pressKey (keysym);
        releaseKey (keysym);
    }

    void RealInput::type (const char* text)
    {
        for (auto* c = text; *c != '\0'; ++c)
        {
            const auto keysym = ::XStringToKeysym (std::string (1, *c).c_str());
            switch (*c)
            {
                case '.': tapKey (0x2e); break;
                case '-': tapKey (0x2d); break;
                case ' ': tapKey (0x20); break;
                default: tapKey (keysym); break;
            }
        }
    }

    void RealInput::settle (int ms)
    {
        ::XSync (connection->display, False);
        pumpMessages (ms);
    }

    TestWindow::TestWindow (juce::Component& content, int width, int height)
    {
        holder.setBounds (100, 100, width, height);
        content.setBounds (holder.getLocalBounds());
        holder.addAndMakeVisible (content);
        holder.addToDesktop (0);
        holder.setVisible (true);
        holder.toFront (true);
        pumpMessagesUntil ([this] { return holder.isShowing() && holder.getPeer() != nullptr; }, 2000);
        pumpMessages (100);
    }

    TestWindow::~TestWindow()
    {
        holder.removeAllChildren();
        holder.removeFromDesktop();
        pumpMessages (20);
    }
}
