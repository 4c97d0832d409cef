/*
 * Checks PlateTank through prepare, setParameters, per-sample stereo process and clear. One test
 * asks that the modulation depth grows in proportion to the rate and stays within each line's
 * headroom. Another asks that freeze holds the tail's level and that clear leaves exact silence. A
 * third measures each band's reverb time after an impulse. Parameters are reapplied every few
 * hundred samples while processing, as a host would between blocks.
 */
#include "engine/PlateTank.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    // Gives every band the same decay; all other fields keep their defaults.
    PlateParameters plateSetting (float decay)
    {
        PlateParameters p;
        for (auto& d : p.bandDecay)
            d = decay;
        return p;
    }
}

// The modulated allpasses are read up to the modulation depth beyond their
// length; at no rate and no depth may that read wrap onto newer samples.
TEST (PlateTank, DeepestModulationNeverWrapsAtAnyRate)
{
    // Depth follows rate / 48000, so the expected value at 100 % is 12 × 100/35 ≈ 34.3 samples at
    // 48 kHz and about 274 at 384 kHz.
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        PlateTank plate;
        plate.prepare (rate);

        PlateParameters p = plateSetting (2.0f);
        p.depthScale = 100.0f / 35.0f;   // modDepth 100 %
        plate.setParameters (p);

        const float deepest = plate.getModulationDepth();
        // The tolerance is relative: 0.1 % of the measured depth.
        EXPECT_NEAR (deepest, static_cast<float> (rate / 48000.0) * 12.0f * p.depthScale, 1.0e-3f * deepest);

        // The depth is rounded up so that a fractional reach still fits inside the whole samples
        // of headroom reported for both indices 0 and 1.
        for (int h = 0; h < 2; ++h)
            EXPECT_LE (std::ceil (deepest), static_cast<float> (plate.getModulationHeadroom (h)));

        // A depth beyond the parameter's range is held to what the lines allow.
        p.depthScale = 50.0f;
        // Unheld, a scale of 50 would ask for 8 × 12 × 50 = 4800 samples at 384 kHz.
        plate.setParameters (p);
        for (int h = 0; h < 2; ++h)
            EXPECT_LE (plate.getModulationDepth(), static_cast<float> (plate.getModulationHeadroom (h)));
    }
}

TEST (PlateTank, FreezeSustainsAndAClearedPlateIsSilent)
{
    using nerio::test::rate;
    PlateTank plate;
    plate.prepare (rate);
    PlateParameters p = plateSetting (1.0f);
    plate.setParameters (p);

    float l = 0.0f, r = 0.0f;
    // Runs seconds × rate samples of a constant input on both channels and returns the summed
    // squared output of both; it calls setParameters every 256 samples, so a change to p takes
    // effect inside the run.
    auto energyOver = [&] (double seconds, float input)
    {
        double sum = 0.0;
        for (int i = 0; i < static_cast<int> (seconds * rate); ++i)
        {
            if (i % 256 == 0)
                plate.setParameters (p);
            plate.process (input, input, l, r);
            sum += static_cast<double> (l) * l + static_cast<double> (r) * r;
        }
        return sum;
    };

    // Silence first, so the impulse meets a plate that has already taken its parameters.
    energyOver (0.5, 0.0f);
    plate.process (1.0f, 1.0f, l, r);
    energyOver (0.5, 0.0f);

    // Frozen: lossless loops and no modulation; two seconds later the level holds.
    p.freeze = 1.0f;
    // This 0.2 s is discarded so the early window starts after freeze has taken hold.
    energyOver (0.2, 0.0f);
    const double early = energyOver (0.5, 0.0f);
    energyOver (2.0, 0.0f);
    const double late = energyOver (0.5, 0.0f);
    EXPECT_GT (early, 0.0);
    // Holds within ±1 dB: a late/early ratio of 1.26 is already +1 dB.
    EXPECT_NEAR (10.0 * std::log10 (late / early), 0.0, 1.0);

    p.freeze = 0.0f;
    // Freeze is dropped before clear, and the silence that follows must sum to exactly zero, not
    // just something small.
    plate.clear();
    EXPECT_EQ (energyOver (0.5, 0.0f), 0.0);
}

// The band loss filters in the plate's loops give each band its own decay.
TEST (PlateTank, ReverbTimeFollowsDecayTimesBandRatio)
{
    struct Case { double rate; float decay; std::array<float, 6> ratios; };
    const Case cases[] {
        { 48000.0, 3.0f, { 1, 1, 1, 1, 1, 1 } },
        { 48000.0, 3.0f, { 1.5f, 1.25f, 1, 0.8f, 0.65f, 0.5f } },
        { 44100.0, 2.0f, { 1, 1.5f, 1, 1.5f, 1, 1 } },
        { 96000.0, 2.5f, { 1, 1, 1, 1, 1, 1 } },
    };
    // Bands 0 and 5 are set but not measured.
    constexpr double bandsHz[] { 250.0, 700.0, 2000.0, 5300.0 };   // inside bands 1 to 4

    for (const auto& c : cases)
    {
        PlateTank plate;
        plate.prepare (c.rate);
        PlateParameters p;
        float longest = 0.0f;
        for (int b = 0; b < 6; ++b)
        {
            // In the second case the bands get 4.5, 3.75, 3, 2.4, 1.95 and 1.5 s.
            p.bandDecay[b] = c.decay * c.ratios[static_cast<std::size_t> (b)];
            longest = std::max (longest, p.bandDecay[b]);
        }

        // Let the losses settle on their fit before the impulse.
        float l = 0.0f, r = 0.0f;
        // Forty calls with no audio in between let the loss fit settle before any sample is
        // processed.
        for (int block = 0; block < 40; ++block)
            plate.setParameters (p);

        // In the second case: (0.75 × 4.5 + 0.5) s × 48000 = 186000 samples.
        const auto length = static_cast<std::size_t> ((0.75 * longest + 0.5) * c.rate);
        std::vector<float> left (length), right (length);
        for (std::size_t n = 0; n < length; ++n)
        {
            if (n % 512 == 0)
                plate.setParameters (p);
            plate.process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, l, r);
            left[n] = l;
            right[n] = r;
        }

        for (int band = 0; band < 4; ++band)
        {
            // The index is shifted by one because bandsHz[0] lies in band 1.
            const double expected = c.decay * c.ratios[static_cast<std::size_t> (band + 1)];
            // Each band may miss its target by up to 15 %.
            EXPECT_NEAR (nerio::test::bandReverbTime (left, right, c.rate, bandsHz[band]), expected, 0.15 * expected)
                << c.rate << " Hz, decay " << c.decay << " s, " << bandsHz[band] << " Hz";
        }
    }
}
