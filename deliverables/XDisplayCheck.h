#pragma once

#include <optional>
#include <string>

namespace nerio::standalone
{
    /** Opens and closes a connection to the X display the framework's window
        system will open: the one DISPLAY names, or ":0.0" when DISPLAY is unset
        or empty, as the framework falls back. Nothing when it can be opened;
        otherwise one line for the user naming the display tried and, when the
        server refused the connection, the reason it gave. Touches nothing of
        the framework. Only while the process has one thread: standard error is
        taken over meanwhile. */
    std::optional<std::string> describeUnreachableDisplay();
} // namespace nerio::standalone
