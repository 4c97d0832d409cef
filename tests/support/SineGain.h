#pragma once

#include <cmath>

namespace nerio::test
{
    /** Steady-state gain in dB of a per-sample process at frequency f: one second
        of sine settles it, the next half second is demodulated against sine and
        cosine, so the result does not depend on where the samples fall in a cycle.
        `process` maps one float to one float. */
    template <typename Process>
    double sineGainDb (Process&& process, double sampleRate, double f)
    {
        constexpr double pi = 3.14159265358979323846;
        const int settle = static_cast<int> (sampleRate);
        const int window = static_cast<int> (sampleRate / 2);
        double inPhase = 0.0, quadrature = 0.0;

        for (int i = 0; i < settle + window; ++i)
        {
            const double phase = 2.0 * pi * f * i / sampleRate;
            const double y = process (static_cast<float> (std::sin (phase)));
            if (i >= settle)
            {
                inPhase += y * std::sin (phase);
                quadrature += y * std::cos (phase);
            }
        }

        return 20.0 * std::log10 (2.0 / window * std::sqrt (inPhase * inPhase + quadrature * quadrature));
    }
}
