/*
 * Folds each byte into a 64-bit FNV-1a hash, XOR then multiply, starting from the format's own
 * basis.
 */
#include "presets/PresetChecksum.h"

namespace tessan::presets
{
    std::uint64_t presetChecksum (std::string_view bytes) noexcept
    {
        constexpr std::uint64_t prime = 0x100000001b3ull;
        auto hash = presetChecksumOffsetBasis;

        for (auto c : bytes)
        {
            hash ^= static_cast<unsigned char> (c);
            hash *= prime;
        }

        return hash;
    }
} // namespace tessan::presets
