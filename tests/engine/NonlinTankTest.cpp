#include "engine/NonlinTank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;

    // A smooth pulse: band-limited, so the taps' Hermite reads pass it unchanged
    // and the measured energy is the taps' own.
    constexpr int pulseLength = 64;

    float pulse (int i)
    {
        if (i < 0 || i >= pulseLength)
            return 0.0f;
        const double s = std::sin (3.141592653589793 * i / pulseLength);
        return static_cast<float> (s * s);
    }

    double pulseEnergy()
    {
        double sum = 0.0;
        for (int i = 0; i < pulseLength; ++i)
            sum += static_cast<double> (pulse (i)) * pulse (i);
        return sum;
    }

    /** The tank's left answer to the pulse in both channels, the input
        allpasses set as the engine sets them at diffusion 75 %. */
    std::vector<float> pulseResponse (float window, float slope, int length)
    {
        NonlinTank tank;
        tank.prepare (rate);
        const float t = 0.45f + 0.3f * 0.75f;
        tank.setInputAllpassCoefficients (t, 0.85f * t);
        tank.setShape (window, slope);

        // Let delays and gains settle on the new shape before the impulse.
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 200000; ++i)
            tank.process (0.0f, 0.0f, l, r);

        std::vector<float> out (static_cast<std::size_t> (length));
        for (int i = 0; i < length; ++i)
        {
            tank.process (pulse (i), pulse (i), l, r);
            out[static_cast<std::size_t> (i)] = l;
        }
        return out;
    }

    double energy (const std::vector<float>& x, double fromSeconds, double toSeconds)
    {
        const auto from = static_cast<std::size_t> (std::max (0.0, fromSeconds * rate));
        const auto to = std::min (x.size(), static_cast<std::size_t> (toSeconds * rate));
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return sum;
    }

    double db (double energyRatio) { return 10.0 * std::log10 (energyRatio); }
}

TEST (NonlinTank, GateEnergyLiesInsideTheWindowAndMatchesTheTapGain)
{
    constexpr float window = 0.4f;
    const auto ir = pulseResponse (window, 0.0f, static_cast<int> (1.0 * rate));
    const double total = energy (ir, 0.0, 1.0);

    // Nothing before the first tap (the Hermite read reaches one sample ahead).
    EXPECT_EQ (energy (ir, 0.0, 0.018 * window - 2.0 / rate), 0.0);
    EXPECT_GT (energy (ir, 0.0, 0.018 * window + 0.01), 0.0);

    // The input allpasses smear each tap by a few tens of milliseconds; beyond
    // that the gate is shut.
    EXPECT_GT (energy (ir, 0.018 * window, 0.982 * window) / total, 0.97);
    EXPECT_LT (energy (ir, 0.982 * window + 0.1, 1.0) / total, 1.0e-3);

    // The taps' gains are normalised to 0.9 in energy; the allpasses keep energy.
    EXPECT_NEAR (db (total / pulseEnergy()), db (0.81), 0.5);
}

TEST (NonlinTank, BloomShapesTheGate)
{
    constexpr float window = 0.4f;
    struct Case { float slope; const char* name; };

    for (const auto& c : { Case { -1.0f, "bloom 0 rises" }, Case { 1.0f, "bloom 100 falls" }, Case { 0.0f, "bloom 50 is flat" } })
    {
        SCOPED_TRACE (c.name);
        const auto ir = pulseResponse (window, c.slope, static_cast<int> (1.0 * rate));
        const double total = energy (ir, 0.0, 1.0);

        // Energy per fifth of the window's middle, away from the fade.
        double bins[4];
        for (int b = 0; b < 4; ++b)
            bins[b] = energy (ir, (0.2 + 0.15 * b) * window, (0.35 + 0.15 * b) * window);

        if (c.slope < 0.0f)
        {
            for (int b = 1; b < 4; ++b)
                EXPECT_GT (bins[b], bins[b - 1]);
            EXPECT_LT (energy (ir, 0.0, 0.15 * window), 0.02 * total);
        }
        else if (c.slope > 0.0f)
        {
            for (int b = 1; b < 4; ++b)
                EXPECT_LT (bins[b], bins[b - 1]);
            EXPECT_LT (energy (ir, 0.85 * window, 1.0), 0.02 * total);
        }
        else
        {
            for (int b = 1; b < 4; ++b)
                EXPECT_NEAR (db (bins[b] / bins[0]), 0.0, 2.5);

            // The final fade, read off the taps (the allpasses would smear it):
            // full weight up to 85 % of the window, falling to near nothing at its end.
            NonlinTank tank;
            tank.prepare (rate);
            tank.setShape (window, 0.0f);
            const float full = std::abs (tank.getTargetGain (0, 0));
            for (int k = 0; k < NonlinTank::numTaps; ++k)
            {
                const float p = tank.getTargetDelay (0, k) / (window * static_cast<float> (rate));
                const float g = std::abs (tank.getTargetGain (0, k));
                if (p < 0.85f)
                    EXPECT_FLOAT_EQ (g, full);
                else
                    EXPECT_LT (g, full * (0.5f + 0.5f * std::cos ((p - 0.85f) / 0.15f * 3.1415927f)) + 1.0e-4f);
            }
            EXPECT_LT (std::abs (tank.getTargetGain (0, NonlinTank::numTaps - 1)), 0.1f * full);
        }

        EXPECT_NEAR (db (total / pulseEnergy()), db (0.81), 0.5);
    }
}

TEST (NonlinTank, ShortestTapIsTwoSamplesAndTheLongestShapeFitsTheLine)
{
    NonlinTank tank;
    tank.prepare (rate);

    tank.setShape (0.0f, 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < NonlinTank::numTaps; ++k)
            EXPECT_EQ (tank.getTargetDelay (c, k), 2.0f);

    tank.snapTaps();   // a jump fades, and the next one would wait for its end
    tank.setShape (2.4f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < NonlinTank::numTaps; ++k)
            EXPECT_LT (tank.getTargetDelay (c, k), 2.4f * static_cast<float> (rate));

    // A mono input gives different left and right patterns.
    bool differs = false;
    for (int k = 0; k < NonlinTank::numTaps; ++k)
        differs = differs || tank.getTargetDelay (0, k) != tank.getTargetDelay (1, k);
    EXPECT_TRUE (differs);
}

TEST (NonlinTank, AShapeJumpFadesToTheNewTapsWithin150MillisecondsAndAKnobStepGlides)
{
    // Program changes (Gate Slam to Reverse Riser, Gated Snare 80s to Reverse
    // Tom Sweep), one of them reaching the tank over two blocks: the second
    // jump waits for the first fade. The shape is set every 256 samples, as
    // the engine sets it; then every tap sits at its target, with no pitch
    // left to bend.
    struct Case { float fromWindow, fromSlope, viaWindow, toWindow, toSlope; };
    for (const auto c : { Case { 0.18f, 0.3f, 1.1f, 1.1f, -1.0f }, Case { 0.35f, 0.0f, 0.6f, 0.6f, -1.0f },
                          Case { 0.18f, 0.3f, 0.6f, 1.1f, -1.0f } })
    {
        NonlinTank tank;
        tank.prepare (rate);
        tank.setShape (c.fromWindow, c.fromSlope);
        tank.snapTaps();

        float l, r;
        for (int n = 0; n < static_cast<int> (0.15 * rate); ++n)
        {
            if (n % 256 == 0)
                tank.setShape (n == 0 ? c.viaWindow : c.toWindow, c.toSlope);
            tank.process (0.1f, -0.1f, l, r);
        }

        EXPECT_FALSE (tank.fading()) << c.toWindow;
        NonlinTank fresh;
        fresh.prepare (rate);
        fresh.setShape (c.toWindow, c.toSlope);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < NonlinTank::numTaps; ++k)
            {
                ASSERT_EQ (tank.getTargetDelay (ch, k), fresh.getTargetDelay (ch, k)) << c.toWindow;
                ASSERT_EQ (tank.getCurrentDelay (ch, k), tank.getTargetDelay (ch, k)) << c.toWindow << " tap " << k;
            }
    }

    // A knob's step (the window half a percent longer) glides at 0.05 samples per sample.
    NonlinTank tank;
    tank.prepare (rate);
    tank.setShape (0.4f, 0.0f);
    tank.snapTaps();
    const float before = tank.getCurrentDelay (0, 31);
    tank.setShape (0.402f, 0.0f);
    EXPECT_FALSE (tank.fading());
    float l, r;
    for (int n = 0; n < 100; ++n)
        tank.process (0.0f, 0.0f, l, r);
    EXPECT_NEAR (tank.getCurrentDelay (0, 31), before + 5.0f, 0.1f);   // each step rounded at 2^-9
}
