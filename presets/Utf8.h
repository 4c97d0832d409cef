#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessan::presets::detail
{
    /** Decodes the code point that starts at position pos. Returns its length in
        bytes (1 to 4), or 0 when the bytes there are not one well-formed UTF-8
        sequence: a stray continuation byte, a cut sequence, an overlong form, a
        surrogate or a value beyond U+10FFFF. */
    std::size_t decodeUtf8 (std::string_view text, std::size_t pos, char32_t& codePoint) noexcept;

    /** True when the whole text is well-formed UTF-8. */
    bool isValidUtf8 (std::string_view text) noexcept;

    /** ASCII letters lower-cased, every other byte unchanged. */
    std::string asciiLowerCase (std::string_view text);
}
