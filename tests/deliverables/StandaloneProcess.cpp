/*
 * Implements the helpers that the on-screen tests share: a self-removing temporary folder, the
 * application as a child process with a sandboxed environment, an Xlib connection for finding and
 * handling its windows, and two small utilities. Application spawns the program with its output
 * sent to files in the sandbox. waitForExit polls without blocking and caches the status once the
 * child is reaped, and the destructor relies on this to skip the kill. XConnection reads window
 * properties under an XErrorTrap, so windows vanishing mid-read count as absent, and findWindow
 * walks the window tree depth-first from the root.
 */
#include "StandaloneProcess.h"

#include "support/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace nerio::test
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    TempFolder::TempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it writes into the string's own buffer
        // before the path is taken from it.
        std::string pattern = (fs::temp_directory_path() / "nerio-standalone-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder");
        path = pattern;
    }

    TempFolder::~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }

    Application::Application (const std::string& executable, const fs::path& sandbox, const std::vector<std::string>& extraEnvironment)
    {
        const auto home = sandbox / "home";
        fs::create_directories (home);

        // Everything of this process's environment except the user folders;
        // an override without a value leaves the variable out.
        std::vector<std::pair<std::string, std::optional<std::string>>> overrides {
            { "HOME", home.string() },
            { "XDG_CONFIG_HOME", (home / ".config").string() },
            { "XDG_DATA_HOME", (home / ".local/share").string() },
            { "XDG_CACHE_HOME", (home / ".cache").string() },
            { "APPDATA", (home / "appdata").string() },
        };
        // An entry "NAME=value" sets a variable, "NAME=" sets it empty and a bare "NAME" drops it;
        // extra entries come after the sandbox folders.
        for (const auto& entry : extraEnvironment)
        {
            const auto equals = entry.find ('=');
            if (equals == std::string::npos)
                overrides.emplace_back (entry, std::nullopt);
            else
                overrides.emplace_back (entry.substr (0, equals), entry.substr (equals + 1));
        }

        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto name = entry.substr (0, entry.find ('='));
            // Every inherited variable whose name any override names is dropped, whether that
            // override sets it or removes it.
            if (std::none_of (overrides.begin(), overrides.end(), [&] (const auto& o) { return o.first == name; }))
                environment.push_back (entry);
        }
        for (const auto& [name, value] : overrides)
            if (value.has_value())
                environment.push_back (name + "=" + *value);

        // envp points into the strings of environment, which must stay untouched until posix_spawn
        // has returned.
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back (entry.data());
        envp.push_back (nullptr);

        stderrPath = sandbox / "stderr.txt";
        const auto stdoutPath = sandbox / "stdout.txt";

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        // Both output files are created or truncated at each start and are readable by the owner
        // only; stdin reads /dev/null.
        posix_spawn_file_actions_addopen (&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        std::string program = executable;
        char* argv[] { program.data(), nullptr };
        // posix_spawn does no PATH search, so executable has to be a path; the copy gives argv the
        // non-const pointer it needs.
        const auto error = ::posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy (&actions);

        // Throwing here means no object exists, so the destructor never runs for a failed start.
        if (error != 0)
            throw std::runtime_error ("cannot start " + executable + ": " + std::strerror (error));
    }

    Application::~Application()
    {
        // pid is -1 once waitForExit has reaped the child, so an ended process is neither killed
        // nor waited for twice.
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    std::optional<int> Application::waitForExit (std::chrono::milliseconds timeout)
    {
        // Never waitpid (-1): that would take any child's status.
        if (pid <= 0)
            return exitStatus;

        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // A do-while, so a zero timeout still polls once; otherwise it checks every 20 ms until
        // the deadline.
        do
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                // The raw wait status is kept for later calls, which return it without calling
                // waitpid; callers decode it with WIFEXITED and WEXITSTATUS.
                pid = -1;
                exitStatus = status;
                return status;
            }
            std::this_thread::sleep_for (20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    std::string Application::errorOutput() const
    {
        // A missing or unreadable file yields an empty string.
        std::ifstream in (stderrPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // XOpenDisplay with nullptr reads DISPLAY, so the connection has to be made after DISPLAY
    // points at the test's server; the atoms are interned with False so that they are created when
    // missing.
    XConnection::XConnection() : display (::XOpenDisplay (nullptr))
    {
        if (display != nullptr)
            for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_NAME", "UTF8_STRING" })
                ::XInternAtom (display, atom, False);
    }

    XConnection::~XConnection()
    {
        if (display != nullptr)
            ::XCloseDisplay (display);
    }

    XWindow XConnection::findWindow (const std::string& title, pid_t owner) const
    {
        // Every client's windows come and go while the walk goes on.
        XErrorTrap trap (display);
        return search (DefaultRootWindow (display), title, owner);
    }

    // Each round first checks whether the application has ended, so a crash returns 0 at once
    // instead of after the timeout; it looks again every 100 ms.
    XWindow XConnection::waitForWindow (const std::string& title, Application& app, std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (app.waitForExit (0ms).has_value())
                return 0;
            if (const auto window = findWindow (title, app.id()); window != 0)
                return window;
            std::this_thread::sleep_for (100ms);
        }
        return 0;
    }

    bool XConnection::supportsDeleteWindow (XWindow window) const
    {
        const auto deleteWindow = ::XInternAtom (display, "WM_DELETE_WINDOW", False);
        XErrorTrap trap (display);
        Atom* protocols = nullptr;
        int count = 0;
        bool found = false;
        // XGetWMProtocols returns non-zero only when the list was read; that list is searched for
        // the delete atom and then freed.
        if (::XGetWMProtocols (display, window, &protocols, &count) != 0)
        {
            found = std::find (protocols, protocols + count, deleteWindow) != protocols + count;
            ::XFree (protocols);
        }
        return found;
    }

    // Builds the ICCCM WM_PROTOCOLS client message, in which l[0] names the protocol and l[1]
    // carries the time; with no event mask the event goes to the client that created the window.
    void XConnection::askToClose (XWindow window) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = ::XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (::XInternAtom (display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XErrorTrap trap (display);
        ::XSendEvent (display, window, False, NoEventMask, &event);
    }

    XConnection::Geometry XConnection::geometryOf (XWindow window) const
    {
        XWindowAttributes attributes {};
        Geometry geometry;
        XErrorTrap trap (display);
        // On failure the geometry stays all zeros; the position is the window's origin translated
        // into root-window coordinates.
        if (::XGetWindowAttributes (display, window, &attributes) != 0)
        {
            Window child = 0;
            ::XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &geometry.x, &geometry.y, &child);
            geometry.width = attributes.width;
            geometry.height = attributes.height;
        }
        return geometry;
    }

    std::string XConnection::nameOf (XWindow window) const
    {
        // _NET_WM_NAME first, then WM_NAME, which the framework also writes as UTF-8.
        for (const char* property : { "_NET_WM_NAME", "WM_NAME" })
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            std::string name;

            // Reads up to 1024 32-bit units; only 8-bit data counts, where items is the byte
            // count, so a property in another format reads as empty and the next property is
            // tried.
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

    bool XConnection::pidOf (XWindow window, std::optional<pid_t>& pid) const
    {
        const auto netPid = ::XInternAtom (display, "_NET_WM_PID", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Cleared first, so that a failed read or a window without the property leaves no stale
        // id.
        pid.reset();

        // Anything but Success: the window is gone (a window without the
        // property reads as Success with nothing in it).
        if (::XGetWindowProperty (display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                  &items, &remaining, &data) != Success)
            return false;

        if (data != nullptr)
        {
            // Xlib hands format-32 data back as an array of long, which is why one unsigned long
            // is read.
            if (items == 1 && format == 32)
                pid = static_cast<pid_t> (*reinterpret_cast<const unsigned long*> (data));
            ::XFree (data);
        }
        return true;
    }

    // Checks the window itself before its children, which XQueryTree lists in stacking order
    // bottom first, and stops at the first match, so a matching parent wins over its children.
    XWindow XConnection::search (XWindow window, const std::string& title, pid_t owner) const
    {
        XWindowAttributes attributes {};
        if (::XGetWindowAttributes (display, window, &attributes) != 0
            && attributes.map_state == IsViewable
            && nameOf (window) == title)
        {
            // A window gone before its process id was read is no match.
            std::optional<pid_t> windowPid;
            if (pidOf (window, windowPid) && (! windowPid.has_value() || *windowPid == owner))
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

    bool runProgram (const std::vector<std::string>& arguments)
    {
        // argv needs non-const pointers, hence the copies; spawnp searches PATH and the child
        // inherits this process's output.
        std::vector<std::string> copies (arguments);
        std::vector<char*> argv;
        for (auto& argument : copies)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        pid_t child = -1;
        if (::posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        int status = 0;
        ::waitpid (child, &status, 0);
        // A child ended by a signal counts as a failure, as does any non-zero exit code.
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    std::string lowerCase (std::string text)
    {
        // Each char goes through unsigned char, since std::tolower is undefined for negative
        // values other than EOF.
        std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text;
    }
} // namespace nerio::test
