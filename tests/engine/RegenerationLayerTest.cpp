#include "engine/FdnTank.h"
#include "engine/RegenerationLayer.h"
#include "support/FdnTankRunner.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;
    using nerio::test::pi;

    TankParameters regeneration (std::int32_t interval, float send, float decay, float tone)
    {
        TankParameters p;
        p.regenOn = true;
        p.regenInterval = interval;
        p.regenSend = send;
        p.regenDecay = decay;
        p.regenTone = tone;
        return p;
    }

    /** Magnitude of the Hann-windowed signal at one frequency (the oscillator
        runs as a rotating phasor, renormalised now and then). */
    double magnitudeAt (const std::vector<float>& x, double frequency)
    {
        const double n = static_cast<double> (x.size());
        const double stepRe = std::cos (2.0 * pi * frequency / rate), stepIm = -std::sin (2.0 * pi * frequency / rate);
        const double windowStepRe = std::cos (2.0 * pi / n), windowStepIm = std::sin (2.0 * pi / n);
        double re = 0.0, im = 0.0, oscRe = 1.0, oscIm = 0.0, winRe = 1.0, winIm = 0.0;

        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double w = (0.5 - 0.5 * winRe) * x[i];
            re += w * oscRe;
            im += w * oscIm;

            const double nextRe = oscRe * stepRe - oscIm * stepIm;
            oscIm = oscRe * stepIm + oscIm * stepRe;
            oscRe = nextRe;
            const double nextWinRe = winRe * windowStepRe - winIm * windowStepIm;
            winIm = winRe * windowStepIm + winIm * windowStepRe;
            winRe = nextWinRe;

            if ((i & 4095) == 4095)
            {
                const double g = 1.0 / std::sqrt (oscRe * oscRe + oscIm * oscIm);
                oscRe *= g;
                oscIm *= g;
            }
        }
        return std::sqrt (re * re + im * im);
    }

    /** The strongest frequency within ±0.6 % of `around`. */
    double peakNear (const std::vector<float>& x, double around)
    {
        double best = around, bestMagnitude = -1.0;
        for (double f = around * 0.994; f <= around * 1.006; f += 0.1)
        {
            const double m = magnitudeAt (x, f);
            if (m > bestMagnitude)
            {
                bestMagnitude = m;
                best = f;
            }
        }
        return best;
    }
}

// The regenerated component of a sine lies at the interval's ratio; no unshifted
// sine leaks through. Four grains per sweep turn a sine into lines spaced
// 50·|ratio - 1| Hz around the input; a 500 Hz input puts one of them at the
// shifted pitch, so the strongest component shows the interval to a few cents.
TEST (RegenerationLayer, EachIntervalShiftsASineByItsRatio)
{
    struct Case { std::int32_t interval; std::vector<double> ratios; const char* name; };
    const Case cases[] {
        { 0, { 2.0 }, "Octave Up" },
        { 1, { 1.5 }, "Fifth Up" },
        { 2, { 2.0, 3.0 }, "Octave+Fifth" },
        { 3, { 0.5 }, "Octave Down" },
        { 4, { std::exp2 (0.0125), std::exp2 (-0.0125) }, "Detune" },
    };
    constexpr double input = 500.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RegenerationLayer layer;
        layer.prepare (rate);
        layer.setParameters (regeneration (c.interval, 1.0f, 0.0f, 0.0f));

        std::vector<float> out;
        for (int i = 0; i < static_cast<int> (2.5 * rate); ++i)
        {
            const float y = layer.process (static_cast<float> (0.5 * std::sin (2.0 * pi * input * i / rate)));
            if (i >= static_cast<int> (0.5 * rate))
                out.push_back (y);
        }

        double weakest = 1.0e30;
        for (double ratio : c.ratios)
        {
            const double measured = peakNear (out, input * ratio) / input;
            EXPECT_NEAR (measured / ratio, 1.0, 0.0025) << "ratio " << ratio;   // 4 cents
            weakest = std::min (weakest, magnitudeAt (out, input * measured));
        }

        EXPECT_LT (magnitudeAt (out, input), 0.1 * weakest);
    }
}

TEST (RegenerationLayer, IdleWhenOffWithoutSendAndFeedbackOrFrozen)
{
    RegenerationLayer layer;
    layer.prepare (rate);

    auto runs = [&layer] (const TankParameters& p)
    {
        layer.setParameters (p);
        float peak = 0.0f;
        for (int i = 0; i < 20000; ++i)
            peak = std::max (peak, std::abs (layer.process (static_cast<float> (std::sin (0.05 * i)))));
        return peak;
    };

    TankParameters off = regeneration (0, 1.0f, 1.0f, 0.0f);
    off.regenOn = false;
    EXPECT_EQ (runs (off), 0.0f);
    EXPECT_EQ (runs (regeneration (0, 0.0f, 0.0f, 0.0f)), 0.0f);

    TankParameters frozen = regeneration (0, 1.0f, 1.0f, 0.0f);
    frozen.freeze = 1.0f;
    EXPECT_EQ (runs (frozen), 0.0f);

    EXPECT_GT (runs (regeneration (0, 0.25f, 0.4f, 0.0f)), 0.01f);
}

// The layer's own feedback runs through its tilt; at any tone and rate that
// loop must die away by itself (at 96 kHz a +4.5 dB shelf inside a 0.85
// feedback used to ring for seconds).
TEST (RegenerationLayer, OwnFeedbackDiesAwayAtEveryToneAndRate)
{
    for (const double sampleRate : { 48000.0, 96000.0 })
        for (const float tone : { -1.0f, 0.0f, 1.0f })
            for (std::int32_t interval = 0; interval < 5; ++interval)
            {
                RegenerationLayer layer;
                layer.prepare (sampleRate);
                layer.setParameters (regeneration (interval, 1.0f, 1.0f, tone));

                // A half-second burst, then one second for the grains to empty,
                // then the second that must be all but silent.
                nerio::test::Noise noise;
                const int burstEnd = static_cast<int> (0.5 * sampleRate);
                const int laterStart = static_cast<int> (1.5 * sampleRate);
                double burst = 0.0, later = 0.0;
                for (int i = 0; i < static_cast<int> (2.5 * sampleRate); ++i)
                {
                    const float y = layer.process (i < burstEnd ? noise.next() : 0.0f);
                    if (i < burstEnd)
                        burst += static_cast<double> (y) * y;
                    else if (i >= laterStart)
                        later += static_cast<double> (y) * y;
                }

                EXPECT_LT (later, 1.0e-6 * burst) << sampleRate << " Hz, tone " << tone << ", interval " << interval;
            }
}

// Nerio at its most extreme (band decays of 240 s, full send and feedback,
// tone at either end, the smallest size, no modulation): whatever the
// interval, the tail falls. The two-minute soak over more settings is the
// bench tool nerio_regen_soak.
TEST (RegenerationLayer, NerioTailDecaysAtExtremeSettings)
{
    using namespace nerio::test;

    for (const float tone : { -1.0f, 1.0f })
        for (std::int32_t interval = 0; interval < 5; ++interval)
        {
            TankParameters p = tankParametersFor (60.0f, { 4, 4, 4, 4, 4, 4 }, 0.5f);
            p.depthScale = 0.0f;
            p.regenOn = true;
            p.regenSend = 1.0f;
            p.regenDecay = 1.0f;
            p.regenTone = tone;
            p.regenInterval = interval;

            auto tank = settledTank (rate, 7, p);
            Noise noise;
            std::vector<float> burst (static_cast<std::size_t> (0.5 * rate));
            for (auto& x : burst)
                x = 0.5f * noise.next();

            const auto out = runTank (*tank, p, burst, static_cast<std::size_t> (20.0 * rate));
            auto level = [&out] (double from, double to)
            {
                const auto a = static_cast<std::size_t> (from * rate), b = static_cast<std::size_t> (to * rate);
                return decibels (rms (out.left, a, b) + rms (out.right, a, b));
            };

            // The tank alone falls 5 dB in these 10 s; the regeneration may slow that, never reverse it.
            EXPECT_LT (level (15.0, 20.0), level (5.0, 10.0) - 1.5) << "tone " << tone << ", interval " << interval;
        }
}
