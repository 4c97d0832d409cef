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
        { "space0_era0_block32", 0x7be7d70172548f8cull },
        { "space0_era0_block512", 0x250a257f6425dc6full },
        { "space0_era0_block77_mono", 0x47d1a4b629e29385ull },
        { "space0_era1_block32", 0xd7258b12527e4cc3ull },
        { "space0_era1_block512", 0x2d405e8652813c50ull },
        { "space0_era1_block77_mono", 0x02f4ce6cf320ff5cull },
        { "space0_era2_block32", 0x70ceea21479229fcull },
        { "space0_era2_block512", 0x63506b4aa6a9e274ull },
        { "space0_era2_block77_mono", 0x5dad79125ed9a8e0ull },
        { "space1_era0_block32", 0x45a18983404381d2ull },
        { "space1_era0_block512", 0xdb46a4234973abbcull },
        { "space1_era0_block77_mono", 0x3b42d68e056f7015ull },
        { "space1_era1_block32", 0xe9a6d1dbf8e4a8f6ull },
        { "space1_era1_block512", 0xe897763caf42152eull },
        { "space1_era1_block77_mono", 0xc5872d4fdc98e23aull },
        { "space1_era2_block32", 0x1777071f01c763a8ull },
        { "space1_era2_block512", 0xf390bef19e918952ull },
        { "space1_era2_block77_mono", 0x1733ba5656042365ull },
        { "space2_era0_block32", 0x3fb5251c9c0a7961ull },
        { "space2_era0_block512", 0x728d7f66cbd5ba71ull },
        { "space2_era0_block77_mono", 0xa62d48f7bb17479bull },
        { "space2_era1_block32", 0x3ec59535384ef991ull },
        { "space2_era1_block512", 0x5132eefd4a7c06c9ull },
        { "space2_era1_block77_mono", 0x0839c26dd8d0e46bull },
        { "space2_era2_block32", 0xca9742647716517dull },
        { "space2_era2_block512", 0xbb978d6c00b9fbd3ull },
        { "space2_era2_block77_mono", 0x6830f6b8c5470871ull },
        { "space3_era0_block32", 0x8558a15334856de7ull },
        { "space3_era0_block512", 0x85ca2923b1be62caull },
        { "space3_era0_block77_mono", 0x32b2be53e31aa533ull },
        { "space3_era1_block32", 0x29a49a7d4363fc6full },
        { "space3_era1_block512", 0xc7d5f1f1bda4ae29ull },
        { "space3_era1_block77_mono", 0x29de3e45ea51e3adull },
        { "space3_era2_block32", 0xaf3f0e034a013de3ull },
        { "space3_era2_block512", 0x6ab93ace5b87c1aeull },
        { "space3_era2_block77_mono", 0x4351cc41feba0515ull },
        { "space4_era0_block32", 0xebe316d35f2e6c86ull },
        { "space4_era0_block512", 0x9b2f41c9f1200fb8ull },
        { "space4_era0_block77_mono", 0x275ebf700f0fc3daull },
        { "space4_era1_block32", 0x2a14a645eee30c25ull },
        { "space4_era1_block512", 0x1e92fac1a7f1788aull },
        { "space4_era1_block77_mono", 0xc3e51f10a1c7d8f5ull },
        { "space4_era2_block32", 0x3d69e96da85cc291ull },
        { "space4_era2_block512", 0xe8c1cba7924e3752ull },
        { "space4_era2_block77_mono", 0xbfb47dfe8d6fa55dull },
        { "space5_era0_block32", 0xb86125a84a82275dull },
        { "space5_era0_block512", 0x6d651789b98a5b9full },
        { "space5_era0_block77_mono", 0x01fadb3389c936a8ull },
        { "space5_era1_block32", 0x2218e09cb44d9d55ull },
        { "space5_era1_block512", 0xd232f2cc18f6c5b2ull },
        { "space5_era1_block77_mono", 0x7eee1863eafaa5b9ull },
        { "space5_era2_block32", 0xf14b0c2355e8eca2ull },
        { "space5_era2_block512", 0xae1054acdbf66cf4ull },
        { "space5_era2_block77_mono", 0xfa59bf88393ea1f1ull },
        { "space6_era0_block32", 0x674484c017d03f65ull },
        { "space6_era0_block512", 0xcb58351a18dd14a7ull },
        { "space6_era0_block77_mono", 0x50e48728203b0bb5ull },
        { "space6_era1_block32", 0x81dc1acd92118c9cull },
        { "space6_era1_block512", 0x10c8eee0d159616bull },
        { "space6_era1_block77_mono", 0x2443edcd1f58d18full },
        { "space6_era2_block32", 0x37d9b5b1fba83553ull },
        { "space6_era2_block512", 0x726f21de09cfab44ull },
        { "space6_era2_block77_mono", 0x5114b7896a7bb9a9ull },
        { "space7_era0_block32", 0x919c09c3006b143aull },
        { "space7_era0_block512", 0xd41cb707540ff6abull },
        { "space7_era0_block77_mono", 0x5f8654101c477a4bull },
        { "space7_era1_block32", 0x4e9ff6d9e459e05dull },
        { "space7_era1_block512", 0x02ebca599965aff0ull },
        { "space7_era1_block77_mono", 0x3740348efc1e975cull },
        { "space7_era2_block32", 0x971a33ec97cf91b1ull },
        { "space7_era2_block512", 0x15d76f727e692a82ull },
        { "space7_era2_block77_mono", 0xc584d94baf71ba1aull },
        { "space0_era0_block32_automation", 0x94ef7a0ceb1959a8ull },
        { "space0_era0_block512_automation", 0x6fe0190d75b8f687ull },
        { "space1_era0_block32_automation", 0x576f08667ad0a9b2ull },
        { "space1_era0_block512_automation", 0xfba67a46cd11e530ull },
        { "space2_era0_block32_automation", 0xb5042b272e4414d5ull },
        { "space2_era0_block512_automation", 0x4da2ddf35387fcfcull },
        { "space3_era0_block32_automation", 0x55f94ffcf7931b18ull },
        { "space3_era0_block512_automation", 0x15157031616fcf00ull },
        { "space4_era0_block32_automation", 0x4703be54e83615beull },
        { "space4_era0_block512_automation", 0xb60e8e0367477912ull },
        { "space5_era0_block32_automation", 0x0674213fa326c7c0ull },
        { "space5_era0_block512_automation", 0xab7080d17eaa6553ull },
        { "space6_era0_block32_automation", 0x396e81e6dca530d8ull },
        { "space6_era0_block512_automation", 0x33148a4f0e2686d1ull },
        { "space7_era0_block32_automation", 0x7d6bdf735dcee1c8ull },
        { "space7_era0_block512_automation", 0x3fec10c563495f5dull },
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

        // Measured: -41 dB (Plate) to -72 dB (Nonlin) and at most 0.0032.
        EXPECT_LT (10.0 * std::log10 (error / signal), -40.0) << "space " << space;
        EXPECT_LT (worst, 0.005) << "space " << space;
    }
}
