/*
 * Turns a Preset into the line-based preset text and parses that text back, strictly. Every line
 * ends in LF and appears in a fixed order: the header with its version, the product, the name, a
 * parameter count and that many "p" lines, an extras count and that many "x" lines, then an end
 * line holding the checksum of every byte before it. writePresetText validates everything before
 * it fills its output, and parsePresetText walks the same order with nextLine, advancing one
 * shared position. Either returns a damaged outcome at the first line that departs from the
 * format. readPresetHeader reads the first three lines alone and leaves the position after the
 * name line.
 */
#include "presets/PresetFormat.h"

#include "presets/PresetNames.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace tessan::presets
{
    namespace
    {
        constexpr std::string_view headerPrefix { "TESSAN-PRESET " };
        constexpr std::string_view productPrefix { "product " };
        constexpr std::string_view namePrefix { "name " };
        constexpr std::string_view paramsPrefix { "params " };
        constexpr std::string_view parameterPrefix { "p " };
        constexpr std::string_view extrasPrefix { "extras " };
        constexpr std::string_view extraPrefix { "x " };
        constexpr std::string_view endPrefix { "end " };
        // "end " plus 16 hex digits of the checksum.
        constexpr std::size_t endLineBytes = 20;
        // Six digits cap a count at 999999 before it is compared with its limit, so the parse
        // cannot overflow.
        constexpr std::size_t maxCountDigits = 6;
        // The exponent field of an IEEE 754 single; all ones there means infinity or NaN.
        constexpr std::uint32_t exponentBits = 0x7f800000u;

        Outcome damaged() { return Outcome::failure (codes::damaged, messages::damaged); }

        /** The line from pos up to the next LF; pos moves past that LF. Bytes
            after the last LF are not a line. */
        bool nextLine (std::string_view text, std::size_t& pos, std::string_view& line) noexcept
        {
            // Guards against a position past the end; at exactly the end, find returns npos and
            // the call fails.
            if (pos > text.size())
                return false;

            const auto lf = text.find ('\n', pos);

            if (lf == std::string_view::npos)
                return false;

            // The line excludes its LF. For "ab\ncd" from 0 this gives "ab" and pos 3; the next
            // call finds no LF and fails, so a file must end in LF.
            line = text.substr (pos, lf - pos);
            pos = lf + 1;
            return true;
        }

        bool startsWith (std::string_view s, std::string_view prefix) noexcept
        {
            // substr clamps, so a line shorter than the prefix just compares unequal.
            return s.substr (0, prefix.size()) == prefix;
        }

        bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
        bool isLowerHexDigit (char c) noexcept { return isDigit (c) || (c >= 'a' && c <= 'f'); }

        // Callers check isLowerHexDigit first; an uppercase letter would give a wrong value here.
        int hexValue (char c) noexcept { return isDigit (c) ? c - '0' : c - 'a' + 10; }

        /** 1 to 6 decimal digits, leading zeros allowed. */
        bool parseCount (std::string_view digits, std::size_t& value) noexcept
        {
            // Leading zeros are accepted: "0042" reads as 42.
            if (digits.empty() || digits.size() > maxCountDigits || ! std::all_of (digits.begin(), digits.end(), isDigit))
                return false;

            value = 0;

            for (auto c : digits)
                value = value * 10 + static_cast<std::size_t> (c - '0');

            return true;
        }

        /** The line must be prefix + count; the count must not exceed maximum. */
        bool readCountLine (std::string_view text, std::size_t& pos, std::string_view prefix,
                            std::size_t maximum, std::size_t& count) noexcept
        {
            std::string_view line;
            // pos advances even when a later check fails; every caller then gives up on the file.
            return nextLine (text, pos, line)
                && startsWith (line, prefix)
                && parseCount (line.substr (prefix.size()), count)
                && count <= maximum;
        }

        template <typename Int>
        bool parseLowerHex (std::string_view digits, std::size_t expectedDigits, Int& value) noexcept
        {
            // The exact digit count and lowercase-only digits give each value one spelling, the
            // one appendLowerHex writes; "3f800000" reads as 0x3f800000.
            if (digits.size() != expectedDigits || ! std::all_of (digits.begin(), digits.end(), isLowerHexDigit))
                return false;

            value = 0;

            for (auto c : digits)
                value = static_cast<Int> ((value << 4) | static_cast<Int> (hexValue (c)));

            return true;
        }

        template <typename Int>
        void appendLowerHex (std::string& out, Int value, int digits)
        {
            static constexpr char hex[] = "0123456789abcdef";

            // Most significant nibble first and zero-padded: a byte 0x07 with 2 digits gives "07".
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
                out += hex[(value >> shift) & 0xf];
        }

        bool isValidExtraKey (std::string_view key) noexcept
        {
            // No spaces are allowed, so the first space on an "x" line always ends the key.
            return ! key.empty() && key.size() <= limits::extraKeyBytes
                && std::all_of (key.begin(), key.end(), [] (char c)
                   {
                       return c == '-' || c == '.' || c == '_' || isDigit (c)
                           || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                   });
        }

        // Backslash, LF and CR get short escapes and other control bytes \xhh, so a value stays on
        // one line; bytes from 0x80 up pass through unchanged. A tab becomes \x09.
        void appendEscaped (std::string& out, std::string_view value)
        {
            for (auto c : value)
            {
                const auto byte = static_cast<unsigned char> (c);

                if (c == '\\')       out += "\\\\";
                else if (c == '\n')  out += "\\n";
                else if (c == '\r')  out += "\\r";
                else if (byte < 0x20 || byte == 0x7f)
                {
                    out += "\\x";
                    appendLowerHex (out, byte, 2);
                }
                else
                    out += c;
            }
        }

        bool unescape (std::string_view escaped, std::string& value)
        {
            value.clear();

            for (std::size_t i = 0; i < escaped.size(); ++i)
            {
                // Checked before each decoded byte, so a value longer than limits::extraValueBytes
                // is refused.
                if (value.size() >= limits::extraValueBytes)
                    return false;

                if (escaped[i] != '\\')
                {
                    value += escaped[i];
                    continue;
                }

                // A lone backslash at the end of the value is damage.
                if (++i == escaped.size())
                    return false;

                switch (escaped[i])
                {
                    case '\\': value += '\\'; break;
                    case 'n':  value += '\n'; break;
                    case 'r':  value += '\r'; break;
                    case 'x':
                    {
                        unsigned byte = 0;

                        // Near the end the substring can be shorter than two; the exact-count
                        // check then fails.
                        if (! parseLowerHex (escaped.substr (i + 1, 2), 2, byte))
                            return false;

                        value += static_cast<char> (byte);
                        // Skips the two hex digits; the loop's ++i moves past the last one.
                        i += 2;
                        break;
                    }
                    default:
                        return false;
                }
            }

            return true;
        }

        bool isFinitePattern (std::uint32_t bits) noexcept
        {
            // Zero, subnormals and normal values pass; only infinities and NaNs are refused.
            return (bits & exponentBits) != exponentBits;
        }
    }

    bool isValidProductCode (std::string_view code) noexcept
    {
        // Letters, digits, '-' and '_' only, so the product line holds no spaces or control bytes.
        return ! code.empty() && code.size() <= limits::productCodeBytes
            && std::all_of (code.begin(), code.end(), [] (char c)
               {
                   return c == '-' || c == '_' || isDigit (c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
               });
    }

    bool isValidParameterId (std::string_view id) noexcept
    {
        // Printable ASCII without space, since a space separates the id from its hex value.
        return ! id.empty() && id.size() <= limits::identifierBytes
            && std::all_of (id.begin(), id.end(), [] (char c) { return c >= 0x21 && c <= 0x7e; });
    }

    Outcome writePresetText (const Preset& preset, std::string& out)
    {
        // Cleared first, so any failure leaves out empty.
        out.clear();

        if (! isValidProductCode (preset.product))
            return Outcome::failure (codes::damaged, messages::badProductCode);

        std::string trimmed;

        if (auto nameCheck = validatePresetName (preset.name, trimmed); nameCheck.failed())
            return nameCheck;

        // An untrimmed name is refused rather than changed; the reader applies the same check, so
        // a written name reads back identically.
        if (trimmed != preset.name)
            return Outcome::failure (codes::badName, messages::untrimmed);

        // Checked before any text is built; the parser applies the same limits to the counts.
        if (preset.parameters.size() > limits::parameters || preset.extras.size() > limits::extras)
            return Outcome::failure (codes::tooLarge, messages::tooManySettings);

        std::string text;
        text += headerPrefix;
        text += std::to_string (presetFormatVersion) + "\n";
        text += std::string (productPrefix) + preset.product + "\n";
        text += std::string (namePrefix) + preset.name + "\n";
        text += std::string (paramsPrefix) + std::to_string (preset.parameters.size()) + "\n";

        for (const auto& parameter : preset.parameters)
        {
            // The float's bit pattern is stored, so the value reads back bit for bit, sign of zero
            // included.
            const auto bits = std::bit_cast<std::uint32_t> (parameter.value);

            // A failure part-way through returns before out is touched.
            if (! isValidParameterId (parameter.id) || ! isFinitePattern (bits))
                return Outcome::failure (codes::damaged, messages::parameterNotSaved + parameter.id);

            text += parameterPrefix;
            text += parameter.id + " ";
            appendLowerHex (text, bits, 8);
            text += '\n';
        }

        text += std::string (extrasPrefix) + std::to_string (preset.extras.size()) + "\n";

        for (const auto& extra : preset.extras)
        {
            if (! isValidExtraKey (extra.key) || extra.value.size() > limits::extraValueBytes)
                return Outcome::failure (codes::tooLarge, messages::extraNotSaved + extra.key);

            text += extraPrefix;
            text += extra.key + " ";
            appendEscaped (text, extra.value);
            text += '\n';
        }

        // Room for the end line, so the finished file stays within the limit.
        if (text.size() + 32 > limits::fileBytes)
            return Outcome::failure (codes::tooLarge, messages::presetTooLarge);

        // The checksum covers every byte up to here, the same span the parser rehashes.
        const auto checksum = presetChecksum (text);
        text += endPrefix;
        appendLowerHex (text, checksum, 16);
        text += '\n';

        out = std::move (text);
        return Outcome::success();
    }

    Outcome readPresetHeader (std::string_view text, std::size_t& pos, std::string& product, std::string& name)
    {
        std::string_view line;

        // Anything without the header is reported as not a preset rather than as damaged.
        if (! nextLine (text, pos, line) || ! startsWith (line, headerPrefix))
            return Outcome::failure (codes::damaged, messages::notAPreset);

        std::size_t version = 0;

        // Version 0 or a non-numeric version is not a preset either; valid versions start at 1.
        if (! parseCount (line.substr (headerPrefix.size()), version) || version == 0)
            return Outcome::failure (codes::damaged, messages::notAPreset);

        // A file from a newer format gets its own code and message instead of damaged.
        if (version > presetFormatVersion)
            return Outcome::failure (codes::newerVersion, messages::newerVersion);

        if (! nextLine (text, pos, line) || ! startsWith (line, productPrefix)
             || ! isValidProductCode (line.substr (productPrefix.size())))
            return damaged();

        product.assign (line.substr (productPrefix.size()));

        if (! nextLine (text, pos, line) || ! startsWith (line, namePrefix))
            return damaged();

        name.assign (line.substr (namePrefix.size()));
        std::string trimmed;

        // The stored name must pass the same validation and already be trimmed.
        if (validatePresetName (name, trimmed).failed() || trimmed != name)
            return damaged();

        return Outcome::success();
    }

    Outcome parsePresetText (std::string_view text, const std::string& expectedProduct, Preset& out)
    {
        out = {};

        // The size is checked before any scan of the text.
        if (text.size() > limits::fileBytes)
            return Outcome::failure (codes::tooLarge, messages::fileTooLarge);

        // The writer never emits a raw NUL or CR (appendEscaped escapes CR), so a file converted
        // to CRLF endings reads as damaged instead of parsing with stray bytes.
        if (text.find ('\0') != std::string_view::npos || text.find ('\r') != std::string_view::npos)
            return damaged();

        Preset preset;
        std::size_t pos = 0;

        if (auto header = readPresetHeader (text, pos, preset.product, preset.name); header.failed())
            return header;

        // Checked only after the header parsed, so a damaged header is reported first.
        if (preset.product != expectedProduct)
            return Outcome::failure (codes::otherProduct, messages::otherProduct);

        std::size_t count = 0;
        std::string_view line;

        if (! readCountLine (text, pos, paramsPrefix, limits::parameters, count))
            return damaged();

        // count is already bounded by limits::parameters, so the reservation is bounded too.
        preset.parameters.reserve (count);

        for (std::size_t i = 0; i < count; ++i)
        {
            if (! nextLine (text, pos, line) || ! startsWith (line, parameterPrefix))
                return damaged();

            const auto rest = line.substr (parameterPrefix.size());
            const auto space = rest.find (' ');
            std::uint32_t bits = 0;

            // Split at the first space; ids hold no spaces, so the rest must be exactly 8 hex
            // digits and any extra text fails the digit count.
            if (space == std::string_view::npos)
                return damaged();

            const auto id = rest.substr (0, space);

            if (! isValidParameterId (id) || ! parseLowerHex (rest.substr (space + 1), 8, bits) || ! isFinitePattern (bits))
                return damaged();

            // A repeated id makes the file damaged, so each id maps to one value.
            if (std::any_of (preset.parameters.begin(), preset.parameters.end(),
                             [id] (const ParameterValue& p) { return p.id == id; }))
                return damaged();

            preset.parameters.push_back ({ std::string (id), std::bit_cast<float> (bits) });
        }

        if (! readCountLine (text, pos, extrasPrefix, limits::extras, count))
            return damaged();

        for (std::size_t i = 0; i < count; ++i)
        {
            if (! nextLine (text, pos, line) || ! startsWith (line, extraPrefix))
                return damaged();

            const auto rest = line.substr (extraPrefix.size());
            const auto space = rest.find (' ');

            if (space == std::string_view::npos)
                return damaged();

            // Only the first space splits; the escaped value may itself contain spaces.
            Extra extra { std::string (rest.substr (0, space)), {} };

            if (! isValidExtraKey (extra.key) || ! unescape (rest.substr (space + 1), extra.value))
                return damaged();

            // Repeated keys are refused, as repeated parameter ids are.
            if (std::any_of (preset.extras.begin(), preset.extras.end(),
                             [&extra] (const Extra& e) { return e.key == extra.key; }))
                return damaged();

            preset.extras.push_back (std::move (extra));
        }

        // Start of the end line: the checksum covers text[0, endStart).
        const auto endStart = pos;
        std::uint64_t stored = 0;

        // The end line must be exactly 20 bytes, the last line in the file (pos == text.size(), so
        // nothing may follow it, not even an empty line), and carry the matching checksum.
        if (! nextLine (text, pos, line) || line.size() != endLineBytes || ! startsWith (line, endPrefix)
             || ! parseLowerHex (line.substr (endPrefix.size()), 16, stored)
             || pos != text.size()
             || stored != presetChecksum (text.substr (0, endStart)))
            return damaged();

        // out was reset at entry and is filled only here, so any failure leaves an empty Preset.
        out = std::move (preset);
        return Outcome::success();
    }
}
