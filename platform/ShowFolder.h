#pragma once

#include <string>

namespace tessan::platform
{
    /** Opens the desktop's file browser at a folder by starting xdg-open with
        the folder as its one argument: no shell ever sees the path, so no
        character in it can change what runs. Returns at once; the opener runs
        detached and leaves no zombie behind. False when it could not be started. */
    bool showFolderInFileBrowser (const std::string& folder);
}
