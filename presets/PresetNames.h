#pragma once

#include "presets/Outcome.h"

#include <string>

namespace tessan::presets
{
    /** The extension of every preset file. */
    inline const std::string presetExtension { ".tspreset" };

    /** Accepts a typed preset name and trims ASCII spaces from its ends: 1 to 64
        code points of well-formed UTF-8, no control or bidirectional-format
        characters, not dots alone. On success trimmed holds the name to store;
        on failure it is empty and the outcome (code 1) says why. */
    Outcome validatePresetName (const std::string& rawName, std::string& trimmed);

    /** A file-name stem of 1 to 96 bytes that every common file system accepts,
        for a name validatePresetName accepted (in its trimmed form). Reserved
        characters become '_', device names get a leading '_', and over-long
        stems are cut on a code point boundary and end in a hash of the name. */
    std::string presetFileStem (const std::string& trimmedName);

    /** True for a file name that ends in ".tspreset" in any letter case and
        has at least one byte before it. */
    bool hasPresetExtension (const std::string& fileName);
}
