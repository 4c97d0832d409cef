#pragma once

namespace nerio::test
{
    /** A plain top-level window on the test display, of the kind a host opens
        to embed a plug-in's view in: its X window id is the parent the view
        attaches to. With no window manager it stays where it is made, at the
        screen's top left unless told otherwise, above the windows mapped
        before it. Throws std::runtime_error without a display. */
    class HostWindow
    {
    public:
        HostWindow (int width, int height, int x = 0, int y = 0);
        ~HostWindow();

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

        unsigned long id() const noexcept { return window; }

        int x() const noexcept { return left; }
        int y() const noexcept { return top; }

        /** Gives the window a new size, as a host does when the view asks. */
        void resize (int width, int height);

        /** Whether a window inside it (the plug-in's view) is mapped and
            viewable, so that the server sends it pointer events. */
        bool showsAChild() const;

    private:
        void* display = nullptr;
        unsigned long window = 0;
        int left = 0, top = 0;
    };
} // namespace nerio::test
