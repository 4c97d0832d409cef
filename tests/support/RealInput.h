#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nerio::test
{
    /** Real mouse and keyboard input on the X display the tests run on,
        injected through the server's test extension: the events reach the
        framework exactly as a user's would, through its window peer. */
    class RealInput
    {
    public:
        /** X key symbols the tests use (the values of X11/keysymdef.h). */
        enum Key : unsigned long
        {
            backspace = 0xff08,
            tab = 0xff09,
            returnKey = 0xff0d,
            escape = 0xff1b,
            left = 0xff51,
            up = 0xff52,
            right = 0xff53,
            down = 0xff54,
            shift = 0xffe1,
            control = 0xffe3,
            alt = 0xffe9,
        };

        RealInput();
        ~RealInput();

        /** False when there is no display or it lacks the test extension. */
        bool isAvailable() const noexcept;

        /** Moves the pointer to a point of a component that is on the screen. */
        void moveTo (const juce::Component& component, juce::Point<int> local);
        void moveTo (juce::Point<int> screen);

        void pressButton (int button = 1);
        void releaseButton (int button = 1);

        /** One notch of the wheel, up (positive) or down. */
        void wheel (int direction);

        void pressKey (unsigned long keysym);
        void releaseKey (unsigned long keysym);
        void tapKey (unsigned long keysym);

        /** Types plain ASCII text (digits, letters, '.', '-', ' '). */
        void type (const char* text);

        /** Lets the framework read and dispatch what was sent. */
        void settle (int ms = 40);

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
    };

    /** A top-level window on the test display holding one component, placed
        at a fixed spot with nothing in front of it, focused for key input. */
    class TestWindow
    {
    public:
        TestWindow (juce::Component& content, int width, int height);
        ~TestWindow();

        juce::Component& getHolder() noexcept { return holder; }

    private:
        juce::Component holder;
    };
}
