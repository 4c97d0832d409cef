/*
 * Checks the circular DelayLine and the Schroeder AllpassDelay built on it: power-of-two sizing
 * with an index mask, integer and Hermite reads that agree at whole delays and treat delays under
 * 1 as 1, exact Hermite reads of straight-line data, a clear that keeps the write index, and for
 * the allpass energy conservation, its impulse response and sample-for-sample agreement between
 * block and single-sample processing.
 */
#include "engine/AllpassDelay.h"
#include "engine/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST (DelayLine, SizesToTheNextPowerOfTwo)
{
    // Room 0 still gets one sample; an exact power of two such as 1024 keeps its size, while one
    // sample more, 1025, doubles it to 2048.
    const struct { int room, size; } cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 1000, 1024 }, { 1024, 1024 }, { 1025, 2048 } };

    for (const auto& c : cases)
    {
        DelayLine line;
        line.prepare (c.room);
        EXPECT_EQ (line.getSize(), c.size) << "room " << c.room;
        // The mask is size minus one, so an index ANDed with it wraps around the buffer.
        EXPECT_EQ (line.getMask(), c.size - 1) << "room " << c.room;
        EXPECT_EQ (line.getWriteIndex(), 0);
    }
}

TEST (DelayLine, IntegerAndHermiteReadsAddressTheSameSamples)
{
    DelayLine line;
    line.prepare (64);

    // More writes than the buffer holds, so the reads wrap around the mask.
    for (int i = 0; i < 100; ++i)
        line.write (static_cast<float> (i * i % 37) - 11.5f);

    // After the write of sample 99, both reads at delay d address sample 99 - d.
    for (int d = 1; d < 60; ++d)
    {
        // Write j held j·j mod 37 minus 11.5; this recomputes it for j = 99 - d, e.g. delay 1
        // gives 98·98 mod 37 = 21, so 9.5.
        const float expected = static_cast<float> ((99 - d) * (99 - d) % 37) - 11.5f;
        EXPECT_EQ (line.readHermite (static_cast<float> (d)), expected) << "delay " << d;
        EXPECT_EQ (line.readInteger (d), expected) << "delay " << d;
    }

    // Delays below 1, fractional or negative, are expected to read the same as delay 1, and an
    // integer delay of 0 likewise.
    EXPECT_EQ (line.readHermite (0.3f), line.readHermite (1.0f));
    EXPECT_EQ (line.readHermite (-5.0f), line.readHermite (1.0f));
    EXPECT_EQ (line.readInteger (0), line.readInteger (1));
}

TEST (DelayLine, HermiteReproducesAStraightLineBetweenSamples)
{
    DelayLine line;
    line.prepare (32);

    // Cubic Hermite interpolation reproduces linear data exactly, and the longest read, about 22
    // samples back, stays inside the 32 written.
    for (int i = 0; i < 32; ++i)
        line.write (0.25f * static_cast<float> (i));

    // Sample 31 - d holds 0.25·(31 - d), so the exact value at delay d is linear in d.
    for (float d : { 1.5f, 3.25f, 7.75f, 20.125f })
        EXPECT_NEAR (line.readHermite (d), 0.25f * (31.0f - d), 1.0e-5f) << "delay " << d;
}

TEST (DelayLine, ClearZeroesAndKeepsThePosition)
{
    DelayLine line;
    line.prepare (8);
    for (int i = 0; i < 5; ++i)
        line.write (1.0f);

    line.clear();
    // Five writes moved the index to 5, and clear must leave it there while zeroing every stored
    // sample.
    EXPECT_EQ (line.getWriteIndex(), 5);
    for (int d = 1; d < 8; ++d)
        EXPECT_EQ (line.readInteger (d), 0.0f);
}

TEST (AllpassDelay, IsLosslessForIntegerAndFractionalLengths)
{
    for (const float g : { 0.7f, -0.5f, 0.3f })
    {
        AllpassDelay integer, fractional;
        integer.prepare (128);
        fractional.prepare (128);
        integer.setCoefficient (g);
        fractional.setCoefficient (g);

        // An allpass passes all energy, so a unit impulse must give a total output energy of 1
        // whether the delay is a whole or fractional length.
        double integerEnergy = 0.0, fractionalEnergy = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            const double a = integer.process (x, 37);
            const double b = fractional.processHermite (x, 53.0f);
            integerEnergy += a * a;
            fractionalEnergy += b * b;
        }

        EXPECT_NEAR (integerEnergy, 1.0, 1.0e-5) << "g " << g;
        EXPECT_NEAR (fractionalEnergy, 1.0, 1.0e-5) << "g " << g;
    }
}

TEST (AllpassDelay, ImpulseResponseFollowsTheSchroederForm)
{
    AllpassDelay allpass;
    allpass.prepare (16);
    allpass.setCoefficient (0.5f);

    // Read before write: a length of L delays by L + 1 samples.
    std::vector<float> out;
    for (int i = 0; i < 12; ++i)
        out.push_back (allpass.process (i == 0 ? 1.0f : 0.0f, 4));

    // The direct path gives -g·x = -0.5 at once; the impulse leaves the line at sample 5 scaled by
    // 1 - g² = 0.75, and its echo comes 5 samples later at g·0.75 = 0.375.
    EXPECT_EQ (out[0], -0.5f);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ (out[static_cast<size_t> (i)], 0.0f);
    EXPECT_EQ (out[5], 1.0f - 0.25f);
    EXPECT_EQ (out[10], 0.5f * 0.75f);
}

TEST (AllpassDelay, ABlockGivesTheSamplesOfOneByOne)
{
    // Delays shorter and longer than a block, blocks that wrap the line; the
    // block pass must match sample for sample.
    const struct { int length, block; } cases[] = { { 1, 7 }, { 5, 64 }, { 127, 128 }, { 245, 128 }, { 300, 77 } };

    for (const auto& c : cases)
    {
        AllpassDelay single, block;
        // Twelve samples of room beyond the delay length, the same for both instances.
        single.prepare (c.length + 12);
        block.prepare (c.length + 12);
        single.setCoefficient (-0.63f);
        block.setCoefficient (-0.63f);

        std::uint32_t state = 12345;
        std::vector<float> in (static_cast<size_t> (c.block)), out (in.size());

        for (int round = 0; round < 40; ++round)
        {
            for (auto& x : in)
            {
                // Linear congruential step; the top 24 bits over 2^23 span [0, 2), shifted to [-1,
                // 1).
                state = state * 1664525u + 1013904223u;
                x = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
            }

            // Whole-block processing first, then the single-sample instance on the same input;
            // lengths 1 and 5 are shorter than their blocks, 245 and 300 longer.
            block.processBlock (in.data(), out.data(), c.block, c.length);

            for (int k = 0; k < c.block; ++k)
                ASSERT_EQ (out[static_cast<size_t> (k)], single.process (in[static_cast<size_t> (k)], c.length))
                    << "length " << c.length << ", block " << c.block << ", round " << round << ", sample " << k;
        }
    }
}
