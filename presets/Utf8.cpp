/*
 * Checks and decodes UTF-8 one sequence at a time: decodeUtf8 reads the sequence at a position,
 * isValidUtf8 walks the whole text with it and stops at the first sequence it rejects, and
 * asciiLowerCase changes only A to Z, so multibyte sequences pass through unchanged.
 */
#include "presets/Utf8.h"

namespace tessan::presets::detail
{
    std::size_t decodeUtf8 (std::string_view text, std::size_t pos, char32_t& codePoint) noexcept
    {
        if (pos >= text.size())
            return 0;

        const auto lead = static_cast<unsigned char> (text[pos]);
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;

        // The lead byte's high bits give the sequence length and its low bits the first value
        // bits. For example, 0xC3 matches 110xxxxx, giving length 2, value 0x03 and minimum 0x80.
        // A stray continuation byte 10xxxxxx, or any lead of 0xF8 and above, reaches the final
        // else.
        if (lead < 0x80)                { codePoint = lead; return 1; }
        else if ((lead & 0xe0) == 0xc0) { length = 2; value = lead & 0x1f; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; value = lead & 0x0f; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; value = lead & 0x07; minimum = 0x10000; }
        else                            return 0;

        // This cannot underflow, because pos < size was checked above.
        if (text.size() - pos < length)
            return 0;

        for (std::size_t i = 1; i < length; ++i)
        {
            const auto next = static_cast<unsigned char> (text[pos + i]);

            if ((next & 0xc0) != 0x80)
                return 0;

            value = (value << 6) | (next & 0x3f);
        }

        // The minimum rejects overlong forms. For example, 0xC0 0x80 decodes to 0, which is below
        // 0x80.
        if (value < minimum || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff)
            return 0;

        codePoint = value;
        return length;
    }

    bool isValidUtf8 (std::string_view text) noexcept
    {
        for (std::size_t pos = 0; pos < text.size();)
        {
            char32_t ignored = 0;
            const auto length = decodeUtf8 (text, pos, ignored);

            if (length == 0)
                return false;

            pos += length;
        }

        return true;
    }

    std::string asciiLowerCase (std::string_view text)
    {
        std::string result (text);

        for (auto& c : result)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char> (c - 'A' + 'a');

        return result;
    }
}
