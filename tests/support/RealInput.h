#pragma once

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nerio::test
{
    /** A component on the X display in a window of its own, shown and
        given the keyboard focus, as far as a display without a window
        manager allows. Removed from the desktop when it goes. */
    class DesktopWindow
    {
    public:
        DesktopWindow (juce::Component& content, juce::Rectangle<int> screenBounds);
        ~DesktopWindow();

        /** Whether the window was mapped and its peer holds the focus. */
        bool isReady() const;

    private:
        juce::Component& content;
    };

    /** Real pointer and keyboard events through the X server's test
        extension: they reach the component through the same path as a
        user's input. Every call waits until the events were handled. */
    class RealInput
    {
    public:
        RealInput();
        ~RealInput();

        RealInput (const RealInput&) = delete;
        RealInput& operator= (const RealInput&) = delete;

        /** False when there is no display or no test extension; every
            call then does nothing. */
        bool isAvailable() const noexcept { return display != nullptr; }

        void moveTo (juce::Point<int> screenPosition);
        void press (int button = 1);
        void release (int button = 1);

        /** A quick click where the pointer is, press and release together,
            returning at once, for a test that runs the message loop itself. */
        void tapWithoutWaiting (int button = 1);

        void click (juce::Point<int> screenPosition, int button = 1);

        /** A quick click: the press and the release reach the framework
            together, before anything the press starts asynchronously. */
        void tap (juce::Point<int> screenPosition, int button = 1);

        /** One notch of a wheel: up or down. */
        void wheel (bool up);

        /** A key given as an X keysym, with modifier keysyms held around it. */
        void key (unsigned long keysym, std::initializer_list<unsigned long> modifiers = {});

        /** Holds a key down (a modifier across a press or a drag) until keyUp. */
        void keyDown (unsigned long keysym);
        void keyUp (unsigned long keysym);

        /** What the display shows in a rectangle of the screen (the root
            window's pixels, whatever window they belong to), as an RGB image;
            invalid without a display. */
        juce::Image screenPixels (juce::Rectangle<int> screenArea);

        /** Has the server take in what the framework has drawn so far: the
            framework sends its drawing on its own connection without waiting,
            so a look through another connection may otherwise come first. */
        static void flushFrameworkDrawing();

    private:
        void keyEvent (unsigned long keysym, bool down);
        void settle();

        void* display = nullptr;
    };

    /** Reads whatever the X server has sent the framework so far into the
        display library's queue, without handling it, as any drawing or query
        of a busy message thread does: the message loop, which watches the
        connection, sees only what arrives later. */
    void readFrameworkEventsAhead();
} // namespace nerio::test
