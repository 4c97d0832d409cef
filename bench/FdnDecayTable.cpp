// Reverberation time per band of every reverberant space through the whole
// engine (tail only, default modulation), at decays from 0.5 to 8 s, against
// the decay asked for: octaves from 125 Hz to 8 kHz and the Air band. Exits
// with 1 when a band is more than 10 % off. (The engine tests run a sample of
// this table.)
//
//     fdn_decay_table [modDepth] [diffusion] [spaces, e.g. 2 or 0,5]

#include "support/EngineDecay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    using namespace nerio::test;
    const float modDepth = argc > 1 ? static_cast<float> (std::atof (argv[1])) : 35.0f;
    const float diffusion = argc > 2 ? static_cast<float> (std::atof (argv[2])) : 75.0f;
    const char* const names[] { "Hall", "Chamber", "Plate", "Room", "Ambience", "Cathedral", "Nonlin", "Nerio" };
    int failures = 0;

    std::printf ("modDepth %.0f %%, diffusion %.0f %%: measured / set\n%-10s %6s", static_cast<double> (modDepth),
                 static_cast<double> (diffusion), "space", "decay");
    for (const char* band : decayBandNames)
        std::printf (" %7s", band);
    std::printf ("\n");

    const std::string spaces = argc > 3 ? argv[3] : "4,3,1,0,7,5,2";

    for (char c : spaces)
    {
        if (c < '0' || c > '7')
            continue;
        const int space = c - '0';

        for (float decay : { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f })
        {
            auto p = tailSetting (space, decay);
            p.modDepth = modDepth;
            p.diffusion = diffusion;
            const auto measured = bandDecays (p);
            std::printf ("%-10s %5.1fs", names[space], static_cast<double> (decay));

            for (double rt : measured)
            {
                const double ratio = rt / decay;
                const bool bad = std::abs (ratio - 1.0) > 0.1;
                failures += bad ? 1 : 0;
                std::printf (" %6.2f%s", ratio, bad ? "!" : " ");
            }

            std::printf ("\n");
        }
    }

    std::printf ("%d band(s) off by more than 10 %%\n", failures);
    return failures == 0 ? 0 : 1;
}
