/*
 * Measures filtered signals and decay times of impulse responses. Every filter function runs the
 * signal through cascade, which chains second-order sections (four per side, one for each
 * Butterworth q value) and processes each sample through all of them in double precision.
 * energyDecayDb turns per-sample energies into a backward-integrated decay curve in decibels,
 * reverbTimeT20 fits a line to part of that curve, and bandReverbTime filters each channel into an
 * octave before the fit. rms, decibels and the xorshift Noise serve level checks and test signals.
 */
#include "support/ReverbMeasurement.h"

#include <algorithm>
#include <cmath>

namespace nerio::test
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;

        /** Cookbook two-pole high or low pass in double precision. */
        struct Section
        {
            // The defaults form a pass-through; s1 and s2 carry the filter state between samples
            // in transposed direct form II.
            double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

            Section (bool highPass, double sampleRate, double hz, double q)
            {
                // Every coefficient is divided by 1 + alpha, so a0 is 1 and does not appear in
                // process.
                const double w = 2.0 * pi * hz / sampleRate;
                const double c = std::cos (w);
                const double alpha = std::sin (w) / (2.0 * q);
                const double n = 1.0 / (1.0 + alpha);
                b0 = b2 = (highPass ? (1.0 + c) : (1.0 - c)) * 0.5 * n;
                b1 = (highPass ? -(1.0 + c) : (1.0 - c)) * n;
                a1 = -2.0 * c * n;
                a2 = (1.0 - alpha) * n;
            }

            double process (double x)
            {
                const double y = b0 * x + s1;
                s1 = b1 * x - a1 * y + s2;
                s2 = b2 * x - a2 * y;
                return y;
            }
        };

        // Eighth-order Butterworth: four sections of these q values (48 dB per octave).
        constexpr double butterworth8[] { 0.50979558, 0.60134489, 0.89997622, 2.56291545 };

        /** The signal through a cascade of eighth-order high pass at lowHz (none when 0)
            and low pass at highHz (none when 0). */
        std::vector<double> cascade (const std::vector<float>& signal, double sampleRate, double lowHz, double highHz)
        {
            std::vector<Section> sections;

            // Pairs a high and a low section for each q; in exact arithmetic the order of the
            // sections does not change the result. With both edges this makes eight sections, with
            // one edge four.
            for (double q : butterworth8)
            {
                if (lowHz > 0.0)
                    sections.emplace_back (true, sampleRate, lowHz, q);
                if (highHz > 0.0)
                    sections.emplace_back (false, sampleRate, highHz, q);
            }

            std::vector<double> out (signal.size());

            for (std::size_t i = 0; i < signal.size(); ++i)
            {
                double x = signal[i];
                for (auto& s : sections)
                    x = s.process (x);
                out[i] = x;
            }

            return out;
        }
    }

    std::vector<double> octaveBand (const std::vector<float>& signal, double sampleRate, double centreHz)
    {
        // Steep on each side, so that a neighbouring band that rings longer
        // cannot dominate the late decay.
        return cascade (signal, sampleRate, centreHz / std::sqrt (2.0), centreHz * std::sqrt (2.0));
    }

    std::vector<double> bandPass (const std::vector<float>& signal, double sampleRate, double lowHz, double highHz)
    {
        return cascade (signal, sampleRate, lowHz, highHz);
    }

    std::vector<double> highPass8k (const std::vector<float>& signal, double sampleRate)
    {
        return cascade (signal, sampleRate, 8000.0, 0.0);
    }

    std::vector<double> energyDecayDb (const std::vector<double>& energy)
    {
        std::vector<double> curve (energy.size());
        double sum = 0.0;

        // Counts down with i-- > 0 so the unsigned index stops after 0; curve[i] becomes the
        // energy from sample i to the end.
        for (std::size_t i = energy.size(); i-- > 0;)
        {
            sum += energy[i];
            curve[i] = sum;
        }

        // The first entry holds all the energy, so the curve starts at 0 dB.
        const double total = curve.empty() ? 0.0 : curve.front();

        for (auto& e : curve)
            e = total > 0.0 && e > 0.0 ? 10.0 * std::log10 (e / total) : -400.0;

        return curve;
    }

    double reverbTimeT20 (const std::vector<double>& left, const std::vector<double>& right, double sampleRate)
    {
        std::vector<double> energy (left.size());

        // Iterates over the left channel's length, so right must be at least as long.
        for (std::size_t i = 0; i < left.size(); ++i)
            energy[i] = left[i] * left[i] + right[i] * right[i];

        const auto curve = energyDecayDb (energy);
        const auto first = std::find_if (curve.begin(), curve.end(), [] (double db) { return db <= -5.0; });
        // The fit uses samples from the first at or below -5 dB up to, but not including, the
        // first at or below -25 dB.
        const auto last = std::find_if (first, curve.end(), [] (double db) { return db <= -25.0; });

        // Fewer than two points cannot define a slope, so that case also returns 0.
        if (last == curve.end() || last - first < 2)
            return 0.0;

        // Least-squares slope of dB over seconds.
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;

        for (auto it = first; it != last; ++it)
        {
            // Times count from the start of the response, in seconds.
            const double t = static_cast<double> (it - curve.begin()) / sampleRate;
            n += 1;
            sx += t;
            sy += *it;
            sxx += t * t;
            sxy += t * *it;
        }

        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        // A slope of -30 dB per second gives 60 / 30 = 2 seconds; a flat or rising slope gives 0.
        return slope < 0.0 ? -60.0 / slope : 0.0;
    }

    double bandReverbTime (const std::vector<float>& left, const std::vector<float>& right, double sampleRate, double centreHz)
    {
        return reverbTimeT20 (octaveBand (left, sampleRate, centreHz), octaveBand (right, sampleRate, centreHz), sampleRate);
    }

    double rms (const std::vector<float>& signal, std::size_t begin, std::size_t end)
    {
        // end is clamped to the signal's length; an empty range gives 0.
        end = std::min (end, signal.size());
        double sum = 0.0;

        for (std::size_t i = begin; i < end; ++i)
            sum += double (signal[i]) * double (signal[i]);

        return end > begin ? std::sqrt (sum / double (end - begin)) : 0.0;
    }

    double decibels (double ratio)
    {
        // Clamping the ratio at 1e-30 keeps the log finite, with a floor of -600 dB.
        return 20.0 * std::log10 (std::max (ratio, 1.0e-30));
    }

    float Noise::next()
    {
        // Shifts of 13, 17 and 5 keep a nonzero state nonzero, which is why the constructor
        // replaces a seed of 0 with 1.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits span 0 to 16777215, and dividing by 8388607.5 maps them to 0 to 2, so
        // the result runs from exactly -1 to 1.
        return static_cast<float> (state & 0xFFFFFFu) / 8388607.5f - 1.0f;
    }
}
