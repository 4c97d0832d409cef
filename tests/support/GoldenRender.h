#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** Fixed renders of the whole engine that the golden tests compare bit for bit,
    and that the golden_record tool prints when a change is meant to alter them. */
namespace nerio::test
{
    struct GoldenCase
    {
        int space;
        int era;
        int block;
        bool mono;
        bool decayAutomation;   // a new decay every block in the second half

        std::string name() const;
    };

    /** Every space, era and block size (32, 512 and a mono 77) with modulation,
        the regeneration layer, a size jump, freeze and a space switch; then every
        space at blocks 32 and 512 under decay automation. */
    std::vector<GoldenCase> goldenCases();

    /** The interleaved output (one channel when mono) of one case: 0.8 s at 48 kHz. */
    std::vector<float> renderGolden (const GoldenCase& c);

    /** FNV-1a over the samples' bit patterns. */
    std::uint64_t goldenHash (const std::vector<float>& samples);
}
