// The standalone application starts on an X display, shows its window and
// quits cleanly when asked to close the way a window manager asks.
//
// Needs an X display (scripts/test.sh runs the tests under xvfb-run). The
// application runs with HOME and the XDG folders pointed at a temporary folder.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    const std::string windowTitle = "Nerio Reverb";

    struct TempFolder
    {
        fs::path path;

        TempFolder()
        {
            std::string pattern = (fs::temp_directory_path() / "nerio-standalone-XXXXXX").string();
            if (::mkdtemp (pattern.data()) == nullptr)
                throw std::runtime_error ("cannot create a temporary folder");
            path = pattern;
        }

        ~TempFolder()
        {
            std::error_code ignored;
            fs::remove_all (path, ignored);
        }
    };

    /** The application as a child process; killed if the test leaves early. */
    class Application
    {
    public:
        Application (const std::string& executable, const fs::path& sandbox)
        {
            const auto home = sandbox / "home";
            fs::create_directories (home);

            // Everything of this process's environment except the user folders.
            std::vector<std::string> environment;
            const std::vector<std::pair<std::string, std::string>> overrides {
                { "HOME", home.string() },
                { "XDG_CONFIG_HOME", (home / ".config").string() },
                { "XDG_DATA_HOME", (home / ".local/share").string() },
                { "XDG_CACHE_HOME", (home / ".cache").string() },
                { "APPDATA", (home / "appdata").string() },
            };
            for (char** e = environ; *e != nullptr; ++e)
            {
                const std::string entry (*e);
                const auto name = entry.substr (0, entry.find ('='));
                if (std::none_of (overrides.begin(), overrides.end(), [&] (const auto& o) { return o.first == name; }))
                    environment.push_back (entry);
            }
            for (const auto& [name, value] : overrides)
                environment.push_back (name + "=" + value);

            std::vector<char*> envp;
            for (auto& entry : environment)
                envp.push_back (entry.data());
            envp.push_back (nullptr);

            stderrPath = sandbox / "stderr.txt";
            const auto stdoutPath = sandbox / "stdout.txt";

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen (&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen (&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

            std::string program = executable;
            char* argv[] { program.data(), nullptr };
            const auto error = ::posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data());
            posix_spawn_file_actions_destroy (&actions);

            if (error != 0)
                throw std::runtime_error ("cannot start " + executable + ": " + std::strerror (error));
        }

        ~Application()
        {
            if (pid > 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        }

        pid_t id() const noexcept { return pid; }

        /** The exit status once the process has ended within the timeout. */
        std::optional<int> waitForExit (std::chrono::milliseconds timeout)
        {
            const auto deadline = std::chrono::steady_clock::now() + timeout;
            while (std::chrono::steady_clock::now() < deadline)
            {
                int status = 0;
                if (::waitpid (pid, &status, WNOHANG) == pid)
                {
                    pid = -1;
                    return status;
                }
                std::this_thread::sleep_for (50ms);
            }
            return std::nullopt;
        }

        std::string errorOutput() const
        {
            std::ifstream in (stderrPath);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

    private:
        pid_t pid = -1;
        fs::path stderrPath;
    };

    class XConnection
    {
    public:
        XConnection() : display (::XOpenDisplay (nullptr))
        {
            // A window manager creates these atoms when it starts; the framework
            // only looks them up, so on a bare virtual display they must exist
            // before the application opens its window.
            if (display != nullptr)
                for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_NAME", "UTF8_STRING" })
                    ::XInternAtom (display, atom, False);
        }
        ~XConnection()
        {
            if (display != nullptr)
                ::XCloseDisplay (display);
        }

        ::Display* get() const noexcept { return display; }

        /** The viewable top-level window of the given process with the given
            title, or 0. A process id is only compared when the window states one. */
        Window findWindow (const std::string& title, pid_t owner) const
        {
            return search (DefaultRootWindow (display), title, owner);
        }

        bool supportsDeleteWindow (Window window) const
        {
            const auto deleteWindow = ::XInternAtom (display, "WM_DELETE_WINDOW", False);
            Atom* protocols = nullptr;
            int count = 0;
            bool found = false;
            if (::XGetWMProtocols (display, window, &protocols, &count) != 0)
            {
                found = std::find (protocols, protocols + count, deleteWindow) != protocols + count;
                ::XFree (protocols);
            }
            return found;
        }

        /** What a window manager sends when the user clicks the close button. */
        void askToClose (Window window) const
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = ::XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long> (::XInternAtom (display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            ::XSendEvent (display, window, False, NoEventMask, &event);
            ::XFlush (display);
        }

    private:
        ::Display* display;

        std::string nameOf (Window window) const
        {
            // _NET_WM_NAME first, then WM_NAME, which the framework also writes as UTF-8.
            for (const char* property : { "_NET_WM_NAME", "WM_NAME" })
            {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, remaining = 0;
                unsigned char* data = nullptr;
                std::string name;

                if (::XGetWindowProperty (display, window, ::XInternAtom (display, property, False), 0, 1024, False,
                                          AnyPropertyType, &type, &format, &items, &remaining, &data) == Success
                    && data != nullptr)
                {
                    if (format == 8)
                        name.assign (reinterpret_cast<const char*> (data), items);
                    ::XFree (data);
                }

                if (! name.empty())
                    return name;
            }
            return {};
        }

        std::optional<pid_t> pidOf (Window window) const
        {
            const auto netPid = ::XInternAtom (display, "_NET_WM_PID", False);
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            std::optional<pid_t> result;

            if (::XGetWindowProperty (display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                      &items, &remaining, &data) == Success && data != nullptr)
            {
                if (items == 1 && format == 32)
                    result = static_cast<pid_t> (*reinterpret_cast<const unsigned long*> (data));
                ::XFree (data);
            }
            return result;
        }

        Window search (Window window, const std::string& title, pid_t owner) const
        {
            XWindowAttributes attributes {};
            if (::XGetWindowAttributes (display, window, &attributes) != 0
                && attributes.map_state == IsViewable
                && nameOf (window) == title)
            {
                const auto windowPid = pidOf (window);
                if (! windowPid.has_value() || *windowPid == owner)
                    return window;
            }

            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            Window found = 0;
            if (::XQueryTree (display, window, &root, &parent, &children, &count) != 0)
            {
                for (unsigned int i = 0; i < count && found == 0; ++i)
                    found = search (children[i], title, owner);
                if (children != nullptr)
                    ::XFree (children);
            }
            return found;
        }
    };

    int ignoreXErrors (::Display*, XErrorEvent*) { return 0; } // windows may vanish while we look

    std::string lowerCase (std::string text)
    {
        std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text;
    }
}

TEST (Standalone, StartsShowsItsWindowAndQuitsCleanly)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run the tests through scripts/test.sh (xvfb-run)";
    XConnection display;
    ASSERT_NE (display.get(), nullptr) << "cannot open the X display " << std::getenv ("DISPLAY");
    ::XSetErrorHandler (ignoreXErrors);

    TempFolder sandbox;
    Application app (NERIO_STANDALONE_EXECUTABLE, sandbox.path);

    Window window = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (window == 0 && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_FALSE (app.waitForExit (0ms).has_value()) << "the application ended before it showed its window:\n"
                                                          << app.errorOutput();
        window = display.findWindow (windowTitle, app.id());
        if (window == 0)
            std::this_thread::sleep_for (100ms);
    }
    ASSERT_NE (window, 0u) << "no window \"" << windowTitle << "\" appeared:\n" << app.errorOutput();
    EXPECT_TRUE (display.supportsDeleteWindow (window));

    // Let start-up finish (device set-up, first paint) before asking to close.
    std::this_thread::sleep_for (1s);
    display.askToClose (window);

    const auto status = app.waitForExit (30s);
    ASSERT_TRUE (status.has_value()) << "the application did not quit after WM_DELETE_WINDOW";
    ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status) << ":\n" << app.errorOutput();
    EXPECT_EQ (WEXITSTATUS (*status), 0) << app.errorOutput();

    const auto errors = app.errorOutput();
    EXPECT_EQ (lowerCase (errors).find ("assert"), std::string::npos) << errors;

    // The shell keeps its settings beside the product's name, inside the sandbox.
    EXPECT_TRUE (fs::exists (sandbox.path / "home" / ".config" / "Nerio Reverb.settings"));
}
