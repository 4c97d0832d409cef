#pragma once

#include <string>

namespace tessan::platform
{
    /** Hands one folder or address to the desktop's opener by starting xdg-open
        with it as its one argument: no shell ever sees the text, so no
        character in it can change what runs. Returns at once; the opener runs
        detached and leaves no zombie behind. False when it could not be
        started. Callers check what they hand over: an argument that begins
        with a hyphen would be read as an option. */
    bool openWithDesktop (const std::string& folderOrAddress);

    /** Opens the desktop's file browser at a folder. */
    bool showFolderInFileBrowser (const std::string& folder);
}
