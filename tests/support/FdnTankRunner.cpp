/*
 * Measures whether a tank's tail grows. tailGrowthDb runs 0.1 s of half-scale noise through the
 * tank via runTank, then splits the silence after the burst into quarter-second windows. It
 * compares the loudest summed left and right RMS of the first four windows with the loudest of the
 * rest.
 */
#include "support/FdnTankRunner.h"
#include "support/ReverbMeasurement.h"

#include <cmath>

namespace nerio::test
{
    double tailGrowthDb (FdnTank& tank, const TankParameters& p, double sampleRate, double seconds)
    {
        Noise noise;
        std::vector<float> burst (static_cast<std::size_t> (0.1 * sampleRate));
        for (auto& x : burst)
            x = 0.5f * noise.next();

        const auto window = static_cast<std::size_t> (0.25 * sampleRate);
        const auto windows = static_cast<std::size_t> (std::ceil (seconds / 0.25));
        const auto out = runTank (tank, p, burst, burst.size() + windows * window);
        double early = 0.0, late = 0.0;

        for (std::size_t w = 0; w < windows; ++w)
        {
            const auto start = burst.size() + w * window;
            const double level = rms (out.left, start, start + window) + rms (out.right, start, start + window);
            (w < 4 ? early : late) = std::max (w < 4 ? early : late, level);
        }

        // A silent first second gives no ratio, so any later sound returns 1000 and none returns
        // -1000.
        return early > 0.0 ? decibels (late / early) : (late > 0.0 ? 1000.0 : -1000.0);
    }
}
