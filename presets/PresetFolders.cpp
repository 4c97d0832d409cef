/*
 * Works out where a product's presets live from environment variables, refusing product names that
 * could not be a folder on common file systems. Each variable counts only when it is valid UTF-8
 * and absolute, and the first usable base wins.
 */
#include "presets/PresetFolders.h"

#include "platform/PosixFiles.h"
#include "presets/Utf8.h"

#include <algorithm>

namespace tessan::presets
{
    namespace
    {
        // Product names over 120 bytes are refused.
        constexpr std::size_t maxProductNameBytes = 120;

        bool isUsableFolderName (const std::string& name)
        {
            // The names . and .. and names ending in a dot or a space are refused, since some file
            // systems strip or reserve them.
            if (name.empty() || name.size() > maxProductNameBytes || name == "." || name == ".."
                 || name.back() == '.' || name.back() == ' ')
                return false;

            return std::none_of (name.begin(), name.end(), [] (char c)
            {
                const auto byte = static_cast<unsigned char> (c);
                return byte < 0x20 || byte == 0x7f
                    || c == '"' || c == '*' || c == '/' || c == ':' || c == '<'
                    || c == '>' || c == '?' || c == '\\' || c == '|';
            });
        }

        bool isAbsolute (const std::string& path) { return ! path.empty() && path.front() == '/'; }
    }

    std::string readEnvironmentUtf8 (const char* name)
    {
        auto value = platform::readEnvironment (name);
        // Text that is not valid UTF-8 counts as unset, so the next base is tried.
        return detail::isValidUtf8 (value) ? value : std::string();
    }

    std::vector<std::string> presetFolderCandidates (const std::string& productName)
    {
        if (! isUsableFolderName (productName))
            return {};

        std::string base = readEnvironmentUtf8 ("APPDATA");

        if (! isAbsolute (base))
            base = readEnvironmentUtf8 ("XDG_CONFIG_HOME");

        if (! isAbsolute (base))
        {
            const auto home = readEnvironmentUtf8 ("HOME");
            // Example: HOME=/home/user gives /home/user/.config; a relative HOME gives no base,
            // and the list comes back empty.
            base = isAbsolute (home) ? home + "/.config" : std::string();
        }

        if (base.empty())
            return {};

        // The value is used as it comes: a trailing separator is neither removed
        // nor added, so the folder reads the same to every copy of the product.
        return { base + "/Tessan Audio/Presets/" + productName };
    }
}
