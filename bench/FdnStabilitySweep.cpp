// The eight-line tank's stability sweep over band ratios from {0.25, 1, 4},
// sizes 50 to 200 % and decays 0.1 to 60 s in every space:
//   1. every fitted loss filter of every case peaks at or below 0 dB;
//   2. for every stride-th case, a noise burst followed by silence never grows.
// Usage: fdn_stability_sweep [stride (default 61)] [seconds of silence (default 4)]
// Exits with 1 when any case fails. (The engine tests run a sample.)

#include "support/FdnTankRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main (int argc, char** argv)
{
    using namespace nerio::test;
    constexpr double rate = 48000.0;
    const auto stride = static_cast<std::uint32_t> (argc > 1 ? std::max (1, std::atoi (argv[1])) : 61);
    const double seconds = argc > 2 ? std::atof (argv[2]) : 4.0;

    auto describe = [] (const StabilityCase& c) {
        std::printf ("%s decay %g s size %g ratios %g %g %g %g %g %g", spaceNames[c.space], double (c.decay), double (c.size),
                     double (c.ratios[0]), double (c.ratios[1]), double (c.ratios[2]), double (c.ratios[3]), double (c.ratios[4]), double (c.ratios[5]));
    };

    // One prepared tank per space; each case refits all eight lines.
    std::unique_ptr<FdnTank> tanks[kNumSpaces];
    for (int space : fdnSpaces)
    {
        tanks[space] = std::make_unique<FdnTank>();
        tanks[space]->prepare (rate);
    }

    int fitFailures = 0;
    float worstPeak = -1000.0f;

    for (std::uint32_t i = 0; i < stabilityCaseCount; ++i)
    {
        const auto c = stabilityCase (i);
        auto& tank = *tanks[c.space];
        tank.loadSpace (c.space);
        tank.setParameters (tankParametersFor (c.decay, c.ratios, c.size));

        for (int line = 0; line < FdnTank::numLines; ++line)
        {
            const float peak = tank.getLossFilter (line).peakResponseDb (tank.getFittedGains (line));
            worstPeak = std::max (worstPeak, peak);

            if (peak > 0.0f)
            {
                ++fitFailures;
                std::printf ("GAINS %+.4f dB on line %d: ", double (peak), line);
                describe (c);
                std::printf ("\n");
            }
        }
    }

    std::printf ("fits: %u cases x 8 lines, highest peak %+.5f dB, %d above 0 dB\n", stabilityCaseCount, double (worstPeak), fitFailures);

    int growthFailures = 0, runs = 0;
    double worstGrowth = -1000.0;

    for (std::uint32_t i = 0; i < stabilityCaseCount; i += stride)
    {
        const auto c = stabilityCase (i);
        const auto p = tankParametersFor (c.decay, c.ratios, c.size);
        auto tank = settledTank (rate, c.space, p);
        const double growth = tailGrowthDb (*tank, p, rate, seconds);
        worstGrowth = std::max (worstGrowth, growth);
        ++runs;

        if (growth > 0.5)
        {
            ++growthFailures;
            std::printf ("GROWS %+.2f dB: ", growth);
            describe (c);
            std::printf ("\n");
        }
    }

    std::printf ("bursts: %d cases, largest rise after the first second %+.2f dB, %d above 0.5 dB\n", runs, worstGrowth, growthFailures);
    return fitFailures == 0 && growthFailures == 0 ? 0 : 1;
}
