#pragma once

#include <cstdint>
#include <string_view>

namespace tessan::presets
{
    /** Offset basis of the preset checksum. Our own value rather than the
        published FNV-1a basis, so a checksum only matches files made for this
        format. Shared by the writer, the parser and the long-stem suffix. */
    constexpr std::uint64_t presetChecksumOffsetBasis = 0x5453505245534554ull;

    /** 64-bit FNV-1a of the bytes, from presetChecksumOffsetBasis. */
    std::uint64_t presetChecksum (std::string_view bytes) noexcept;
} // namespace tessan::presets
