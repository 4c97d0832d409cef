#pragma once

namespace nerio::test
{
    /** A bare virtual display (Xvfb without a window manager) lacks the window
        manager's atoms, and the framework only looks them up when it connects:
        without them its first window fails. This creates them and keeps a
        connection open for its own lifetime, so the display does not reset
        and drop them before the framework connects. Does nothing without a
        display. Make one before the framework opens its first window. */
    class BareXDisplay
    {
    public:
        BareXDisplay();
        ~BareXDisplay();

        BareXDisplay (const BareXDisplay&) = delete;
        BareXDisplay& operator= (const BareXDisplay&) = delete;

    private:
        void* display = nullptr;
    };
} // namespace nerio::test
