/*
 * Checks a biquad section against independent math: each design's magnitude against its analog
 * prototype evaluated at the bilinear-warped frequency, processed sines against the section's own
 * coefficients, corner caps near Nyquist, and that redesigning keeps the filter states. responseDb
 * evaluates the digital transfer function straight from the coefficients, analyticDb evaluates the
 * prototype, and design maps a Kind onto the matching Biquad setter, so each test compares two
 * routes to the same number.
 */
#include "engine/Biquad.h"
#include "support/SineGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::pi;

    // Magnitude at omega in radians per sample, with z^-1 = e^(-i·omega); the leading 1 in the
    // denominator assumes the coefficients are already divided by a0.
    double responseDb (const SectionCoefficients& c, double omega)
    {
        const std::complex<double> z1 = std::polar (1.0, -omega);
        const auto z2 = z1 * z1;
        const auto h = (static_cast<double> (c.b0) + static_cast<double> (c.b1) * z1 + static_cast<double> (c.b2) * z2)
                     / (1.0 + static_cast<double> (c.a1) * z1 + static_cast<double> (c.a2) * z2);
        return 20.0 * std::log10 (std::abs (h));
    }

    enum class Kind { highPass, lowPass, lowShelf, highShelf };

    /** The analog prototype of each cookbook design at the bilinear-warped
        frequency: what the digital filter must match exactly. */
    double analyticDb (Kind kind, double sampleRate, double f0, double gainDb, double f)
    {
        // Bilinear warping: omega is 1 exactly at f = f0, so the prototype's corner lands on the
        // digital corner; at f0/2 and 48 kHz with f0 = 80 Hz it is just under 0.5.
        const double omega = std::tan (pi * f / sampleRate) / std::tan (pi * f0 / sampleRate);
        const std::complex<double> s (0.0, omega);
        const double q = 1.0 / std::sqrt (2.0);
        // a is the square root of the linear shelf gain; at s = 0 the low shelf gives a·a/1, the
        // full gain, so +12 dB gives a of about 1.995.
        const double a = std::pow (10.0, gainDb / 40.0);
        std::complex<double> h;

        switch (kind)
        {
            case Kind::highPass:  h = s * s / (s * s + s / q + 1.0); break;
            case Kind::lowPass:   h = 1.0 / (s * s + s / q + 1.0); break;
            case Kind::lowShelf:  h = a * (s * s + std::sqrt (a) / q * s + a) / (a * s * s + std::sqrt (a) / q * s + 1.0); break;
            case Kind::highShelf: h = a * (a * s * s + std::sqrt (a) / q * s + 1.0) / (s * s + std::sqrt (a) / q * s + a); break;
        }

        return 20.0 * std::log10 (std::abs (h));
    }

    Biquad design (Kind kind, double sampleRate, double f0, float gainDb)
    {
        Biquad b;
        switch (kind)
        {
            // 0.70710677f is 1/sqrt(2) as a float, the q analyticDb uses.
            case Kind::highPass:  b.setHighPass (sampleRate, f0, 0.70710677f); break;
            case Kind::lowPass:   b.setLowPass (sampleRate, f0, 0.70710677f); break;
            case Kind::lowShelf:  b.setShelf (sampleRate, f0, gainDb, true); break;
            case Kind::highShelf: b.setShelf (sampleRate, f0, gainDb, false); break;
        }
        return b;
    }

}

TEST (Biquad, DesignsMatchTheirAnalyticMagnitude)
{
    const struct { Kind kind; double sampleRate, f0; float gainDb; } cases[] = {
        { Kind::highPass, 48000.0, 80.0, 0.0f },
        { Kind::highPass, 44100.0, 1000.0, 0.0f },
        { Kind::lowPass, 48000.0, 12000.0, 0.0f },
        { Kind::lowPass, 96000.0, 1000.0, 0.0f },
        { Kind::lowShelf, 48000.0, 150.0, 12.0f },
        { Kind::lowShelf, 44100.0, 150.0, -7.5f },
        { Kind::highShelf, 48000.0, 6000.0, -12.0f },
        { Kind::highShelf, 96000.0, 6000.0, 4.0f },
    };

    for (const auto& c : cases)
    {
        const auto b = design (c.kind, c.sampleRate, c.f0, c.gainDb);

        // Five probes from three octaves below the corner to two above, the top capped at 0.45 of
        // the rate: the 12 kHz low-pass at 48 kHz probes 21600 Hz, not 48000.
        for (const double f : { c.f0 / 8.0, c.f0 / 2.0, c.f0, c.f0 * 1.5, std::min (c.f0 * 4.0, 0.45 * c.sampleRate) })
        {
            const double expected = analyticDb (c.kind, c.sampleRate, c.f0, c.gainDb, f);
            const double omega = 2.0 * pi * f / c.sampleRate;
            // The allowance grows with the expected level, covering float coefficients against the
            // double-precision prototype deep in a stopband.
            EXPECT_NEAR (responseDb (b.getCoefficients(), omega), expected, 0.02 + 1.0e-4 * std::abs (expected))
                << "kind " << static_cast<int> (c.kind) << " f0 " << c.f0 << " at " << f;
        }

        // The cookbook landmarks: -3 dB at the pass corners, half the gain at a shelf corner.
        const double atCorner = responseDb (b.getCoefficients(), 2.0 * pi * c.f0 / c.sampleRate);
        if (c.kind == Kind::highPass || c.kind == Kind::lowPass)
            EXPECT_NEAR (atCorner, -3.0103, 0.01);
        else
            EXPECT_NEAR (atCorner, c.gainDb / 2.0, 0.01);
    }
}

TEST (Biquad, ProcessRealisesTheDesignedResponse)
{
    auto b = design (Kind::lowShelf, 48000.0, 150.0, 9.0f);

    // sineGainDb measures what process does to a sine; it must agree with the coefficients' own
    // response to 0.01 dB below, at and above the corner.
    for (const double f : { 50.0, 150.0, 1000.0 })
        EXPECT_NEAR (nerio::test::sineGainDb ([&] (float x) { return b.process (x); }, 48000.0, f), responseDb (b.getCoefficients(), 2.0 * pi * f / 48000.0), 0.01) << f;
}

TEST (Biquad, CornersAreCappedBelowNyquist)
{
    Biquad capped, reference;
    // 30 kHz lies above Nyquist at 48 kHz; the pass designs are expected to give bit-identical
    // coefficients to a corner of 0.49 of the rate, 23520 Hz.
    capped.setHighPass (48000.0, 30000.0, 0.70710677f);
    reference.setHighPass (48000.0, 0.49 * 48000.0, 0.70710677f);
    EXPECT_EQ (std::memcmp (&capped.getCoefficients(), &reference.getCoefficients(), sizeof (SectionCoefficients)), 0);

    capped.setLowPass (44100.0, 40000.0, 0.70710677f);
    reference.setLowPass (44100.0, 0.49 * 44100.0, 0.70710677f);
    EXPECT_EQ (std::memcmp (&capped.getCoefficients(), &reference.getCoefficients(), sizeof (SectionCoefficients)), 0);

    // Shelves use a lower cap, 0.45 of the rate: 23 kHz becomes 21600 Hz.
    capped.setShelf (48000.0, 23000.0, 6.0f, false);
    reference.setShelf (48000.0, 0.45 * 48000.0, 6.0f, false);
    EXPECT_EQ (std::memcmp (&capped.getCoefficients(), &reference.getCoefficients(), sizeof (SectionCoefficients)), 0);
}

TEST (Biquad, DesignsKeepTheStatesAndANegligibleShelfIsTransparent)
{
    Biquad b;
    b.setLowPass (48000.0, 500.0, 0.70710677f);
    for (int i = 0; i < 10; ++i)
        b.process (1.0f);

    const float s1 = b.getState1(), s2 = b.getState2();
    ASSERT_NE (s1, 0.0f);

    // A 0.00005 dB shelf must come out as the default SectionCoefficients byte for byte, and
    // neither this redesign nor the next one may touch the states.
    b.setShelf (48000.0, 150.0, 0.00005f, true);
    EXPECT_EQ (b.getState1(), s1);
    EXPECT_EQ (b.getState2(), s2);
    const SectionCoefficients identity;
    EXPECT_EQ (std::memcmp (&b.getCoefficients(), &identity, sizeof identity), 0);

    b.setHighPass (48000.0, 100.0, 0.70710677f);
    EXPECT_EQ (b.getState1(), s1);

    // After clear and setIdentity the section must pass input through unchanged.
    b.clear();
    b.setIdentity();
    EXPECT_EQ (b.process (0.375f), 0.375f);
}
