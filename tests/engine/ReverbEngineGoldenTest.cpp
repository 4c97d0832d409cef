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
        { "space0_era0_block32", 0xd40c8afe6f6cf748ull },
        { "space0_era0_block512", 0x337ee541c17969d9ull },
        { "space0_era0_block77_mono", 0x05d429921d794237ull },
        { "space0_era1_block32", 0x33a16604c9f8ede9ull },
        { "space0_era1_block512", 0xedf6a5aa8039c5d2ull },
        { "space0_era1_block77_mono", 0x6993661373178bbdull },
        { "space0_era2_block32", 0xf279756799ba9203ull },
        { "space0_era2_block512", 0x2e1527a815828a59ull },
        { "space0_era2_block77_mono", 0x1727b8a450d1be78ull },
        { "space1_era0_block32", 0x27280507545c6fc0ull },
        { "space1_era0_block512", 0x1fe25a4f730619fcull },
        { "space1_era0_block77_mono", 0x23019a2937051eebull },
        { "space1_era1_block32", 0x0578966429c66f2eull },
        { "space1_era1_block512", 0x370d2139b1a8401cull },
        { "space1_era1_block77_mono", 0x394809c38ec5e3f2ull },
        { "space1_era2_block32", 0x3708018ffc31e2ebull },
        { "space1_era2_block512", 0xee4527fc4c3a34feull },
        { "space1_era2_block77_mono", 0xb3d38d89cf5a6dccull },
        { "space2_era0_block32", 0xa0026dd9ce39a34eull },
        { "space2_era0_block512", 0x7cdb74522a4e8d72ull },
        { "space2_era0_block77_mono", 0x305504a015b9d681ull },
        { "space2_era1_block32", 0x31ca76f65fbe3b7dull },
        { "space2_era1_block512", 0x2fb3a47fdf047d68ull },
        { "space2_era1_block77_mono", 0x040fc953fb07c603ull },
        { "space2_era2_block32", 0xe1d6f4c7bf5062fdull },
        { "space2_era2_block512", 0x749ca367f4254e75ull },
        { "space2_era2_block77_mono", 0xd960fdbba6bffd2dull },
        { "space3_era0_block32", 0x666a70a4ecdcafe5ull },
        { "space3_era0_block512", 0x654cd2280884562full },
        { "space3_era0_block77_mono", 0xa14539c623c03c02ull },
        { "space3_era1_block32", 0x58e301ebd9666f4full },
        { "space3_era1_block512", 0x615e98450378e34dull },
        { "space3_era1_block77_mono", 0xad1bec8e4875cabaull },
        { "space3_era2_block32", 0x6f3540ccc3c85dd9ull },
        { "space3_era2_block512", 0x8e5134444ac5698aull },
        { "space3_era2_block77_mono", 0xc73d7c4ecb9e7e8cull },
        { "space4_era0_block32", 0xbf835f6bcdb90c0eull },
        { "space4_era0_block512", 0xdbfdd9360884856full },
        { "space4_era0_block77_mono", 0x0156b02488dd8fe7ull },
        { "space4_era1_block32", 0x523641641aa3cec1ull },
        { "space4_era1_block512", 0x37b87ab491fe554cull },
        { "space4_era1_block77_mono", 0xc9ec25dcc13d8a46ull },
        { "space4_era2_block32", 0x6587aeb32640957dull },
        { "space4_era2_block512", 0x4d85b1d01716fb44ull },
        { "space4_era2_block77_mono", 0xdf6584e96d0c2887ull },
        { "space5_era0_block32", 0x2c6a61a2080ea7e2ull },
        { "space5_era0_block512", 0xc66f7f8bc424df25ull },
        { "space5_era0_block77_mono", 0xa8e0bbcf70c85b40ull },
        { "space5_era1_block32", 0xa42436b6ebefccc1ull },
        { "space5_era1_block512", 0xdb3983b36aa4c736ull },
        { "space5_era1_block77_mono", 0x9009fcb998ddb6f6ull },
        { "space5_era2_block32", 0x1e4f1572b14a2a13ull },
        { "space5_era2_block512", 0xdbbddd1dff7dd2ecull },
        { "space5_era2_block77_mono", 0x98f45feeaa44e0e9ull },
        { "space6_era0_block32", 0x1aa99647141368b7ull },
        { "space6_era0_block512", 0xaaeaf5fd53c620eaull },
        { "space6_era0_block77_mono", 0xfdbb81ca1b90c883ull },
        { "space6_era1_block32", 0x0aa06e65225d2ad2ull },
        { "space6_era1_block512", 0x4e429ff9843fbfb6ull },
        { "space6_era1_block77_mono", 0xf09c8b537d61b6ccull },
        { "space6_era2_block32", 0xa518edabaa3633f5ull },
        { "space6_era2_block512", 0x761aaa682f851217ull },
        { "space6_era2_block77_mono", 0x3a015298f1d2a42aull },
        { "space7_era0_block32", 0xe8bbe74821262ffcull },
        { "space7_era0_block512", 0x50ecf54d0b9cdb1full },
        { "space7_era0_block77_mono", 0x24bce0f428134ba4ull },
        { "space7_era1_block32", 0x9b57b5c1f33c8f7cull },
        { "space7_era1_block512", 0x1f8b33cd2b253b62ull },
        { "space7_era1_block77_mono", 0x3f87aed9337005b4ull },
        { "space7_era2_block32", 0xa2065910b441743cull },
        { "space7_era2_block512", 0xa933d243bd521aa9ull },
        { "space7_era2_block77_mono", 0x7dfae06bfbed16f5ull },
        { "space0_era0_block32_automation", 0x9162df015f750da2ull },
        { "space0_era0_block512_automation", 0x0c231517373ad8c1ull },
        { "space1_era0_block32_automation", 0x0f348e41344e856dull },
        { "space1_era0_block512_automation", 0x18ef40af03044e48ull },
        { "space2_era0_block32_automation", 0xf8d8661465ba0377ull },
        { "space2_era0_block512_automation", 0xa605714e3d8f0a03ull },
        { "space3_era0_block32_automation", 0xf11eac1a95714c86ull },
        { "space3_era0_block512_automation", 0x037175ae70488febull },
        { "space4_era0_block32_automation", 0x4e4d55fa22e95781ull },
        { "space4_era0_block512_automation", 0xe55633e873219cfaull },
        { "space5_era0_block32_automation", 0xbb6590fbc562f7b9ull },
        { "space5_era0_block512_automation", 0x1a138152bbeeaf45ull },
        { "space6_era0_block32_automation", 0x66c753f9a9cd4076ull },
        { "space6_era0_block512_automation", 0x76606a2a7fba5c29ull },
        { "space7_era0_block32_automation", 0x8d3a13a62c02050dull },
        { "space7_era0_block512_automation", 0x37a9748fb1bf92b8ull },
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

        // Measured: -39 dB (Plate, which since it starts in its own space
        // holds the whole burst) to -73 dB (Nonlin) and at most 0.004.
        EXPECT_LT (10.0 * std::log10 (error / signal), -35.0) << "space " << space;
        EXPECT_LT (worst, 0.005) << "space " << space;
    }
}
