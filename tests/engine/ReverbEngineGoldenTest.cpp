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
        { "space0_era0_block32", 0x8f138f8d5aed5f49ull },
        { "space0_era0_block512", 0x8e35a0ae73d27489ull },
        { "space0_era0_block77_mono", 0x42d960f3e4c321bbull },
        { "space0_era1_block32", 0x3487464092e886f3ull },
        { "space0_era1_block512", 0x9da8e588474f14ceull },
        { "space0_era1_block77_mono", 0xfcf295dce4b8dff6ull },
        { "space0_era2_block32", 0xf907f6c637667c29ull },
        { "space0_era2_block512", 0x6611ea9349252813ull },
        { "space0_era2_block77_mono", 0x7f5eaa0bdbede356ull },
        { "space1_era0_block32", 0x47e4b6af5ca93af6ull },
        { "space1_era0_block512", 0x7922024d693bf534ull },
        { "space1_era0_block77_mono", 0xb3c351bf428842f1ull },
        { "space1_era1_block32", 0x047a9e9584165147ull },
        { "space1_era1_block512", 0x6623c6e56985f766ull },
        { "space1_era1_block77_mono", 0x7034f307f4d0b512ull },
        { "space1_era2_block32", 0x6eddf21ee101ffd2ull },
        { "space1_era2_block512", 0x3a23681532293fa3ull },
        { "space1_era2_block77_mono", 0xc18633c6f5b69441ull },
        { "space2_era0_block32", 0x16b90e711a7181d4ull },
        { "space2_era0_block512", 0x5e1af824a7623af9ull },
        { "space2_era0_block77_mono", 0xde446130160d04f4ull },
        { "space2_era1_block32", 0xadf6e60178e53b49ull },
        { "space2_era1_block512", 0x1624e067e4ae8fe3ull },
        { "space2_era1_block77_mono", 0xc72a8b7a5a0bf3e6ull },
        { "space2_era2_block32", 0x98cffce62f82c0f2ull },
        { "space2_era2_block512", 0x20667f9c78654af6ull },
        { "space2_era2_block77_mono", 0xe9db06c7ef808a89ull },
        { "space3_era0_block32", 0x3643614187bf8b91ull },
        { "space3_era0_block512", 0xac370b72788d606full },
        { "space3_era0_block77_mono", 0x2f7a1785e8aff4a1ull },
        { "space3_era1_block32", 0x989d787974f8fb65ull },
        { "space3_era1_block512", 0x7d7da0a57b740244ull },
        { "space3_era1_block77_mono", 0xb0e562552bfe99ecull },
        { "space3_era2_block32", 0x2a986725cdec53c6ull },
        { "space3_era2_block512", 0xce0b6916817cf193ull },
        { "space3_era2_block77_mono", 0x40194869cb953570ull },
        { "space4_era0_block32", 0xc61f6145cf73be8full },
        { "space4_era0_block512", 0x820226a2b378ecbdull },
        { "space4_era0_block77_mono", 0x52019bb8e71f803cull },
        { "space4_era1_block32", 0x2fc61abc0cd2e730ull },
        { "space4_era1_block512", 0xa312b51382a818b1ull },
        { "space4_era1_block77_mono", 0x7c2c7f2c916bcb06ull },
        { "space4_era2_block32", 0xdda2ed4857655ca9ull },
        { "space4_era2_block512", 0xa6c6e78ff6da4fbcull },
        { "space4_era2_block77_mono", 0x2ba5ec39e80e25bdull },
        { "space5_era0_block32", 0x8a37b50d05596d43ull },
        { "space5_era0_block512", 0x10b20b9e098fda6full },
        { "space5_era0_block77_mono", 0x718145734eb7fdbaull },
        { "space5_era1_block32", 0x537709ae117b6f46ull },
        { "space5_era1_block512", 0xba2381f1ba1a6aafull },
        { "space5_era1_block77_mono", 0x8766fd5dd8026540ull },
        { "space5_era2_block32", 0x85b3d193979645baull },
        { "space5_era2_block512", 0x7e711a3a8bdd45ddull },
        { "space5_era2_block77_mono", 0x46a43fdc81f09d0bull },
        { "space6_era0_block32", 0x6346df43ef5a42e4ull },
        { "space6_era0_block512", 0xe879d6b8ad1ff102ull },
        { "space6_era0_block77_mono", 0xdd7b75f6efa69b36ull },
        { "space6_era1_block32", 0x8e4fd2783b265794ull },
        { "space6_era1_block512", 0x0ec114dc9820efa8ull },
        { "space6_era1_block77_mono", 0x2f01606588799aaeull },
        { "space6_era2_block32", 0x77af6aa85ba9e0b4ull },
        { "space6_era2_block512", 0xb29ae05a9fe694e9ull },
        { "space6_era2_block77_mono", 0x010e60f52e7781bcull },
        { "space7_era0_block32", 0x4a5487d199bada88ull },
        { "space7_era0_block512", 0x4cabb3372027d20eull },
        { "space7_era0_block77_mono", 0x4f0e43dc614bd29bull },
        { "space7_era1_block32", 0xf21baeb2c5a911a2ull },
        { "space7_era1_block512", 0x16ecfbecbcfa287bull },
        { "space7_era1_block77_mono", 0x2aa268787f3de4d1ull },
        { "space7_era2_block32", 0x10ec4c1f258a31c2ull },
        { "space7_era2_block512", 0xeb8bfc165dcf17a4ull },
        { "space7_era2_block77_mono", 0xbaf283cced8786f5ull },
        { "space0_era0_block32_automation", 0x1b88d5c29f4c3e02ull },
        { "space0_era0_block512_automation", 0x89efc58c92bcf1d1ull },
        { "space1_era0_block32_automation", 0x20a88fd958bed837ull },
        { "space1_era0_block512_automation", 0x57478d0917e3adc0ull },
        { "space2_era0_block32_automation", 0x3f69bd9a6782b9aaull },
        { "space2_era0_block512_automation", 0x6397764fe8316eecull },
        { "space3_era0_block32_automation", 0x8567644c04a38c8bull },
        { "space3_era0_block512_automation", 0x7790d3d8768fdff3ull },
        { "space4_era0_block32_automation", 0x1bf3339d0a781250ull },
        { "space4_era0_block512_automation", 0x05336f843db3ba09ull },
        { "space5_era0_block32_automation", 0x9f3acef488da3148ull },
        { "space5_era0_block512_automation", 0x1e4bb66f26031129ull },
        { "space6_era0_block32_automation", 0xf21f548784935520ull },
        { "space6_era0_block512_automation", 0xb22988750da47631ull },
        { "space7_era0_block32_automation", 0xc28c6bc40e9674ddull },
        { "space7_era0_block512_automation", 0x1e290df8b046786bull },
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
