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
        { "space0_era0_block32", 0x5d469861ef0e174cull },
        { "space0_era0_block512", 0x002deb80d3933f12ull },
        { "space0_era0_block77_mono", 0xcd85a31ccacc9592ull },
        { "space0_era1_block32", 0x4b335fb4690d226eull },
        { "space0_era1_block512", 0x1a7b53750145c8c4ull },
        { "space0_era1_block77_mono", 0x6b77f45e07789675ull },
        { "space0_era2_block32", 0x3fb55cac6aa56b96ull },
        { "space0_era2_block512", 0xf8f0cdba5ecdc25cull },
        { "space0_era2_block77_mono", 0x5fc42b6a194a6a95ull },
        { "space1_era0_block32", 0xeb2d98be09b0f2cbull },
        { "space1_era0_block512", 0xdd40af125f59cd21ull },
        { "space1_era0_block77_mono", 0xb66654be2f90ae99ull },
        { "space1_era1_block32", 0xf47e313b69c58597ull },
        { "space1_era1_block512", 0x9a4fbf43dd0af040ull },
        { "space1_era1_block77_mono", 0xb8cff6387ed3009dull },
        { "space1_era2_block32", 0x120172b443525d94ull },
        { "space1_era2_block512", 0x38f012dbfa36c5b1ull },
        { "space1_era2_block77_mono", 0xce44a5ac22d3ab68ull },
        { "space2_era0_block32", 0x16b90e711a7181d4ull },
        { "space2_era0_block512", 0x5e1af824a7623af9ull },
        { "space2_era0_block77_mono", 0xde446130160d04f4ull },
        { "space2_era1_block32", 0xadf6e60178e53b49ull },
        { "space2_era1_block512", 0x1624e067e4ae8fe3ull },
        { "space2_era1_block77_mono", 0xc72a8b7a5a0bf3e6ull },
        { "space2_era2_block32", 0x98cffce62f82c0f2ull },
        { "space2_era2_block512", 0x20667f9c78654af6ull },
        { "space2_era2_block77_mono", 0xe9db06c7ef808a89ull },
        { "space3_era0_block32", 0xdd37e7c56c59c085ull },
        { "space3_era0_block512", 0x5ef6221fe8713ce9ull },
        { "space3_era0_block77_mono", 0x0852add0e71268b2ull },
        { "space3_era1_block32", 0x23dcc83458aa161cull },
        { "space3_era1_block512", 0x1de9d4226f586efbull },
        { "space3_era1_block77_mono", 0x74ccb61e5f7e1de9ull },
        { "space3_era2_block32", 0x04a8b7f8ae68d4d6ull },
        { "space3_era2_block512", 0x98de626303c17938ull },
        { "space3_era2_block77_mono", 0xa318d1d6b2634b1full },
        { "space4_era0_block32", 0xfbdec0f8f1d9cfbfull },
        { "space4_era0_block512", 0xba19e4ae86d246b3ull },
        { "space4_era0_block77_mono", 0x1f6471d6e57c916cull },
        { "space4_era1_block32", 0xf9aae6dd506fe115ull },
        { "space4_era1_block512", 0x41dcc27275118c48ull },
        { "space4_era1_block77_mono", 0x6c0b869a68c795c7ull },
        { "space4_era2_block32", 0x8f9adbd297b21927ull },
        { "space4_era2_block512", 0xb0cd8a8d217e413eull },
        { "space4_era2_block77_mono", 0xa449e75e704253a0ull },
        { "space5_era0_block32", 0x6ba58bc82af16177ull },
        { "space5_era0_block512", 0x26bd438c8339bd25ull },
        { "space5_era0_block77_mono", 0xd8666f986292837cull },
        { "space5_era1_block32", 0x791f77fa3a3d5b47ull },
        { "space5_era1_block512", 0x67bd3659d4212755ull },
        { "space5_era1_block77_mono", 0xf53cd606d811aedaull },
        { "space5_era2_block32", 0x2cee7fadedad20b6ull },
        { "space5_era2_block512", 0x6e147d1cf107d952ull },
        { "space5_era2_block77_mono", 0x4ef5ca9183df8f92ull },
        { "space6_era0_block32", 0x65a18b20831a5ff5ull },
        { "space6_era0_block512", 0xd516a70495cd0462ull },
        { "space6_era0_block77_mono", 0xe4229df6988db2ceull },
        { "space6_era1_block32", 0x0e53cee6724b4964ull },
        { "space6_era1_block512", 0xe630c09b25f3f024ull },
        { "space6_era1_block77_mono", 0x97bec8ae39ba5fd5ull },
        { "space6_era2_block32", 0xfb140a5c3d1915e5ull },
        { "space6_era2_block512", 0xdb3a7d766ff21ef8ull },
        { "space6_era2_block77_mono", 0x33b779c9d735a70aull },
        { "space7_era0_block32", 0xcc3414b136ade67aull },
        { "space7_era0_block512", 0x463593d400b2b6a2ull },
        { "space7_era0_block77_mono", 0xd8f2016edd768c7eull },
        { "space7_era1_block32", 0x8f2a2abc8428b30bull },
        { "space7_era1_block512", 0x6b4bfb583ba6d54full },
        { "space7_era1_block77_mono", 0x089f64dab1beb67dull },
        { "space7_era2_block32", 0xf381a1760c4bf7e2ull },
        { "space7_era2_block512", 0x41941356b1d90a71ull },
        { "space7_era2_block77_mono", 0xea23a918713c3b2bull },
        { "space0_era0_block32_automation", 0x0069401b3370ab61ull },
        { "space0_era0_block512_automation", 0x4cbffc97a8a2c148ull },
        { "space1_era0_block32_automation", 0x5ce1d3e7057ad969ull },
        { "space1_era0_block512_automation", 0x7ebeb2c28ac6a3ebull },
        { "space2_era0_block32_automation", 0x3f69bd9a6782b9aaull },
        { "space2_era0_block512_automation", 0x6397764fe8316eecull },
        { "space3_era0_block32_automation", 0x6888faa4a65d860cull },
        { "space3_era0_block512_automation", 0x4c87e4ffa42711cbull },
        { "space4_era0_block32_automation", 0xdff6f31f1f46be1full },
        { "space4_era0_block512_automation", 0x2dc3b1b6b6fa5284ull },
        { "space5_era0_block32_automation", 0xe744bd49b76c5225ull },
        { "space5_era0_block512_automation", 0x0d79dfce5bcac662ull },
        { "space6_era0_block32_automation", 0x53578d54b64e95b5ull },
        { "space6_era0_block512_automation", 0x9ff55e58d1ea4fe9ull },
        { "space7_era0_block32_automation", 0xe53e804bc69ed312ull },
        { "space7_era0_block512_automation", 0xc38aa465eb33e464ull },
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
