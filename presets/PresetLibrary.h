#pragma once

#include "presets/Outcome.h"
#include "presets/Preset.h"

#include <string>
#include <vector>

namespace tessan::presets
{
    /** The file side of the preset library for one product: its code and its
        preset folders in priority order. A short-lived value, built afresh for
        every operation so that a changed environment or a folder created
        meanwhile is seen at once. */
    class PresetLibrary
    {
    public:
        PresetLibrary (std::string productCode, std::vector<std::string> folders);

        const std::string& getProductCode() const noexcept { return productCode; }
        const std::vector<std::string>& getFolders() const noexcept { return folders; }

        /** The product's presets in every folder, one per name (compared without
            regard to ASCII letter case; the first file met wins), sorted by
            entryNameLess. Reads at most 4096 bytes of each file, looks at 2000
            directory entries per folder and lists 1000 presets at most. */
        std::vector<Entry> listPresets() const;

        /** Finds the file a preset of this name is kept in: the first folder that
            holds a regular file under the name's file name, letter case of ASCII
            letters not counting. The entry's name is the one inside the file when
            its header can be read, else the trimmed name. */
        bool findByName (const std::string& name, Entry& found) const;

        /** True when the path is an existing regular preset file directly inside
            one of the library's folders (compared as text after lexical
            normalisation; ".." is refused). */
        bool resolvePresetPath (const std::string& path, std::string& resolved) const;

        /** Reads and checks one of the library's preset files. */
        Outcome loadPreset (const std::string& path, Preset& out) const;

    private:
        std::string productCode;
        std::vector<std::string> folders;
    };

    /** Where a preset of this (trimmed) name is kept in a folder: an existing
        regular file whose name differs from the name's file name only in ASCII
        letter case, else the folder joined with that file name. On a
        case-sensitive file system this keeps "Hall" and "hall" one preset. */
    std::string presetPathInFolder (const std::string& folder, const std::string& trimmedName);

    /** The first 4096 bytes at most of a regular file (a link is not followed);
        false when nothing could be read. */
    bool readFileHead (const std::string& path, std::string& head);

    /** Orders entries by name with ASCII letters lower-cased, byte-wise, a
        prefix first; equal keys fall back to the exact names. */
    bool entryNameLess (const Entry& a, const Entry& b);
}
