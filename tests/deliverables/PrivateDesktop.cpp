/*
 * Brings up a private virtual X server with openbox on it for the life of one object, then
 * restores DISPLAY. The constructor opens a pipe and starts Xvfb, which reports its display number
 * on it. It points DISPLAY at that display, starts openbox, which inherits it, and polls the root
 * window until openbox has claimed the display. Any failure records a reason and leaves the object
 * not ready; the destructor stops whatever did start, window manager first, and puts back the
 * saved DISPLAY.
 */
#include "PrivateDesktop.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nerio::test
{
    namespace
    {
        // The argv pointers point into the by-value arguments, which live until the spawn returns;
        // a spawn error gives -1.
        pid_t startProgram (std::vector<std::string> arguments)
        {
            std::vector<char*> argv;
            for (auto& a : arguments)
                argv.push_back (a.data());
            argv.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = -1;
            const auto error = ::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy (&actions);
            return error == 0 ? pid : -1;
        }

        // The guard keeps a failed start's -1 away from kill, where -1 would signal every process
        // the test may reach; waitpid then reaps the child.
        void stopProgram (pid_t pid)
        {
            if (pid <= 0)
                return;
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }

        /** Whether a window manager announced itself on the display. */
        bool hasWindowManager (const std::string& name)
        {
            auto* display = ::XOpenDisplay (name.c_str());
            if (display == nullptr)
                return false;
            // Passing True only looks the atom up, so a display on which no client has created it
            // reads as having no window manager.
            const auto check = ::XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, rest = 0;
            unsigned char* data = nullptr;
            const auto found = check != None
                               && ::XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, AnyPropertyType, &type, &format, &items, &rest, &data) == Success
                               && items > 0;
            if (data != nullptr)
                ::XFree (data);
            ::XCloseDisplay (display);
            return found;
        }
    } // namespace

    PrivateDesktop::PrivateDesktop()
    {
        if (const char* old = std::getenv ("DISPLAY"))
            previousDisplay = old;

        // Xvfb picks a free display number and writes it to the pipe.
        int pipeEnds[2];
        if (::pipe (pipeEnds) != 0)
        {
            trouble = "no pipe";
            return;
        }
        // The child inherits the pipe's write end, whose number it is told with -displayfd; the
        // parent closes its own copy so that a dead server gives end of file.
        server = startProgram ({ "Xvfb", "-displayfd", std::to_string (pipeEnds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp" });
        ::close (pipeEnds[1]);

        std::string number;
        pollfd wait { pipeEnds[0], POLLIN, 0 };
        char c = 0;
        // Collects the number one character at a time until the newline, end of file, or 10 s
        // without data; a report of "99\n" gives the name ":99".
        while (server > 0 && ::poll (&wait, 1, 10000) > 0 && ::read (pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (pipeEnds[0]);
        if (number.empty())
        {
            trouble = server > 0 ? "Xvfb named no display" : "Xvfb did not start";
            return;
        }

        const auto name = ":" + number;
        ::setenv ("DISPLAY", name.c_str(), 1);
        windowManager = startProgram ({ "openbox" });

        // Up to 400 checks 25 ms apart, about 10 s, ending early once openbox is seen, and never
        // starting when openbox failed to start.
        for (int i = 0; i < 400 && windowManager > 0 && ! ready; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (25));
            ready = hasWindowManager (name);
        }
        if (! ready)
            trouble = windowManager > 0 ? "openbox did not take over " + name : "openbox did not start";
    }

    PrivateDesktop::~PrivateDesktop()
    {
        stopProgram (windowManager);
        stopProgram (server);
        if (previousDisplay)
            ::setenv ("DISPLAY", previousDisplay->c_str(), 1);
        else
            ::unsetenv ("DISPLAY");
    }
} // namespace nerio::test
