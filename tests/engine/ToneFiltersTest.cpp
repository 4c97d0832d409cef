/*
 * Checks ToneFilters against theory by measuring steady-state sine gain through the cut or shelf
 * stage. The cuts are compared with analog second-order prototypes and the shelves with their set
 * gains. measuredDb receives the filters by value, so each measurement starts from the state
 * passed in, and it requires the left and right channels to match sample for sample. Further
 * checks cover the switched-out cuts and the cap of the high cut below Nyquist.
 */
#include "engine/ToneFilters.h"
#include "support/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::pi;

    /** Steady-state gain of the left channel through `stage`; the right must match. */
    template <typename Stage>
    double measuredDb (ToneFilters filters, double sampleRate, double f, Stage stage)
    {
        return nerio::test::sineGainDb ([&] (float x) {
            float l = x, r = x;
            stage (filters, l, r);
            EXPECT_EQ (l, r);
            return l;
        }, sampleRate, f);
    }

    /** The analog prototype at the bilinear-warped frequency. */
    double secondOrderDb (bool highPass, double sampleRate, double f0, double f)
    {
        // w is the ratio of the prewarped frequencies. d is the squared magnitude of s² + √2·s + 1
        // at s = jw; the high pass multiplies the numerator by w⁴. At f = f0, w = 1 and d = 2,
        // giving -3.01 dB.
        const double w = std::tan (pi * f / sampleRate) / std::tan (pi * f0 / sampleRate);
        const double d = (1.0 - w * w) * (1.0 - w * w) + 2.0 * w * w;
        return 10.0 * std::log10 ((highPass ? w * w * w * w : 1.0) / d);
    }

    const auto cuts = [] (ToneFilters& t, float& l, float& r) { t.processCuts (l, r); };
    const auto shelves = [] (ToneFilters& t, float& l, float& r) { t.processShelves (l, r); };
}

TEST (ToneFilters, CutsFollowTheirDesignedResponse)
{
    const struct { double sampleRate; float lowCut, highCut; double probe; } cases[] = {
        { 48000.0, 200.0f, 20000.0f, 200.0 },
        { 48000.0, 200.0f, 20000.0f, 60.0 },
        { 48000.0, 20.0f, 4000.0f, 4000.0 },
        { 48000.0, 20.0f, 4000.0f, 9000.0 },
        { 44100.0, 500.0f, 2000.0f, 1000.0 },
    };

    for (const auto& c : cases)
    {
        ToneFilters filters;
        filters.reset();
        filters.setParameters (c.sampleRate, c.lowCut, c.highCut, 0.0f, 0.0f);

        double expected = 0.0;
        // A low cut at 21 Hz or below, or a high cut at 19900 Hz or above, counts as switched out
        // and adds 0 dB.
        if (c.lowCut > 21.0f)
            expected += secondOrderDb (true, c.sampleRate, c.lowCut, c.probe);
        if (c.highCut < 19900.0f)
            expected += secondOrderDb (false, c.sampleRate, c.highCut, c.probe);

        EXPECT_NEAR (measuredDb (filters, c.sampleRate, c.probe, cuts), expected, 0.02)
            << c.lowCut << "/" << c.highCut << " Hz at " << c.probe;
    }
}

TEST (ToneFilters, ShelvesReachTheirGainAndHalfOfItAtTheCorner)
{
    // The full shelf gain is expected far from the corners, and half of it at 150 Hz for the low
    // shelf and 6000 Hz for the high shelf.
    const struct { float loTone, hiTone; double probe, expectedDb, tolerance; } cases[] = {
        { 12.0f, 0.0f, 20.0, 12.0, 0.1 },
        { 12.0f, 0.0f, 150.0, 6.0, 0.02 },
        { -9.0f, 0.0f, 150.0, -4.5, 0.02 },
        { 0.0f, -12.0f, 6000.0, -6.0, 0.02 },
        { 0.0f, 6.0f, 20000.0, 6.0, 0.1 },
        { 0.0f, 6.0f, 40.0, 0.0, 0.02 },
    };

    for (const auto& c : cases)
    {
        ToneFilters filters;
        filters.reset();
        filters.setParameters (48000.0, 20.0f, 20000.0f, c.loTone, c.hiTone);
        EXPECT_NEAR (measuredDb (filters, 48000.0, c.probe, shelves), c.expectedDb, c.tolerance)
            << c.loTone << "/" << c.hiTone << " dB at " << c.probe;
    }
}

TEST (ToneFilters, CutsAtTheirEndStopsAreTransparentWithZeroedStates)
{
    ToneFilters filters;
    filters.reset();
    filters.setParameters (48000.0, 300.0f, 3000.0f, 0.0f, 0.0f);

    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        l = r = 0.5f;
        filters.processCuts (l, r);
    }
    // A nonzero state here gives meaning to the zero-state check after switching out.
    ASSERT_NE (filters.get (ToneFilters::lowCutL).getState1(), 0.0f);

    // Switched out, the cuts fade to the plain signal over the glide and then
    // leave the filters with zeroed states.
    filters.setParameters (48000.0, 21.0f, 19900.0f, 0.00005f, -0.00005f);
    // Runs for the glide time plus one redesignInterval of samples before the states are
    // inspected.
    for (int i = 0; i < static_cast<int> (ToneFilters::glideSeconds * 48000.0) + ToneFilters::redesignInterval; ++i)
    {
        l = r = 0.5f;
        filters.processCuts (l, r);
        filters.processShelves (l, r);
    }

    for (const auto role : { ToneFilters::lowCutL, ToneFilters::lowCutR, ToneFilters::highCutL, ToneFilters::highCutR })
    {
        EXPECT_EQ (filters.get (role).getState1(), 0.0f);
        EXPECT_EQ (filters.get (role).getState2(), 0.0f);
    }

    // After switching out, both stages must pass every value exactly, 1e-30 included.
    for (const float x : { 0.3f, -1.0f, 1.0e-30f, 0.7f })
    {
        l = x;
        r = -x;
        filters.processCuts (l, r);
        filters.processShelves (l, r);
        EXPECT_EQ (l, x);
        EXPECT_EQ (r, -x);
    }
}

TEST (ToneFilters, HighCutIsCappedBelowNyquist)
{
    ToneFilters capped, reference;
    capped.setParameters (32000.0, 20.0f, 19000.0f, 0.0f, 0.0f);
    // 0.49 × 32000 = 15680 Hz; a request for 19000 Hz must produce byte-identical coefficients.
    reference.setParameters (32000.0, 20.0f, static_cast<float> (0.49 * 32000.0), 0.0f, 0.0f);

    const auto& a = capped.get (ToneFilters::highCutL).getCoefficients();
    const auto& b = reference.get (ToneFilters::highCutL).getCoefficients();
    EXPECT_EQ (std::memcmp (&a, &b, sizeof a), 0);
}
