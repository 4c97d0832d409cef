#pragma once

#include "presets/Outcome.h"
#include "presets/Preset.h"
#include "presets/PresetChecksum.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessan::presets
{
    /** Limits of one preset file; they bound all memory that reading or writing
        a preset can take. */
    namespace limits
    {
        constexpr std::size_t fileBytes = 1048576;
        constexpr std::size_t parameters = 4096;
        constexpr std::size_t extras = 16;
        constexpr std::size_t extraValueBytes = 524288;
        constexpr std::size_t identifierBytes = 128;
        constexpr std::size_t extraKeyBytes = 64;
        constexpr std::size_t productCodeBytes = 16;
    }

    /** The format version this library writes and the newest it reads. */
    constexpr unsigned presetFormatVersion = 1;

    /** True for 1 to 16 bytes of - 0-9 A-Z _ a-z. */
    bool isValidProductCode (std::string_view code) noexcept;

    /** True for 1 to 128 bytes from 0x21 to 0x7E. */
    bool isValidParameterId (std::string_view id) noexcept;

    /** Builds the complete file text of a preset. On failure out is empty and
        the outcome names the name, limit, identifier or extra that could not be
        written. */
    Outcome writePresetText (const Preset& preset, std::string& out);

    /** Reads the first three lines (format version, product code, name) from
        position pos and moves pos past them. Does not compare the product code.
        On failure the two outputs are meaningless. */
    Outcome readPresetHeader (std::string_view text, std::size_t& pos, std::string& product, std::string& name);

    /** Checks and reads a whole preset file made for expectedProduct. out holds
        the preset only on success; anything but exactly what the writer makes
        (and a few harmless variations) is refused as damaged. */
    Outcome parsePresetText (std::string_view text, const std::string& expectedProduct, Preset& out);
}
