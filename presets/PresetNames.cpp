/*
 * Checks typed preset names and turns them into file-name stems that common file systems accept.
 * validatePresetName trims ASCII spaces and refuses invalid UTF-8, control and
 * bidirectional-format characters, over-long names and names made only of dots. presetFileStem
 * then copies the trimmed name code point by code point into a stem, replacing reserved characters
 * and guarding against hidden files, device names and overlong stems. hasPresetExtension
 * recognises preset files whatever the letter case of their extension.
 */
#include "presets/PresetNames.h"

#include "presets/PresetChecksum.h"
#include "presets/Utf8.h"

#include <cstdio>

namespace tessan::presets
{
    namespace
    {
        constexpr std::size_t maxNameCodePoints = 64;
        constexpr std::size_t maxStemBytes = 96;
        // 87 bytes plus the 9-byte "-xxxxxxxx" hash suffix give at most 96 bytes, the stem limit.
        constexpr std::size_t cutStemBytes = 87;

        bool isControlOrBidiFormat (char32_t c) noexcept
        {
            // Covers C0 and C1 controls, bidirectional marks, embeddings, overrides and isolates,
            // the line and paragraph separators and U+FEFF, any of which could make a name display
            // differently from its bytes.
            return c < 0x20
                || (c >= 0x7f && c <= 0x9f)
                || c == 0x061c
                || c == 0x200e || c == 0x200f
                || (c >= 0x2028 && c <= 0x202e)
                || (c >= 0x2066 && c <= 0x2069)
                || c == 0xfeff;
        }

        // Characters that some file system refuses in a file name.
        bool isReservedInFileNames (char32_t c) noexcept
        {
            switch (c)
            {
                case '"': case '*': case '/': case ':': case '<':
                case '>': case '?': case '\\': case '|':
                    return true;
                default:
                    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
            }
        }

        void trimTrailingDotsAndSpaces (std::string& s)
        {
            while (! s.empty() && (s.back() == '.' || s.back() == ' '))
                s.pop_back();
        }

        bool isDeviceName (const std::string& stem)
        {
            // Only the part before the first dot counts, so "CON.x" and "com1.a" are device names
            // while "com10" and "com" are not.
            const auto base = detail::asciiLowerCase (stem.substr (0, stem.find ('.')));

            if (base == "con" || base == "prn" || base == "aux" || base == "nul")
                return true;

            if (base.size() < 4 || (base.compare (0, 3, "com") != 0 && base.compare (0, 3, "lpt") != 0))
                return false;

            const auto rest = base.substr (3);

            return (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9')
                || rest == "\xc2\xb9" || rest == "\xc2\xb2" || rest == "\xc2\xb3";
        }

        bool isContinuationByte (char c) noexcept
        {
            return (static_cast<unsigned char> (c) & 0xc0) == 0x80;
        }
    }

    Outcome validatePresetName (const std::string& rawName, std::string& trimmed)
    {
        trimmed.clear();

        if (! detail::isValidUtf8 (rawName))
            return Outcome::failure (codes::badName, messages::invalidText);

        const auto first = rawName.find_first_not_of (' ');

        if (first == std::string::npos)
            return Outcome::failure (codes::badName, messages::needsName);

        const auto last = rawName.find_last_not_of (' ');
        // Only ASCII spaces are trimmed; other whitespace stays part of the name.
        const std::string_view name (rawName.data() + first, last - first + 1);

        std::size_t codePoints = 0;
        bool onlyDots = true;

        for (std::size_t pos = 0; pos < name.size();)
        {
            char32_t c = 0;
            pos += detail::decodeUtf8 (name, pos, c);

            if (isControlOrBidiFormat (c))
                return Outcome::failure (codes::badName, messages::controlCharacters);

            ++codePoints;
            // Example: "..." stays onlyDots and is refused, while ".a." is accepted.
            onlyDots = onlyDots && c == '.';
        }

        // The limit counts code points, not bytes, so 64 four-byte characters (256 bytes) pass.
        if (codePoints > maxNameCodePoints)
            return Outcome::failure (codes::badName, messages::nameTooLong);

        if (onlyDots)
            return Outcome::failure (codes::badName, messages::onlyDots);

        trimmed.assign (name);
        return Outcome::success();
    }

    std::string presetFileStem (const std::string& trimmedName)
    {
        std::string stem;
        stem.reserve (trimmedName.size());

        for (std::size_t pos = 0; pos < trimmedName.size();)
        {
            char32_t c = 0;
            const auto length = detail::decodeUtf8 (trimmedName, pos, c);

            // A byte that does not start a well-formed sequence becomes one '_' and is skipped, so
            // the loop always advances.
            if (length == 0)
            {
                stem += '_';
                ++pos;
                continue;
            }

            if (isReservedInFileNames (c))
                stem += '_';
            else
                stem.append (trimmedName, pos, length);

            pos += length;
        }

        // A leading dot hides the file on some systems.
        if (! stem.empty() && stem.front() == '.')
            stem.front() = '_';

        // Trailing dots and spaces are dropped so the stem does not end in characters some file
        // systems do not keep.
        trimTrailingDotsAndSpaces (stem);

        if (stem.empty())
            stem = "preset";

        // Example: "nul" becomes "_nul"; the check runs after trimming, so "CON." is caught as
        // "CON".
        if (isDeviceName (stem))
            stem.insert (stem.begin(), '_');

        if (stem.size() > maxStemBytes)
        {
            auto cut = cutStemBytes;

            // Backing off to the start of a code point keeps any UTF-8 sequence whole; index 87
            // exists because the stem is over 96 bytes.
            while (cut > 0 && isContinuationByte (stem[cut]))
                --cut;

            stem.resize (cut);
            trimTrailingDotsAndSpaces (stem);

            char suffix[16];
            // The hash covers the full trimmed name, so two long names that share their first 87
            // bytes still get different stems unless the low 32 bits of their checksums agree.
            std::snprintf (suffix, sizeof (suffix), "-%08x",
                           static_cast<unsigned> (presetChecksum (trimmedName) & 0xffffffffu));
            stem += suffix;
        }

        return stem;
    }

    bool hasPresetExtension (const std::string& fileName)
    {
        // Requiring a byte before the extension refuses a file named just ".tspreset".
        return fileName.size() > presetExtension.size()
            && detail::asciiLowerCase (std::string_view (fileName).substr (fileName.size() - presetExtension.size()))
                   == presetExtension;
    }
}
