#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace nerio::test
{
    /** Points APPDATA, HOME and XDG_CONFIG_HOME at a fresh temporary folder so that
        no test ever reads or writes the real user's files. Call before anything
        asks for a user folder. */
    inline std::string isolateUserFolders()
    {
        static const std::string root = []
        {
            std::string pattern = "/tmp/nerio-test-XXXXXX";
            const char* made = ::mkdtemp (pattern.data());
            std::string folder = made != nullptr ? made : "/tmp";
            ::setenv ("HOME", folder.c_str(), 1);
            ::setenv ("APPDATA", (folder + "/appdata").c_str(), 1);
            ::setenv ("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
            return folder;
        }();
        return root;
    }
}
