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
        { "space0_era0_block32", 0x73d83f7b659831cbull },
        { "space0_era0_block512", 0xa8c65f3112612a60ull },
        { "space0_era0_block77_mono", 0x5ba8f7158c12a74full },
        { "space0_era1_block32", 0x5c8c9461a1d32b5aull },
        { "space0_era1_block512", 0x930ef58ce4203688ull },
        { "space0_era1_block77_mono", 0x0be7d8ec63933eefull },
        { "space0_era2_block32", 0xbfdf5dd8d5847a25ull },
        { "space0_era2_block512", 0xb521bc123f21f7c3ull },
        { "space0_era2_block77_mono", 0x78acc50a1fb2d52eull },
        { "space1_era0_block32", 0xbce5f67f2fa08878ull },
        { "space1_era0_block512", 0xaba1bdfeb65a7b0aull },
        { "space1_era0_block77_mono", 0x9095a8b4af3ed804ull },
        { "space1_era1_block32", 0xd226eeef06d373e7ull },
        { "space1_era1_block512", 0xed0764d41f38dd37ull },
        { "space1_era1_block77_mono", 0x2c45277c9bd544d2ull },
        { "space1_era2_block32", 0xdbb6b152e025bad5ull },
        { "space1_era2_block512", 0xfd4cc03c670c23f0ull },
        { "space1_era2_block77_mono", 0x3077c65c617e2c96ull },
        { "space2_era0_block32", 0x84815c9da36d7983ull },
        { "space2_era0_block512", 0x3d5b4ef8b5f96beeull },
        { "space2_era0_block77_mono", 0x750dc1c86f61ce3eull },
        { "space2_era1_block32", 0xfaa0e84526f06295ull },
        { "space2_era1_block512", 0xb9d5b15726bafc69ull },
        { "space2_era1_block77_mono", 0x6ddb24c3694f37fdull },
        { "space2_era2_block32", 0x8e49f5f452b2472dull },
        { "space2_era2_block512", 0x33d7b029307572ecull },
        { "space2_era2_block77_mono", 0x8582a5522af78bacull },
        { "space3_era0_block32", 0x364d75f9ecdeadbdull },
        { "space3_era0_block512", 0x76aade5be4403948ull },
        { "space3_era0_block77_mono", 0xa742073761395ec3ull },
        { "space3_era1_block32", 0x62774abad9164c8aull },
        { "space3_era1_block512", 0x8e34aac7ba155290ull },
        { "space3_era1_block77_mono", 0xde10f5157d6cfa3dull },
        { "space3_era2_block32", 0x93d160a6e48139a8ull },
        { "space3_era2_block512", 0x0d139bbe3c6eb28aull },
        { "space3_era2_block77_mono", 0x99d581e9317aea7aull },
        { "space4_era0_block32", 0xa2b2b8b60bb4627dull },
        { "space4_era0_block512", 0x66165c165b3de6c3ull },
        { "space4_era0_block77_mono", 0x8f2aa10cb4074e16ull },
        { "space4_era1_block32", 0x67d7c74e8160c1d9ull },
        { "space4_era1_block512", 0xdbdcdf356addb2c0ull },
        { "space4_era1_block77_mono", 0xde111929f3208fb4ull },
        { "space4_era2_block32", 0xee03679e3f59729dull },
        { "space4_era2_block512", 0xbf5026dbf1e412f7ull },
        { "space4_era2_block77_mono", 0x1b7fd98886de86c6ull },
        { "space5_era0_block32", 0x7417e6f026212a70ull },
        { "space5_era0_block512", 0x9da7863713c2bd31ull },
        { "space5_era0_block77_mono", 0x6a0d4e4351011c37ull },
        { "space5_era1_block32", 0x3420c0d484b41166ull },
        { "space5_era1_block512", 0xdd7b00678969bf4dull },
        { "space5_era1_block77_mono", 0x1830083ce97508f6ull },
        { "space5_era2_block32", 0xe8ec1461a4c4b38full },
        { "space5_era2_block512", 0x459d4db80c068f63ull },
        { "space5_era2_block77_mono", 0x002e7d88f63a4acbull },
        { "space6_era0_block32", 0x44c39b2d3cf14899ull },
        { "space6_era0_block512", 0xf1688a29e723f18dull },
        { "space6_era0_block77_mono", 0xa633b2c9102813cdull },
        { "space6_era1_block32", 0x0f650b857173944dull },
        { "space6_era1_block512", 0xf4810ddc73b29221ull },
        { "space6_era1_block77_mono", 0x61b10e0c77d2646bull },
        { "space6_era2_block32", 0xc05b18409ea45b7bull },
        { "space6_era2_block512", 0x7adb47b66daeaa4bull },
        { "space6_era2_block77_mono", 0x7e3a9f53b5dc17f6ull },
        { "space7_era0_block32", 0xcbdba5b3abbadb7dull },
        { "space7_era0_block512", 0x929be0ef3192fb20ull },
        { "space7_era0_block77_mono", 0x92e80c7d3bc302c7ull },
        { "space7_era1_block32", 0x2d8041950bcd1f04ull },
        { "space7_era1_block512", 0x475194872d1c3c85ull },
        { "space7_era1_block77_mono", 0x8e846d34dcbc53c4ull },
        { "space7_era2_block32", 0xac90c21ea220f073ull },
        { "space7_era2_block512", 0x879d61aafb1ad9baull },
        { "space7_era2_block77_mono", 0x2df45fdfc5fe0a78ull },
        { "space0_era0_block32_automation", 0xea4cb37104dc5876ull },
        { "space0_era0_block512_automation", 0x71ae3b3188ea53c7ull },
        { "space1_era0_block32_automation", 0xc1acfa7ca68c5c12ull },
        { "space1_era0_block512_automation", 0xaed6335c32cabda1ull },
        { "space2_era0_block32_automation", 0x1f9d79e46bbc5f37ull },
        { "space2_era0_block512_automation", 0x8b6de18cae617e5full },
        { "space3_era0_block32_automation", 0xb97fc6a5cdc48b8cull },
        { "space3_era0_block512_automation", 0x3650cd97eb65dbe3ull },
        { "space4_era0_block32_automation", 0xb9c8c02b1d69c5d0ull },
        { "space4_era0_block512_automation", 0x2c6aa3b604375bdaull },
        { "space5_era0_block32_automation", 0x3a9542238359f58dull },
        { "space5_era0_block512_automation", 0x72a49b18e65f73aeull },
        { "space6_era0_block32_automation", 0xc5390eb04836860cull },
        { "space6_era0_block512_automation", 0xc5cd1d312b0c30baull },
        { "space7_era0_block32_automation", 0x6b3c225ddba09c3eull },
        { "space7_era0_block512_automation", 0x1a7c9ded943061e2ull },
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
        // holds the whole burst) to -73 dB (Nonlin) and at most 0.0039.
        EXPECT_LT (10.0 * std::log10 (error / signal), -35.0) << "space " << space;
        EXPECT_LT (worst, 0.005) << "space " << space;
    }
}
