#include "deliverables/XDisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace nerio::standalone
{
    namespace
    {
        /** Runs the call with standard error going into a pipe and returns what
            it wrote there. */
        template <typename Call>
        std::string captureStandardError (Call&& call)
        {
            int ends[2];
            const int saved = ::dup (STDERR_FILENO);
            if (saved < 0 || ::pipe (ends) != 0)
            {
                if (saved >= 0)
                    ::close (saved);
                call();
                return {};
            }

            std::fflush (stderr);
            ::dup2 (ends[1], STDERR_FILENO);
            ::close (ends[1]);
            call();
            std::fflush (stderr);
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);

            // The write end is closed now, so the read ends with what was written:
            // a server's reason is at most 255 bytes, far below a pipe's capacity.
            std::string text;
            char buffer[256];
            for (ssize_t count; (count = ::read (ends[0], buffer, sizeof buffer)) > 0;)
                text.append (buffer, static_cast<size_t> (count));
            ::close (ends[0]);
            return text;
        }

        /** The last non-empty line of the text, without its line break. */
        std::string lastLine (std::string text)
        {
            while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            const auto breakBefore = text.find_last_of ("\r\n");
            return breakBefore == std::string::npos ? text : text.substr (breakBefore + 1);
        }

        bool opens (const std::string& displayName)
        {
            // Two attempts, as the framework makes: on some systems the first one fails.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                if (auto* display = ::XOpenDisplay (displayName.c_str()))
                {
                    ::XCloseDisplay (display);
                    return true;
                }
            }
            return false;
        }
    } // namespace

    std::optional<std::string> describeUnreachableDisplay()
    {
        const char* variable = std::getenv ("DISPLAY");
        const bool isNamed = variable != nullptr && *variable != '\0';
        const std::string name = isNamed ? variable : ":0.0";

        // The X libraries print a server's refusal (a missing or wrong cookie)
        // themselves; it goes into the one line instead.
        bool opened = false;
        const auto printed = captureStandardError ([&]
                                                   { opened = opens (name); });
        if (opened)
        {
            std::fputs (printed.c_str(), stderr);
            return std::nullopt;
        }

        const std::string source = isNamed ? "from DISPLAY" : variable == nullptr ? "DISPLAY is not set"
                                                                                  : "DISPLAY is empty";
        auto description = "cannot connect to X display " + name + " (" + source + ")";
        if (const auto reason = lastLine (printed); ! reason.empty())
            description += ": " + reason;
        return description;
    }
} // namespace nerio::standalone
