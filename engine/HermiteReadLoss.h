#pragma once

#include "engine/BandLossFilter.h"
#include "engine/SignalMath.h"

#include <algorithm>
#include <cmath>

namespace nerio::dsp
{
    /** What the cubic Hermite read of a moving delay costs each pass: between
        whole samples the read is a gentle low pass (none at a whole-number
        delay, about 6.6 dB at 19 kHz halfway between two samples at 48 kHz),
        so a modulated loop loses its highs on every pass on top of its loss
        filter. The tanks add this back to the fit's targets. The read never
        gains (its response is at most 1 everywhere). */
    class HermiteReadLoss
    {
    public:
        static constexpr int numBands = BandLossFilter::numBands;

        /** Where the Air band's loss is looked at: its plateau's lowest point,
            the loss filter's top corner (8 kHz), and the top of the 8 kHz octave.
            Above its last corner the loss filter holds one level, while the
            read's loss keeps rising to the top (about 0.12 dB per pass at 8 kHz,
            0.4 dB at 11 kHz, 2.8 dB at 19 kHz, averaged over positions). */
        static constexpr double plateauLowHz = 8000.0;
        static constexpr double plateauHighHz = 11313.7;

        /** How much longer than asked the bottom of the Air plateau may ring
            for the Air band's sake, as a share of the Air band's loss per pass. */
        static constexpr float plateauAllowance = 0.08f;

        /** Tabulates the loss at each band's probe frequency for this rate. */
        void prepare (double sampleRate) noexcept
        {
            for (int j = 0; j < numPoints; ++j)
            {
                // The probes as the loss filter evaluates them; for the Air band
                // the two ends of its plateau's first half octave.
                const double hz = j < numBands - 1 ? BandLossFilter::probeHz[j] : j == numBands - 1 ? plateauHighHz : plateauLowHz;
                const double w = twoPi * std::fmin (hz, 0.47 * sampleRate) / sampleRate;

                for (int k = 0; k <= steps; ++k)
                    table[j][k] = lossDb (static_cast<double> (k) / steps, w);
            }

            for (int p = 0; p < points; ++p)
                sweep[p] = std::sin (twoPi * (p + 0.5) / points);
        }

        /** Lowers the per-pass loss targets (decibels, negative) of a loop by what
            its read at `length` samples, swept by a sine of `depth` samples either
            side, loses on average; never above 0 dB. The Air band gets the read's
            loss at the top of the 8 kHz octave, but only as far as the plateau's
            bottom, where the read loses least, rings at most plateauAllowance
            long: a short loop's small per-pass loss leaves little room there, and
            making up the Air probe's own loss would leave 8 to 11 kHz ringing far
            beyond the decay. */
        void compensate (float targetsDb[numBands], float length, float depth) const noexcept
        {
            float loss[numPoints];
            meanLossDb (length, depth, loss);

            loss[numBands - 1] = std::fmin (loss[numBands - 1], loss[numBands] - plateauAllowance * targetsDb[numBands - 1]);

            for (int b = 0; b < numBands; ++b)
                targetsDb[b] = std::fmin (targetsDb[b] + loss[b], 0.0f);
        }

        /** The mean loss in decibels (positive) per pass at each evaluation point
            (the six bands', then the plateau's bottom) for a read at `length`
            samples swept by a sine of `depth` samples either side. */
        void meanLossDb (float length, float depth, float lossOut[]) const noexcept
        {
            for (int j = 0; j < numPoints; ++j)
                lossOut[j] = 0.0f;

            const int n = depth > 0.0f ? points : 1;

            for (int p = 0; p < n; ++p)
            {
                const double d = length + depth * sweep[p];
                const double t = (d - std::floor (d)) * steps;
                const auto k = std::min (static_cast<int> (t), steps - 1);
                const double f = t - k;

                for (int j = 0; j < numPoints; ++j)
                    lossOut[j] += static_cast<float> (table[j][k] + f * (table[j][k + 1] - table[j][k]));
            }

            for (int j = 0; j < numPoints; ++j)
                lossOut[j] /= static_cast<float> (n);
        }

        /** -20·log10 |H| of the four-point Hermite read at fraction t and angle w. */
        static double lossDb (double t, double w) noexcept
        {
            const double newer = -0.5 * t + t * t - 0.5 * t * t * t;
            const double at = 1.0 - 2.5 * t * t + 1.5 * t * t * t;
            const double older = 0.5 * t + 2.0 * t * t - 1.5 * t * t * t;
            const double oldest = -0.5 * t * t + 0.5 * t * t * t;
            const double re = (newer + older) * std::cos (w) + at + oldest * std::cos (2.0 * w);
            const double im = (newer - older) * std::sin (w) - oldest * std::sin (2.0 * w);
            return -10.0 * std::log10 (std::fmax (re * re + im * im, 1.0e-12));
        }

    private:
        static constexpr int steps = 64;
        static constexpr int numPoints = numBands + 1;
        static constexpr int points = 16;   // positions of the sine sweep averaged over
        double table[numPoints][steps + 1] {};
        double sweep[points] {};
    };
}
