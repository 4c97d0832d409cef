/*
 * Finds, lists and checks preset files for one product across an ordered list of folders. A
 * PresetLibrary holds only the product code and its folders, and every operation reads the file
 * system afresh. Listing and name lookup read just the header from the first bytes of each file.
 * loadPreset first confines the path with resolvePresetPath, then reads the whole file and parses
 * it against the product code. Directory walks are capped per folder, and every file-type test is
 * made without following links.
 */
#include "presets/PresetLibrary.h"

#include "platform/PosixFiles.h"
#include "presets/PresetFormat.h"
#include "presets/PresetNames.h"
#include "presets/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tessan::presets
{
    namespace
    {
        // Every entry of a folder counts, preset or not, so presets beyond the first 2000 entries
        // the platform returns are neither listed nor found by a case-insensitive match.
        constexpr std::size_t maxEntriesExaminedPerFolder = 2000;
        // Listing stops across all folders together once this many distinct names were collected.
        constexpr std::size_t maxEntriesListed = 1000;
        // Only the header is read when listing or looking up names; the full file is read by
        // loadPreset alone.
        constexpr std::size_t headBytes = 4096;

        namespace fs = std::filesystem;

        // Paths with an embedded NUL or invalid UTF-8 are skipped rather than handed to the file
        // system, where a NUL would cut the path short.
        bool isUsablePath (const std::string& path)
        {
            return ! path.empty() && path.find ('\0') == std::string::npos && detail::isValidUtf8 (path);
        }

        std::string joinPath (const std::string& folder, const std::string& fileName)
        {
            return (fs::path (folder) / fileName).string();
        }

        /** A folder's text, lexically normalised and ending in one separator. */
        std::string normalisedFolder (const fs::path& folder)
        {
            // Example: "/a/b/./" normalises to "/a/b/", loses its trailing separators to "/a/b"
            // and gains one back as "/a/b/"; the root "/" stays "/" because the loop always keeps
            // one byte.
            auto text = folder.lexically_normal().string();

            while (text.size() > 1 && text.back() == '/')
                text.pop_back();

            return text + (text == "/" ? "" : "/");
        }

        bool lessBytes (std::string_view a, std::string_view b)
        {
            // Bytes are compared as unsigned, so UTF-8 bytes of 0x80 and above sort after ASCII
            // whatever the signedness of char.
            return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(), [] (char x, char y)
            {
                return static_cast<unsigned char> (x) < static_cast<unsigned char> (y);
            });
        }

        /** Each directory entry of a folder, in the platform's order, until the
            visitor returns false or maxEntries were seen. */
        template <typename Visitor>
        void forEachDirectoryEntry (const std::string& folder, std::size_t maxEntries, Visitor&& visit)
        {
            // The error_code forms keep a missing or unreadable folder, or a failing step, from
            // throwing; either one ends the walk quietly.
            std::error_code error;
            fs::directory_iterator it (folder, error);
            std::size_t seen = 0;

            for (const fs::directory_iterator end; ! error && it != end; it.increment (error))
            {
                // seen is counted before the visitor runs, so with maxEntries 2000 the 2001st
                // entry is never visited.
                if (++seen > maxEntries || ! visit (it->path()))
                    return;
            }
        }
    }

    PresetLibrary::PresetLibrary (std::string code, std::vector<std::string> folderList)
        : productCode (std::move (code)), folders (std::move (folderList))
    {
    }

    std::string presetPathInFolder (const std::string& folder, const std::string& trimmedName)
    {
        const auto fileName = presetFileStem (trimmedName) + presetExtension;
        const auto exact = joinPath (folder, fileName);

        // The exact spelling is tried first, so the usual case needs no directory walk.
        if (platform::pathTypeWithoutFollowing (exact) == platform::PathType::regularFile)
            return exact;

        // Example: for "Hall" the key is "hall.tspreset", so a file named "HALL.TSPRESET" or
        // "hall.tspreset" matches, and the first match in the platform's order wins.
        const auto key = detail::asciiLowerCase (fileName);
        std::string found = exact;

        forEachDirectoryEntry (folder, maxEntriesExaminedPerFolder, [&] (const fs::path& entry)
        {
            if (detail::asciiLowerCase (entry.filename().string()) != key
                 || platform::pathTypeWithoutFollowing (entry.string()) != platform::PathType::regularFile)
                return true;

            found = entry.string();
            return false;
        });

        // When nothing matches, the exact path is returned even though no file is there;
        // savePreset uses it as the path to create.
        return found;
    }

    bool readFileHead (const std::string& path, std::string& head)
    {
        // An empty file counts as unreadable, so it is never listed.
        return platform::readRegularFile (path, headBytes, false, head) == platform::ReadStatus::ok
            && ! head.empty();
    }

    bool entryNameLess (const Entry& a, const Entry& b)
    {
        const auto keyA = detail::asciiLowerCase (a.name);
        const auto keyB = detail::asciiLowerCase (b.name);

        // Example: "hall" and "Hall" share the key "hall", so the exact bytes decide and "Hall"
        // (0x48) comes before "hall" (0x68); "Hal" sorts before "Hall" as its prefix.
        if (keyA != keyB)
            return lessBytes (keyA, keyB);

        return lessBytes (a.name, b.name);
    }

    std::vector<Entry> PresetLibrary::listPresets() const
    {
        std::vector<Entry> result;
        std::vector<std::string> seenKeys;

        for (const auto& folder : folders)
        {
            if (! isUsablePath (folder))
                continue;

            forEachDirectoryEntry (folder, maxEntriesExaminedPerFolder, [&] (const fs::path& entry)
            {
                // Returning false ends only this folder's walk; each later folder stops at its
                // first entry once the cap is met.
                if (result.size() >= maxEntriesListed)
                    return false;

                const auto fileName = entry.filename().string();
                const auto path = entry.string();
                std::string head, product, name;
                std::size_t pos = 0;

                // Cheap name tests run before the file-type test and the read. Only the header is
                // checked, so a listed file can still be refused by loadPreset; files made for
                // another product are left out.
                if (fileName.empty() || ! detail::isValidUtf8 (fileName) || ! hasPresetExtension (fileName)
                     || platform::pathTypeWithoutFollowing (path) != platform::PathType::regularFile
                     || ! readFileHead (path, head)
                     || readPresetHeader (head, pos, product, name).failed()
                     || product != productCode)
                    return true;

                // Folders are walked in priority order, so the first file met keeps a name and a
                // later "hall" is dropped after a "Hall". The linear search is bounded by the
                // 1000-entry cap.
                auto key = detail::asciiLowerCase (name);

                if (std::find (seenKeys.begin(), seenKeys.end(), key) == seenKeys.end())
                {
                    seenKeys.push_back (std::move (key));
                    result.push_back ({ std::move (name), path });
                }

                return true;
            });
        }

        // Sorting after collection makes the order independent of folder order and directory
        // order.
        std::sort (result.begin(), result.end(), entryNameLess);
        return result;
    }

    bool PresetLibrary::findByName (const std::string& name, Entry& found) const
    {
        std::string trimmed;

        // An invalid name cannot have been saved, so it matches nothing.
        if (validatePresetName (name, trimmed).failed())
            return false;

        for (const auto& folder : folders)
        {
            if (! isUsablePath (folder))
                continue;

            const auto path = presetPathInFolder (folder, trimmed);

            if (platform::pathTypeWithoutFollowing (path) != platform::PathType::regularFile)
                continue;

            // The entry starts with the trimmed name and is returned even when its header cannot
            // be read; the header's product code is not compared here.
            found = { trimmed, path };
            std::string head, product, headerName;
            std::size_t pos = 0;

            if (readFileHead (path, head) && readPresetHeader (head, pos, product, headerName).succeeded())
                found.name = headerName;

            return true;
        }

        return false;
    }

    bool PresetLibrary::resolvePresetPath (const std::string& path, std::string& resolved) const
    {
        if (! isUsablePath (path))
            return false;

        // Each component between '/' or '\\' separators is compared whole, so "a/../b.tspreset" is
        // refused while a component such as "..x" passes.
        for (std::size_t start = 0;;)
        {
            const auto end = path.find_first_of ("/\\", start);

            if (path.compare (start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
                return false;

            if (end == std::string::npos)
                break;

            start = end + 1;
        }

        const fs::path candidate (path);
        const auto fileName = candidate.filename().string();

        if (fileName.empty() || fileName == "." || fileName == ".." || ! hasPresetExtension (fileName))
            return false;

        // The folder match is textual after lexical normalisation and links are not resolved, so
        // only paths spelled under a listed folder are accepted.
        const auto parent = normalisedFolder (candidate.parent_path());

        const bool inLibraryFolder = std::any_of (folders.begin(), folders.end(), [&] (const std::string& folder)
        {
            return isUsablePath (folder) && normalisedFolder (folder) == parent;
        });

        // The file itself must be a regular file, not a link to one.
        if (! inLibraryFolder || platform::pathTypeWithoutFollowing (path) != platform::PathType::regularFile)
            return false;

        resolved = path;
        return true;
    }

    Outcome PresetLibrary::loadPreset (const std::string& path, Preset& out) const
    {
        // out is reset first, so a path or read failure leaves an empty preset.
        out = {};
        std::string resolved;

        if (! resolvePresetPath (path, resolved))
            return Outcome::failure (codes::notOurs, messages::notOurs);

        std::string text;

        // The read is capped at the format's 1048576-byte file limit; missing and non-regular
        // files give the same outcome.
        switch (platform::readRegularFile (resolved, limits::fileBytes, true, text))
        {
            case platform::ReadStatus::ok:          break;
            case platform::ReadStatus::missing:
            case platform::ReadStatus::notRegular:  return Outcome::failure (codes::fileMissing, messages::fileMissing);
            case platform::ReadStatus::tooLarge:    return Outcome::failure (codes::tooLarge, messages::fileTooLarge);
            case platform::ReadStatus::failed:      return Outcome::failure (codes::readFailed, messages::readFailed);
        }

        // Parsing also checks the file's product code against this library's.
        return parsePresetText (text, productCode, out);
    }
}
