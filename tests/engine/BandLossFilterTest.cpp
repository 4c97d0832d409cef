#include "engine/BandLossFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::pi;
    using Bands = std::array<float, BandLossFilter::numBands>;

    /** Level change per pass of a loop of `loopSeconds` that falls 60 dB in each band's decay. */
    Bands targetsFor (float loopSeconds, float decaySeconds, const Bands& ratios)
    {
        Bands t {};
        for (int b = 0; b < BandLossFilter::numBands; ++b)
            t[b] = -60.0f * loopSeconds / std::max (decaySeconds * ratios[b], 0.05f);
        return t;
    }

    /** The filter's level at a frequency, evaluated independently of the
        filter's own response code: complex arithmetic on its coefficients. */
    double levelDb (const BandLossFilter& f, const Bands& gains, double sampleRate, double hz)
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / sampleRate);
        std::complex<double> h = std::pow (10.0f, gains[5] / 20.0f);

        for (int k = 0; k < BandLossFilter::numSections; ++k)
        {
            const auto c = f.sectionCoefficients (k, gains[k]);
            h *= (double (c.b0) + double (c.b1) * z1 + double (c.b2) * z1 * z1)
               / (1.0 + double (c.a1) * z1 + double (c.a2) * z1 * z1);
        }

        return 20.0 * std::log10 (std::abs (h));
    }

    /** The highest level on a dense logarithmic grid from 1 Hz to the Nyquist
        frequency (steps of 1 %), and at 0 Hz. */
    double densePeakDb (const BandLossFilter& f, const Bands& gains, double sampleRate)
    {
        double peak = levelDb (f, gains, sampleRate, 0.0);
        const double nyquist = 0.5 * sampleRate;

        for (double hz = 1.0; hz < nyquist; hz *= 1.01)
            peak = std::max (peak, levelDb (f, gains, sampleRate, hz));

        return std::max (peak, levelDb (f, gains, sampleRate, nyquist));
    }
}

TEST (BandLossFilter, EqualTargetsGiveFlatSectionsAndTheTargetAsBroadbandGain)
{
    BandLossFilter f;
    f.prepare (48000.0);
    const Bands targets { -3.25f, -3.25f, -3.25f, -3.25f, -3.25f, -3.25f };
    Bands gains {};
    f.fitGains (targets.data(), gains.data());

    for (int k = 0; k < BandLossFilter::numSections; ++k)
        EXPECT_EQ (gains[k], 0.0f);

    EXPECT_EQ (gains[5], -3.25f);
}

TEST (BandLossFilter, FitMeetsEachBandsTargetAtItsProbe)
{
    // Loops from the shortest eight-line tank line to Hall's longest at size
    // 100 %. Six shelves cannot make a narrow step between neighbouring bands
    // much beyond 10 dB per pass exactly, so the decays keep the steps below that.
    struct Case { float loop; float decay; Bands ratios; };
    std::vector<Case> cases;

    for (float loop : { 0.0142f, 0.15f, 0.283f })
    {
        for (float decay : { 2.0f, 5.0f, 30.0f })
        {
            cases.push_back ({ loop, decay, { 1, 1, 1, 1, 1, 1 } });
            cases.push_back ({ loop, decay, { 1, 1, 1, 1, 0.5f, 0.25f } });
            cases.push_back ({ loop, decay, { 2, 1.5f, 1, 1, 0.7f, 0.5f } });

            for (int band = 0; band < BandLossFilter::numBands; ++band)
                for (float ratio : { 0.5f, 2.0f })
                {
                    Bands r { 1, 1, 1, 1, 1, 1 };
                    r[band] = ratio;
                    cases.push_back ({ loop, decay, r });
                }
        }
    }

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        BandLossFilter f;
        f.prepare (rate);

        for (const auto& c : cases)
        {
            const auto targets = targetsFor (c.loop, c.decay, c.ratios);
            Bands gains {};
            f.fitGains (targets.data(), gains.data());

            for (int b = 0; b < BandLossFilter::numBands; ++b)
            {
                const double probe = std::min<double> (BandLossFilter::probeHz[b], 0.47 * rate);
                const double wanted = std::max (targets[b], BandLossFilter::deepestLossDb);
                // Within 10 % of the loss per pass, that is 10 % of the band's decay time.
                EXPECT_NEAR (levelDb (f, gains, rate, probe), wanted, std::max (0.1 * std::abs (wanted), 0.05))
                    << "rate " << rate << " loop " << c.loop << " decay " << c.decay << " band " << b << " ratios " << c.ratios[0] << "," << c.ratios[1] << "," << c.ratios[2] << "," << c.ratios[3] << "," << c.ratios[4] << "," << c.ratios[5];
            }
        }
    }
}

TEST (BandLossFilter, FittedFilterNeverGainsAnywhere)
{
    // The fit sees only six probes: between them, shelves fitted to steep band
    // steps can add up to a broad region above 0 dB (dark settings of a long
    // loop at a short decay are the classic case).
    const float ratioChoices[] { 0.25f, 1.0f, 4.0f };

    for (double rate : { 8000.0, 48000.0, 384000.0 })
    {
        BandLossFilter f;
        f.prepare (rate);

        for (float loop : { 0.0070f, 0.140f, 0.414f, 0.830f })
            for (float decay : { 0.1f, 1.0f, 60.0f })
                for (int combo = 0; combo < 729; combo += 23)
                {
                    Bands ratios {};
                    for (int b = 0, c = combo; b < BandLossFilter::numBands; ++b, c /= 3)
                        ratios[b] = ratioChoices[c % 3];

                    const auto targets = targetsFor (loop, decay, ratios);
                    Bands gains {};
                    f.fitGains (targets.data(), gains.data());

                    for (int k = 0; k < BandLossFilter::numSections; ++k)
                        ASSERT_LE (std::abs (gains[k]), 30.0f);

                    ASSERT_LE (densePeakDb (f, gains, rate), 0.0) << "rate " << rate << " loop " << loop << " decay " << decay << " combo " << combo;
                    ASSERT_LE (f.peakResponseDb (gains.data()), BandLossFilter::peakCeilingDb + 1.0e-4f);
                }
    }

    // The settings that first showed the fault: Hall at size 100 %, decay 1 s,
    // ratios 1, 1, 1, 1, 0.5, 0.25, on its longest line; and Cathedral's.
    BandLossFilter f;
    f.prepare (48000.0);

    for (float loop : { 0.2829f, 0.4143f })
    {
        const auto targets = targetsFor (loop, 1.0f, { 1, 1, 1, 1, 0.5f, 0.25f });
        Bands gains {};
        f.fitGains (targets.data(), gains.data());
        EXPECT_LE (densePeakDb (f, gains, 48000.0), 0.0);

        // ...and the bands that ask for a 1 s decay still get it.
        for (int b = 0; b < 4; ++b)
            EXPECT_NEAR (levelDb (f, gains, 48000.0, BandLossFilter::probeHz[b]), targets[b], 0.03 * std::abs (targets[b]));
    }
}

TEST (BandLossFilter, CeilingLeavesTheLongestDecaysAlone)
{
    BandLossFilter f;
    f.prepare (48000.0);

    // 240 s on a 7 ms loop (the shortest) and on a 0.28 s loop: 0.0017 and 0.07 dB per pass.
    for (float loop : { 0.0070f, 0.28f })
    {
        const auto targets = targetsFor (loop, 240.0f, { 1, 1, 1, 1, 1, 1 });
        Bands gains {};
        f.fitGains (targets.data(), gains.data());
        EXPECT_FLOAT_EQ (gains[5], targets[5]);

        for (int b = 0; b < BandLossFilter::numBands; ++b)
            EXPECT_NEAR (levelDb (f, gains, 48000.0, BandLossFilter::probeHz[b]), targets[b], 1.0e-4);
    }

    // A 240 s low band under shorter highs keeps its loss too.
    const auto targets = targetsFor (0.28f, 60.0f, { 4, 4, 2, 1, 1, 1 });
    Bands gains {};
    f.fitGains (targets.data(), gains.data());
    EXPECT_NEAR (levelDb (f, gains, 48000.0, BandLossFilter::probeHz[0]), targets[0], 0.03 * std::abs (targets[0]));
}

TEST (BandLossFilter, ProcessAppliesTheFittedResponse)
{
    using nerio::test::rate;
    BandLossFilter f;
    f.prepare (rate);
    const auto targets = targetsFor (0.2f, 2.0f, { 2, 1.5f, 1, 1, 0.5f, 0.25f });
    Bands gains {};
    f.fitGains (targets.data(), gains.data());
    f.setGains (gains.data());

    for (double hz : { 63.29114, 692.82031, 5291.5024, 18960.0 })
    {
        f.clear();
        double peak = 0.0;
        const int n = 96000;

        for (int i = 0; i < n; ++i)
        {
            const float y = f.process (static_cast<float> (std::sin (2.0 * pi * hz * i / rate)));
            if (i > n / 2)
                peak = std::max (peak, std::abs (double (y)));
        }

        EXPECT_NEAR (20.0 * std::log10 (peak), levelDb (f, gains, rate, hz), 0.02) << hz;
    }
}
