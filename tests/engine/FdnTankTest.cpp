#include "engine/FdnTank.h"
#include "support/FdnTankRunner.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using namespace nerio::test;

    using nerio::test::rate;
    constexpr double measuredBandsHz[] { 250.0, 700.0, 2000.0, 5300.0 };   // inside bands 1 to 4

    /** The tank's impulse response, long enough for its tail to fall 45 dB. */
    Stereo impulseResponse (int space, const TankParameters& p, float longestDecay)
    {
        auto tank = settledTank (rate, space, p);
        return runTank (*tank, p, { 1.0f }, static_cast<std::size_t> ((0.75 * longestDecay + 0.3) * rate));
    }
}

TEST (FdnTank, ReverbTimeFollowsTheDecayInEverySpace)
{
    // The tank alone; the whole engine's table (every space, 0.5 to 8 s, 125 Hz
    // to the Air band) runs in the bench tool fdn_decay_table.
    struct Case { int space; float decay; };
    const Case cases[] { { 0, 1.0f }, { 0, 5.0f }, { 1, 2.0f }, { 3, 1.0f }, { 4, 2.0f }, { 5, 2.0f }, { 7, 5.0f } };

    for (const auto& c : cases)
    {
        const auto ir = impulseResponse (c.space, tankParametersFor (c.decay), c.decay);

        for (double hz : measuredBandsHz)
            EXPECT_NEAR (bandReverbTime (ir.left, ir.right, rate, hz), c.decay, 0.1 * c.decay)
                << spaceNames[c.space] << " at " << c.decay << " s, " << hz << " Hz";
    }
}

TEST (FdnTank, OneBandRatioMovesThatBandAlone)
{
    // An octave around the measured centre also takes in part of the shelves'
    // transition to the neighbouring bands, so the band itself is held to 15 %;
    // bands two or more away must not move beyond the usual 10 %.
    struct Case { int band; float ratio; };
    const Case cases[] { { 1, 0.5f }, { 2, 2.0f }, { 3, 0.5f }, { 4, 2.0f } };
    constexpr float decay = 2.0f;

    for (const auto& c : cases)
    {
        std::array<float, 6> ratios { 1, 1, 1, 1, 1, 1 };
        ratios[c.band] = c.ratio;
        const auto ir = impulseResponse (0, tankParametersFor (decay, ratios), decay * std::max (c.ratio, 1.0f));

        for (int b = 1; b <= 4; ++b)
        {
            if (std::abs (b - c.band) == 1)
                continue;

            const double expected = decay * ratios[b];
            const double tolerance = b == c.band ? 0.15 : 0.1;
            EXPECT_NEAR (bandReverbTime (ir.left, ir.right, rate, measuredBandsHz[b - 1]), expected, tolerance * expected)
                << "band " << c.band << " ratio " << c.ratio << ", measured at " << measuredBandsHz[b - 1] << " Hz";
        }
    }
}

TEST (FdnTank, DarkSettingKeepsTheLowerBandsOnTheirDecay)
{
    // Air and High at a quarter and a half of 1 s ask Hall's longest line to
    // lose about 68 dB per pass, more than the filter can; the other bands
    // must still get their 1 s.
    const auto p = tankParametersFor (1.0f, { 1, 1, 1, 1, 0.5f, 0.25f });
    const auto ir = impulseResponse (0, p, 1.0f);

    for (double hz : { 250.0, 700.0 })
        EXPECT_NEAR (bandReverbTime (ir.left, ir.right, rate, hz), 1.0, 0.1) << hz;

    EXPECT_LT (bandReverbTime (ir.left, ir.right, rate, 5300.0), 0.75);
}

TEST (FdnTank, EffectiveSizeKeepsTheMeanLoopWithinAQuarterOfTheMidDecay)
{
    FdnTank tank;
    tank.prepare (rate);
    tank.loadSpace (5);
    tank.setParameters (tankParametersFor (0.5f, { 1, 1, 1, 1, 1, 1 }, 2.0f));
    EXPECT_NEAR (tank.getEffectiveSize(), 0.5 / (4.0 * 0.2455), 0.005);

    tank.setParameters (tankParametersFor (10.0f, { 1, 1, 1, 1, 1, 1 }, 2.0f));
    EXPECT_FLOAT_EQ (tank.getEffectiveSize(), 2.0f);
}

TEST (FdnTank, NoiseBurstNeverGrowsAcrossTheSweep)
{
    // The settings that first showed a fitted filter gaining (Hall and
    // Cathedral at 1 s with darker High and Air bands), then an even spread of
    // the sweep; the bench tool fdn_stability_sweep runs all of it.
    std::vector<StabilityCase> cases { { 0, 1.0f, 1.0f, { 1, 1, 1, 1, 0.5f, 0.25f } },
                                       { 5, 1.0f, 1.0f, { 1, 1, 1, 1, 0.5f, 0.25f } } };

    for (std::uint32_t i = 0; i < 8; ++i)
        cases.push_back (stabilityCase ((i * 7919u + 11u) * 4409u % stabilityCaseCount));

    for (const auto& c : cases)
    {
        const auto p = tankParametersFor (c.decay, c.ratios, c.size);
        auto tank = settledTank (rate, c.space, p);

        for (int line = 0; line < FdnTank::numLines; ++line)
            ASSERT_LE (tank->getLossFilter (line).peakResponseDb (tank->getFittedGains (line)), 0.0f);

        EXPECT_LE (tailGrowthDb (*tank, p, rate, 3.0), 0.5) << spaceNames[c.space] << " decay " << c.decay << " size " << c.size;
    }
}

TEST (FdnTank, ABlockGivesTheSamplesOfOneByOne)
{
    // A block runs its input diffusion in stretches and its lines as lanes:
    // at the shortest lines, deepest modulation, lowest rate, a size jump
    // (crossfade) and freeze, it must still match one sample at a time.
    struct Case { int space; double sampleRate; float decay, depthScale, eraAmount; bool regen; };
    const Case cases[] {
        { 4, 22050.0, 0.06f, 100.0f / 35.0f, 1.0f, false },   // Ambience: the shortest lines, capped size
        { 3, 44100.0, 0.3f, 100.0f / 35.0f, 0.5f, false },
        { 7, 48000.0, 3.0f, 1.0f, 0.0f, true },               // Nerio with its regeneration
        { 5, 96000.0, 8.0f, 100.0f / 35.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        FdnTank block, single;
        TankParameters p;
        std::fill (std::begin (p.bandDecay), std::end (p.bandDecay), c.decay);
        p.depthScale = c.depthScale;
        p.eraAmount = c.eraAmount;
        p.regenOn = c.regen;
        p.regenSend = 1.0f;
        p.sizeScale = 0.5f;

        for (auto* tank : { &block, &single })
        {
            tank->prepare (c.sampleRate);
            tank->loadSpace (c.space);
        }

        std::uint32_t state = 99;
        std::vector<float> inL (512), inR (512), outL (512), outR (512);

        for (int round = 0; round < 60; ++round)
        {
            p.sizeScale = round == 20 ? 2.0f : p.sizeScale;   // a jump far enough to crossfade
            p.freeze = round >= 40 && round < 50 ? 1.0f : 0.0f;

            for (auto* tank : { &block, &single })
                tank->setParameters (p);

            for (std::size_t i = 0; i < inL.size(); ++i)
            {
                state = state * 1664525u + 1013904223u;
                inL[i] = round < 30 ? static_cast<float> (state >> 8) / 8388608.0f - 1.0f : 0.0f;
                inR[i] = round < 30 ? static_cast<float> (state & 0xFFFFu) / 32768.0f - 1.0f : 0.0f;
            }

            block.processBlock (inL.data(), inR.data(), outL.data(), outR.data(), 512);

            for (std::size_t i = 0; i < inL.size(); ++i)
            {
                float l = 0.0f, r = 0.0f;
                single.process (inL[i], inR[i], l, r);
                ASSERT_EQ (outL[i], l) << spaceNames[c.space] << " at " << c.sampleRate << " Hz, round " << round << ", sample " << i;
                ASSERT_EQ (outR[i], r) << spaceNames[c.space] << " at " << c.sampleRate << " Hz, round " << round << ", sample " << i;
            }
        }
    }
}
