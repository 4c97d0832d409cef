#pragma once

#include <string>
#include <vector>

namespace tessan::presets
{
    /** The standard preset folder of a product, as a list of at most one:
        <base>/Tessan Audio/Presets/<productName>, where <base> is APPDATA when it
        is set and absolute, else XDG_CONFIG_HOME when absolute, else
        $HOME/.config. Empty when the product name cannot be a folder name on
        every common file system, or when no base is usable. */
    std::vector<std::string> presetFolderCandidates (const std::string& productName);

    /** An environment variable's value when it is well-formed UTF-8; empty when
        unset or not text. */
    std::string readEnvironmentUtf8 (const char* name);
}
