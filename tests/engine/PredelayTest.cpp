#include "engine/Predelay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
    /** Lets the predelay glide to its target, then returns where a unit impulse
        comes out (-1 when it does not, or not as an exact 1 among exact zeros). */
    int impulseShift (Predelay& predelay, int maxSamples)
    {
        float l, r;
        while (predelay.getCurrentSamples() != predelay.getTargetSamples())
            predelay.process (0.0f, 0.0f, l, r);

        int found = -1;
        for (int n = 0; n < maxSamples; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            predelay.process (x, -x, l, r);
            if (l == 1.0f && r == -1.0f && found < 0)
                found = n;
            else if (l != 0.0f || r != 0.0f)
                return -1;
        }
        return found;
    }
}

TEST (Predelay, SyncedTimesAreExactSampleShifts)
{
    // 120 BPM at 48 kHz: a quarter note is 24000 samples.
    const struct { int choice; float samples; } cases[] = {
        { 1, 3000.0f }, { 2, 4000.0f }, { 3, 6000.0f }, { 4, 8000.0f },
        { 5, 9000.0f }, { 6, 12000.0f }, { 7, 18000.0f }, { 8, 24000.0f },
    };

    for (const auto& c : cases)
    {
        Predelay predelay;
        predelay.prepare (48000.0);
        predelay.setTime (20.0f, c.choice, 120.0);
        EXPECT_NEAR (predelay.getTargetSamples(), c.samples, 0.01f) << "choice " << c.choice;

        // Triplets land a hair off a whole sample and are interpolated.
        if (c.choice != 2 && c.choice != 4)
            EXPECT_EQ (impulseShift (predelay, 24100), static_cast<int> (c.samples)) << "choice " << c.choice;
    }
}

TEST (Predelay, FreeTimeAppliesWithoutAUsableTempoAndLimitsHold)
{
    const struct { float freeMs; int choice; double bpm; float samples; } cases[] = {
        { 250.0f, 0, 120.0, 12000.0f },  // free
        { 250.0f, 8, 30.0, 24000.0f },   // a 2 s quarter note is capped at 500 ms
        { 250.0f, 8, 20.0, 12000.0f },   // 20 BPM or less: free
        { 250.0f, 3, 0.0, 12000.0f },    // no host tempo: free
        { 0.0f, 0, 0.0, 1.0f },          // never less than one sample
        { 900.0f, 0, 0.0, 24000.0f },    // never more than half a second
        { 250.0f, 42, 120.0, 24000.0f }, // out-of-range choices are clamped
        { 250.0f, -3, 120.0, 12000.0f },
    };

    for (const auto& c : cases)
    {
        Predelay predelay;
        predelay.prepare (48000.0);
        predelay.setTime (c.freeMs, c.choice, c.bpm);
        EXPECT_EQ (predelay.getTargetSamples(), c.samples) << c.freeMs << " ms, choice " << c.choice << ", " << c.bpm << " BPM";
        EXPECT_EQ (impulseShift (predelay, 24100), static_cast<int> (c.samples));
    }
}

TEST (Predelay, StartsAtTwentyMillisecondsAndGlides)
{
    Predelay predelay;
    predelay.prepare (44100.0);
    EXPECT_EQ (predelay.getCurrentSamples(), 882.0f);

    predelay.setTime (10.0f, 0, 0.0);
    float l, r;
    predelay.process (0.0f, 0.0f, l, r);
    EXPECT_FLOAT_EQ (predelay.getCurrentSamples(), 882.0f - 0.08f);

    for (int i = 0; i < 6000; ++i)
        predelay.process (0.0f, 0.0f, l, r);
    EXPECT_EQ (predelay.getCurrentSamples(), 441.0f);
}

TEST (Predelay, BlocksGiveTheSamplesOfOneAtATime)
{
    // Through a glide, a settled time and many wraps of the line, in uneven blocks.
    Predelay single, blocks;
    single.prepare (48000.0);
    blocks.prepare (48000.0);

    std::uint32_t noise = 12345u;
    int sample = 0;

    for (int round = 0; round < 1200; ++round)
    {
        // A new fractional time every 50 blocks: a short glide, then settled.
        const float ms = 10.0f + 0.013f * static_cast<float> (round / 50);
        single.setTime (ms, 0, 0.0);
        blocks.setTime (ms, 0, 0.0);

        const int n = 1 + (round * 37) % 128;
        std::vector<float> inL (static_cast<size_t> (n)), inR (inL), outL (inL), outR (inL);
        for (int k = 0; k < n; ++k)
        {
            noise = noise * 1664525u + 1013904223u;
            inL[static_cast<size_t> (k)] = static_cast<float> (noise >> 8) / 8388608.0f - 1.0f;
            inR[static_cast<size_t> (k)] = -0.5f * inL[static_cast<size_t> (k)];
        }

        blocks.processBlock (inL.data(), inR.data(), outL.data(), outR.data(), n);

        for (int k = 0; k < n; ++k, ++sample)
        {
            float l, r;
            single.process (inL[static_cast<size_t> (k)], inR[static_cast<size_t> (k)], l, r);
            ASSERT_EQ (l, outL[static_cast<size_t> (k)]) << "sample " << sample;
            ASSERT_EQ (r, outR[static_cast<size_t> (k)]) << "sample " << sample;
        }
    }
}
