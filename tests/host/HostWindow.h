#pragma once

namespace nerio::test
{
    /** A plain top-level window on the test display, of the kind a host opens
        to embed a plug-in's view in: its X window id is the parent the view
        attaches to. Throws std::runtime_error without a display. */
    class HostWindow
    {
    public:
        HostWindow (int width, int height);
        ~HostWindow();

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

        unsigned long id() const noexcept { return window; }

        /** Gives the window a new size, as a host does when the view asks. */
        void resize (int width, int height);

    private:
        void* display = nullptr;
        unsigned long window = 0;
    };
} // namespace nerio::test
