#pragma once

// The standalone application as a child process in a sandboxed home, and the
// few Xlib calls the tests need to find, measure and close its window on a
// bare virtual display. Plain Xlib and POSIX: no framework in here.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

struct _XDisplay;

namespace nerio::test
{
    /** An X window id (Xlib's Window), without Xlib's macros in every includer. */
    using XWindow = unsigned long;

    /** A fresh folder under the system's temporary folder, removed with its contents. */
    struct TempFolder
    {
        TempFolder();
        ~TempFolder();

        std::filesystem::path path;
    };

    /** The application as a child process whose HOME, XDG folders and APPDATA
        point into the sandbox (home at sandbox/home); killed if the test
        leaves early. Extra environment entries are "NAME=value", or a bare
        "NAME" for a variable the application must not see. */
    class Application
    {
    public:
        Application (const std::string& executable, const std::filesystem::path& sandbox,
                     const std::vector<std::string>& extraEnvironment = {});
        ~Application();

        Application (const Application&) = delete;
        Application& operator= (const Application&) = delete;

        pid_t id() const noexcept { return pid; }

        /** The wait status once the process has ended within the timeout;
            the same status again on every later call. */
        std::optional<int> waitForExit (std::chrono::milliseconds timeout);

        std::string errorOutput() const;

    private:
        pid_t pid = -1;
        std::optional<int> exitStatus;
        std::filesystem::path stderrPath;
    };

    /** A connection to the X display with the window manager's atoms created
        (a bare display has none, and the framework only looks them up). Its
        looks at windows survive the windows going away meanwhile: a window
        that is gone counts as not there. */
    class XConnection
    {
    public:
        XConnection();
        ~XConnection();

        XConnection (const XConnection&) = delete;
        XConnection& operator= (const XConnection&) = delete;

        ::_XDisplay* get() const noexcept { return display; }

        /** The viewable top-level window of the given process with the given
            title, or 0. A process id is only compared when the window states one. */
        XWindow findWindow (const std::string& title, pid_t owner) const;

        /** Waits up to the timeout for that window while the process runs. */
        XWindow waitForWindow (const std::string& title, Application& app, std::chrono::milliseconds timeout) const;

        bool supportsDeleteWindow (XWindow window) const;

        /** What a window manager sends when the user clicks the close button. */
        void askToClose (XWindow window) const;

        /** The window's size and its position on the screen. */
        struct Geometry
        {
            int x = 0, y = 0, width = 0, height = 0;
        };
        Geometry geometryOf (XWindow window) const;

    private:
        std::string nameOf (XWindow window) const;
        /** The process id the window states, or none; false when the window
            could not be read. */
        bool pidOf (XWindow window, std::optional<pid_t>& pid) const;
        XWindow search (XWindow window, const std::string& title, pid_t owner) const;

        ::_XDisplay* display;
    };

    /** Runs a program with an argument vector (no shell) and waits for it;
        true when it exited with status 0. */
    bool runProgram (const std::vector<std::string>& arguments);

    std::string lowerCase (std::string text);
} // namespace nerio::test
