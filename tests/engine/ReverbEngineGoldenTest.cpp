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
    // Holds the hash each named render must produce: 72 entries for spaces 0–7, eras 0–2 and
    // blocks 32, 512 and 77 mono, plus 16 automation renders at era 0. Lookup is by name, so a
    // case with no entry here fails before anything is rendered.
    const std::map<std::string, std::uint64_t> recordedHashes {
        { "space0_era0_block32", 0xf1acaf9fcf1f3833ull },
        { "space0_era0_block512", 0xf1ebd95cb3ff97e5ull },
        { "space0_era0_block77_mono", 0xe3a2b63b5bf41fb5ull },
        { "space0_era1_block32", 0x495aac984772245aull },
        { "space0_era1_block512", 0xf623ef9bec64b025ull },
        { "space0_era1_block77_mono", 0x4f184823c7460332ull },
        { "space0_era2_block32", 0x02ccef266d6290acull },
        { "space0_era2_block512", 0x5166627781068ed2ull },
        { "space0_era2_block77_mono", 0xc978d2811c7e2143ull },
        { "space1_era0_block32", 0xa7a72cda5706ba1cull },
        { "space1_era0_block512", 0xe42cc4f7c78e30e5ull },
        { "space1_era0_block77_mono", 0xbd70644d5d682de9ull },
        { "space1_era1_block32", 0xed6244bf5801c01eull },
        { "space1_era1_block512", 0x9b994936d80e96c1ull },
        { "space1_era1_block77_mono", 0x7c13cda5d4127400ull },
        { "space1_era2_block32", 0xf1894a6fc937c11cull },
        { "space1_era2_block512", 0x08888d4788bbf035ull },
        { "space1_era2_block77_mono", 0x9b08f2b4d62923c5ull },
        { "space2_era0_block32", 0x23dd8bb40c99c705ull },
        { "space2_era0_block512", 0xf710d9e4bf897ed1ull },
        { "space2_era0_block77_mono", 0x34a27a59235cd0c1ull },
        { "space2_era1_block32", 0x0d7c294c2b80e243ull },
        { "space2_era1_block512", 0x533ed01f6e9efbceull },
        { "space2_era1_block77_mono", 0x1b664a3799319891ull },
        { "space2_era2_block32", 0x4850ef1688234224ull },
        { "space2_era2_block512", 0x0ba294bcdccd76d3ull },
        { "space2_era2_block77_mono", 0x92ba47c3f6aeccc8ull },
        { "space3_era0_block32", 0x690b3bfb47060114ull },
        { "space3_era0_block512", 0xeb4c4e4e6ccb2aeaull },
        { "space3_era0_block77_mono", 0x55c346160bdf26f5ull },
        { "space3_era1_block32", 0x37e5918121c19e2bull },
        { "space3_era1_block512", 0xd8aac1062d1be861ull },
        { "space3_era1_block77_mono", 0x55341aa78656508cull },
        { "space3_era2_block32", 0x135e072803cd8506ull },
        { "space3_era2_block512", 0x506be0869bcc4309ull },
        { "space3_era2_block77_mono", 0xf58f92ecfc242a3bull },
        { "space4_era0_block32", 0x4ed406de870d0645ull },
        { "space4_era0_block512", 0xa47741ca9e0ca860ull },
        { "space4_era0_block77_mono", 0xde0a6d534e112258ull },
        { "space4_era1_block32", 0x6e1c4e30a458900dull },
        { "space4_era1_block512", 0x32c4547a8c2684d1ull },
        { "space4_era1_block77_mono", 0xa3d530ff4986440cull },
        { "space4_era2_block32", 0x26f07132cfb1865eull },
        { "space4_era2_block512", 0xc5ac1782abfa7f11ull },
        { "space4_era2_block77_mono", 0x93f386d69a927f47ull },
        { "space5_era0_block32", 0x50b4d6a12a9d071dull },
        { "space5_era0_block512", 0xaf38f700ef66297dull },
        { "space5_era0_block77_mono", 0x81b14cd62a519037ull },
        { "space5_era1_block32", 0x47e623b9c6194a13ull },
        { "space5_era1_block512", 0x3d0afefce3c13780ull },
        { "space5_era1_block77_mono", 0xee9c782bb5d3455dull },
        { "space5_era2_block32", 0x90a521f4139938f8ull },
        { "space5_era2_block512", 0xa39c22d5f4f40d37ull },
        { "space5_era2_block77_mono", 0x2d3e87fd4c22a760ull },
        { "space6_era0_block32", 0x9b64b06d90ebc7efull },
        { "space6_era0_block512", 0xf9bdb482e226a2f2ull },
        { "space6_era0_block77_mono", 0x9c28f1e60496ebaeull },
        { "space6_era1_block32", 0x15dcd741dce246d6ull },
        { "space6_era1_block512", 0x490c09dbf7abe52dull },
        { "space6_era1_block77_mono", 0x977974a4bfef87abull },
        { "space6_era2_block32", 0x2665324315497a3full },
        { "space6_era2_block512", 0xa065db42bf8daffdull },
        { "space6_era2_block77_mono", 0x1e69cc2c0d5440e0ull },
        { "space7_era0_block32", 0xd61406dc36b31be7ull },
        { "space7_era0_block512", 0xdd0def9e84114654ull },
        { "space7_era0_block77_mono", 0x779489493b0970e4ull },
        { "space7_era1_block32", 0x957e1e385d17f9d4ull },
        { "space7_era1_block512", 0xca99f38dfe53ed5bull },
        { "space7_era1_block77_mono", 0x76604888f19eecbeull },
        { "space7_era2_block32", 0x47af601288a54b45ull },
        { "space7_era2_block512", 0xc4c2f51cd7c92003ull },
        { "space7_era2_block77_mono", 0x754f47322e4e42c4ull },
        { "space0_era0_block32_automation", 0x5a0f0df8ce53566cull },
        { "space0_era0_block512_automation", 0x32ea005162780eccull },
        { "space1_era0_block32_automation", 0x8e41bb5215802816ull },
        { "space1_era0_block512_automation", 0x7a7a8e53e484153full },
        { "space2_era0_block32_automation", 0x49f3eeeaedd5db8aull },
        { "space2_era0_block512_automation", 0x4e697ea1609da96full },
        { "space3_era0_block32_automation", 0x9da3e5a0111b2728ull },
        { "space3_era0_block512_automation", 0xbc09043ae6574490ull },
        { "space4_era0_block32_automation", 0x6b3813d160e5eaf7ull },
        { "space4_era0_block512_automation", 0xa69440b6fdfc2d70ull },
        { "space5_era0_block32_automation", 0xaa413a97a18f52caull },
        { "space5_era0_block512_automation", 0xa66088105d13f578ull },
        { "space6_era0_block32_automation", 0x0a5d47396b4c335aull },
        { "space6_era0_block512_automation", 0x063bb4d3acac20aaull },
        { "space7_era0_block32_automation", 0x7933e99684fe7a82ull },
        { "space7_era0_block512_automation", 0x10cae9b43ee33d54ull },
    };

    // Prints a hash as 0x followed by 16 lowercase hex digits. That is 18 characters plus the
    // terminator, within the 24 bytes. Comparing the strings shows both hashes readably in a
    // failure message.
    std::string hex (std::uint64_t h)
    {
        char text[24];
        std::snprintf (text, sizeof text, "0x%016" PRIx64, h);
        return text;
    }

    // Both parameterised tests share one check; only the instruction path they run on differs.
    class GoldenRender : public ::testing::TestWithParam<nerio::test::GoldenCase>
    {
    protected:
        // Looks up the recorded hash before rendering, so a missing entry stops the test without
        // the cost of a render.
        void expectRecordedOutput()
        {
            const auto& c = GetParam();
            const auto found = recordedHashes.find (c.name());
            ASSERT_NE (found, recordedHashes.end()) << c.name() << " has no recorded hash";

            // Hashes every rendered sample, so any change to a single bit changes the result.
            const auto samples = nerio::test::renderGolden (c);
            EXPECT_EQ (hex (nerio::test::goldenHash (samples)), hex (found->second)) << c.name();
        }
    };

    /** The plain path, as on a processor without AVX2, for the guard's lifetime. */
    struct PlainInstructionsOnly
    {
        // Turns the wide path off for as long as the guard lives.
        PlainInstructionsOnly() { nerio::dsp::allowWideInstructions (false); }
        // Turns the wide path back on unconditionally, whatever state it was in before the guard.
        ~PlainInstructionsOnly() { nerio::dsp::allowWideInstructions (true); }
    };
}

// Runs on whichever path the processor allows.
TEST_P (GoldenRender, MatchesTheRecordedOutputBitForBit)
{
    expectRecordedOutput();
}

// The same hashes must come out of the plain path, so both paths have to give bit-identical
// arithmetic.
TEST_P (GoldenRender, MatchesItWithoutWideInstructionsToo)
{
    // Declared first, so the plain path covers the whole render and is restored when the test
    // ends.
    const PlainInstructionsOnly plain;
    // Makes sure the switch took effect; without it this test could silently repeat the first one.
    ASSERT_FALSE (nerio::dsp::useWideInstructions());
    expectRecordedOutput();
}

// Names each instance after its case, for example
// Engine/GoldenRender.MatchesTheRecordedOutputBitForBit/space0_era0_block32. The generated names
// must remain valid test-name identifiers.
INSTANTIATE_TEST_SUITE_P (Engine, GoldenRender, ::testing::ValuesIn (nerio::test::goldenCases()),
                          [] (const auto& info) { return info.param.name(); });

// Holds each space's block-32 automation render against a stored 16-bit render, measuring the
// whole error energy and the worst single sample.
TEST (GoldenRender, DecayAutomationAtSmallBlocksStaysCloseToARefitEveryBlock)
{
    // The automated stretch: frames 19200 to 38400 of a stereo render.
    constexpr std::size_t from = 2 * 19200, to = 2 * 38400, stretch = to - from;

    // NERIO_ENGINE_TEST_DATA is a string literal joined at compile time to the file name.
    std::ifstream file (NERIO_ENGINE_TEST_DATA "/decay_automation_block32.s16", std::ios::binary);
    // One stretch per space, back to back: 8 × 38400 interleaved values, which is 614400 bytes.
    std::vector<std::int16_t> recorded (8 * stretch);
    file.read (reinterpret_cast<char*> (recorded.data()), static_cast<std::streamsize> (recorded.size() * sizeof (std::int16_t)));
    // A short or missing file leaves the stream not good, so the test stops before comparing
    // anything against unread zeros.
    ASSERT_TRUE (file.good()) << "the recorded renders are missing";

    for (int space = 0; space < 8; ++space)
    {
        // The render has to end exactly at frame 38400, which the next assertion checks.
        const auto samples = nerio::test::renderGolden ({ space, 0, 32, false, true });
        ASSERT_EQ (samples.size(), to);

        // The error and signal sums give an error-to-signal ratio in dB; worst holds the largest
        // single-sample difference.
        double error = 0.0, signal = 0.0, worst = 0.0;

        for (std::size_t i = 0; i < stretch; ++i)
        {
            // Dividing by 32768 maps the stored 16-bit values back onto the render's float scale.
            const double before = recorded[static_cast<std::size_t> (space) * stretch + i] / 32768.0;
            const double difference = samples[from + i] - before;
            error += difference * difference;
            signal += before * before;
            worst = std::max (worst, std::abs (difference));
        }

        // Measured: -39 dB (Plate, which since it starts in its own space
        // holds the whole burst) to -73 dB (Nonlin) and at most 0.004.
        EXPECT_LT (10.0 * std::log10 (error / signal), -35.0) << "space " << space;
        // 0.005 is about 164 steps of the stored 16-bit scale.
        EXPECT_LT (worst, 0.005) << "space " << space;
    }
}
