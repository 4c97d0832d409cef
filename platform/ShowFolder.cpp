#include "platform/ShowFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessan::platform
{
    bool openWithDesktop (const std::string& folderOrAddress)
    {
        if (folderOrAddress.empty() || folderOrAddress.find ('\0') != std::string::npos)
            return false;

        // Everything the children need is prepared before fork: after it, only
        // async-signal-safe calls are made.
        std::string program { "xdg-open" };
        std::string argument = folderOrAddress;
        char* const arguments[] = { program.data(), argument.data(), nullptr };

        // Two forks: the middle child exits at once and is reaped here, so the
        // opener is adopted by init and never waits on us, however long it runs.
        const pid_t middle = ::fork();

        if (middle < 0)
            return false;

        if (middle == 0)
        {
            const pid_t opener = ::fork();

            if (opener == 0)
            {
                ::setsid();
                const int devNull = ::open ("/dev/null", O_RDWR);

                if (devNull >= 0)
                {
                    ::dup2 (devNull, STDIN_FILENO);
                    ::dup2 (devNull, STDOUT_FILENO);
                    ::dup2 (devNull, STDERR_FILENO);
                }

                ::execvp (arguments[0], arguments);
                ::_exit (127);
            }

            ::_exit (opener < 0 ? 1 : 0);
        }

        int status = 0;

        while (::waitpid (middle, &status, 0) < 0)
            if (errno != EINTR)
                return false;

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    bool showFolderInFileBrowser (const std::string& folder)
    {
        return openWithDesktop (folder);
    }
}
