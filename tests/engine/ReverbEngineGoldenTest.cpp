// The whole engine against renders recorded from an earlier build: any change
// in the arithmetic of any space, era or block size shows here bit for bit.
// After a deliberate change, bench/golden_record prints the new table.
//
// One change is deliberate and bounded rather than exact: under decay
// automation at small blocks the band losses are refitted at most every 10 ms
// instead of every block. data/decay_automation_block32.s16 holds what the
// engine gave with a refit every block (the automated stretch of each space's
// block-32 automation render, 16-bit), and the output must stay close to it.

#include "engine/WideInstructions.h"
#include "support/GoldenRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
    const std::map<std::string, std::uint64_t> recordedHashes {
        { "space0_era0_block32", 0x98e430fd234b4dafull },
        { "space0_era0_block512", 0x2fed8ef67c5147eaull },
        { "space0_era0_block77_mono", 0xde6a4ee3dd2aecaaull },
        { "space0_era1_block32", 0xe5c1fb0b197b64deull },
        { "space0_era1_block512", 0xa58df56751caf355ull },
        { "space0_era1_block77_mono", 0x920ea9db58f48e92ull },
        { "space0_era2_block32", 0x15318570e7086551ull },
        { "space0_era2_block512", 0x1aa1cec95e5aafebull },
        { "space0_era2_block77_mono", 0xb78ef5b023abafbcull },
        { "space1_era0_block32", 0x6e7a285ccd2faaf2ull },
        { "space1_era0_block512", 0xbcec8a4febcf40b3ull },
        { "space1_era0_block77_mono", 0xb7fb2b6fff0e1739ull },
        { "space1_era1_block32", 0xd02ffe1fd860f179ull },
        { "space1_era1_block512", 0xbc6baa59cfd486fcull },
        { "space1_era1_block77_mono", 0x1eb6de8662d84762ull },
        { "space1_era2_block32", 0xcd9477e748f37e6dull },
        { "space1_era2_block512", 0x2db97ea9c1f6acfdull },
        { "space1_era2_block77_mono", 0xd3f088c73734a066ull },
        { "space2_era0_block32", 0x5cd759d8afee0eb9ull },
        { "space2_era0_block512", 0x59c4b7d84f2cd961ull },
        { "space2_era0_block77_mono", 0xda75fa0ddbfc9fe2ull },
        { "space2_era1_block32", 0x73d7d22cca704e23ull },
        { "space2_era1_block512", 0x2d914c3a5e16063bull },
        { "space2_era1_block77_mono", 0x472c00e3a01027d3ull },
        { "space2_era2_block32", 0x9e20f363c081aa27ull },
        { "space2_era2_block512", 0x6e87626315d6b5bbull },
        { "space2_era2_block77_mono", 0xcbd711c20c98a6ddull },
        { "space3_era0_block32", 0x2a43026d866fcb8bull },
        { "space3_era0_block512", 0x1d380a1a2fa4642aull },
        { "space3_era0_block77_mono", 0xd8403697e2506342ull },
        { "space3_era1_block32", 0x1930b63a59f867faull },
        { "space3_era1_block512", 0x883c3f8e816c13beull },
        { "space3_era1_block77_mono", 0x0ee8da63add624adull },
        { "space3_era2_block32", 0xbfc10daa47bc51b4ull },
        { "space3_era2_block512", 0x4e7fa0c630827c5eull },
        { "space3_era2_block77_mono", 0x21746fced43938e2ull },
        { "space4_era0_block32", 0x46bcc685906cc9cfull },
        { "space4_era0_block512", 0x4815622d23b7a812ull },
        { "space4_era0_block77_mono", 0x799263b5ffa0e5daull },
        { "space4_era1_block32", 0xafe93b818dee001cull },
        { "space4_era1_block512", 0xaad76c65797fae94ull },
        { "space4_era1_block77_mono", 0x2f708289f0aa5508ull },
        { "space4_era2_block32", 0x9c7a08d32d5c5de5ull },
        { "space4_era2_block512", 0x5f41a3206c398ab9ull },
        { "space4_era2_block77_mono", 0xd073a788e551b6d8ull },
        { "space5_era0_block32", 0x771dd74c2899c324ull },
        { "space5_era0_block512", 0x4cd95c31a4168f03ull },
        { "space5_era0_block77_mono", 0x6bc315000adb64f7ull },
        { "space5_era1_block32", 0x94f88c4fdcfe065dull },
        { "space5_era1_block512", 0x00f4ab8a8c746847ull },
        { "space5_era1_block77_mono", 0x1af41a3fdad341ceull },
        { "space5_era2_block32", 0xf4e9f73deda7d84cull },
        { "space5_era2_block512", 0x6910384d83732c6eull },
        { "space5_era2_block77_mono", 0x2799f1d769b7a108ull },
        { "space6_era0_block32", 0x1ea8e21c2dcf74d5ull },
        { "space6_era0_block512", 0xa5a6146e0b116fd3ull },
        { "space6_era0_block77_mono", 0x38364650bad16c51ull },
        { "space6_era1_block32", 0x384f138ab8ee98ecull },
        { "space6_era1_block512", 0x47a47a9fcf6c8678ull },
        { "space6_era1_block77_mono", 0x027d8be19744fcacull },
        { "space6_era2_block32", 0x1f8812bfc066f652ull },
        { "space6_era2_block512", 0xce74ced6471a5d60ull },
        { "space6_era2_block77_mono", 0x6e1ffbf6a8897a5full },
        { "space7_era0_block32", 0x03a8f8b282247862ull },
        { "space7_era0_block512", 0x245ae6051fc8180cull },
        { "space7_era0_block77_mono", 0x23701aa12af8123cull },
        { "space7_era1_block32", 0xc9495c5704ad1c6full },
        { "space7_era1_block512", 0xde504c9b51cd1511ull },
        { "space7_era1_block77_mono", 0x3c62bdce2f3efa0bull },
        { "space7_era2_block32", 0x13c2d0540765e447ull },
        { "space7_era2_block512", 0xa3bcd9295420ea8cull },
        { "space7_era2_block77_mono", 0x089099fcba9a1bf6ull },
        { "space0_era0_block32_automation", 0x6af63dda0cf9d222ull },
        { "space0_era0_block512_automation", 0xda2d671536737c13ull },
        { "space1_era0_block32_automation", 0xb21bdb1a25dddec1ull },
        { "space1_era0_block512_automation", 0x6f84e2cbae4e29e8ull },
        { "space2_era0_block32_automation", 0x31272f26f8a470d2ull },
        { "space2_era0_block512_automation", 0x808cf29e03457b72ull },
        { "space3_era0_block32_automation", 0xd84abba092b4aacfull },
        { "space3_era0_block512_automation", 0x41468b859c5307ecull },
        { "space4_era0_block32_automation", 0xb4a70225b7e62fc0ull },
        { "space4_era0_block512_automation", 0x45a732436b96794cull },
        { "space5_era0_block32_automation", 0x91caed45a3c6dbd9ull },
        { "space5_era0_block512_automation", 0x5d6d55d3253adcd8ull },
        { "space6_era0_block32_automation", 0x902eb5dc738c4284ull },
        { "space6_era0_block512_automation", 0xccf172a8c4734114ull },
        { "space7_era0_block32_automation", 0x3cd6b2dd1207e6c1ull },
        { "space7_era0_block512_automation", 0x150ebf91da86179cull },
    };

    std::string hex (std::uint64_t h)
    {
        char text[24];
        std::snprintf (text, sizeof text, "0x%016" PRIx64, h);
        return text;
    }

    class GoldenRender : public ::testing::TestWithParam<nerio::test::GoldenCase>
    {
    protected:
        void expectRecordedOutput()
        {
            const auto& c = GetParam();
            const auto found = recordedHashes.find (c.name());
            ASSERT_NE (found, recordedHashes.end()) << c.name() << " has no recorded hash";

            const auto samples = nerio::test::renderGolden (c);
            EXPECT_EQ (hex (nerio::test::goldenHash (samples)), hex (found->second)) << c.name();
        }
    };

    /** The plain path, as on a processor without AVX2, for the guard's lifetime. */
    struct PlainInstructionsOnly
    {
        PlainInstructionsOnly() { nerio::dsp::allowWideInstructions (false); }
        ~PlainInstructionsOnly() { nerio::dsp::allowWideInstructions (true); }
    };
}

TEST_P (GoldenRender, MatchesTheRecordedOutputBitForBit)
{
    expectRecordedOutput();
}

TEST_P (GoldenRender, MatchesItWithoutWideInstructionsToo)
{
    const PlainInstructionsOnly plain;
    ASSERT_FALSE (nerio::dsp::useWideInstructions());
    expectRecordedOutput();
}

INSTANTIATE_TEST_SUITE_P (Engine, GoldenRender, ::testing::ValuesIn (nerio::test::goldenCases()),
                          [] (const auto& info) { return info.param.name(); });

TEST (GoldenRender, DecayAutomationAtSmallBlocksStaysCloseToARefitEveryBlock)
{
    // The automated stretch: frames 19200 to 38400 of a stereo render.
    constexpr std::size_t from = 2 * 19200, to = 2 * 38400, stretch = to - from;

    std::ifstream file (NERIO_ENGINE_TEST_DATA "/decay_automation_block32.s16", std::ios::binary);
    std::vector<std::int16_t> recorded (8 * stretch);
    file.read (reinterpret_cast<char*> (recorded.data()), static_cast<std::streamsize> (recorded.size() * sizeof (std::int16_t)));
    ASSERT_TRUE (file.good()) << "the recorded renders are missing";

    for (int space = 0; space < 8; ++space)
    {
        const auto samples = nerio::test::renderGolden ({ space, 0, 32, false, true });
        ASSERT_EQ (samples.size(), to);

        double error = 0.0, signal = 0.0, worst = 0.0;

        for (std::size_t i = 0; i < stretch; ++i)
        {
            const double before = recorded[static_cast<std::size_t> (space) * stretch + i] / 32768.0;
            const double difference = samples[from + i] - before;
            error += difference * difference;
            signal += before * before;
            worst = std::max (worst, std::abs (difference));
        }

        // Measured: -47 dB (Plate) to -89 dB (Nonlin) and at most 0.0026.
        EXPECT_LT (10.0 * std::log10 (error / signal), -40.0) << "space " << space;
        EXPECT_LT (worst, 0.005) << "space " << space;
    }
}
