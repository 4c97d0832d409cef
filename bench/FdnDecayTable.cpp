// Reverberation time per octave band of every eight-line space at decays of
// 1, 2 and 5 s, against the decay asked for. Exits with 1 when a band is more
// than 10 % off. (The engine tests run a sample of this table.)

#include "support/FdnTankRunner.h"
#include "support/ReverbMeasurement.h"

#include <cmath>
#include <cstdio>

int main()
{
    using namespace nerio::test;
    constexpr double rate = 48000.0;
    constexpr double bandsHz[] { 250.0, 700.0, 2000.0, 5300.0 };
    int failures = 0;

    std::printf ("%-10s %6s", "space", "decay");
    for (double hz : bandsHz)
        std::printf (" %9.0f Hz", hz);
    std::printf ("\n");

    for (int space : fdnSpaces)
    {
        for (float decay : { 1.0f, 2.0f, 5.0f })
        {
            const auto p = tankParametersFor (decay);
            auto tank = settledTank (rate, space, p);
            const auto ir = runTank (*tank, p, { 1.0f }, static_cast<std::size_t> ((0.75 * decay + 0.3) * rate));
            std::printf ("%-10s %5.1fs", spaceNames[space], static_cast<double> (decay));

            for (double hz : bandsHz)
            {
                const double rt = bandReverbTime (ir.left, ir.right, rate, hz);
                const double error = rt / decay - 1.0;
                const bool bad = std::abs (error) > 0.1;
                failures += bad ? 1 : 0;
                std::printf (" %6.3fs %+4.0f%%%s", rt, 100.0 * error, bad ? "!" : " ");
            }

            std::printf ("\n");
        }
    }

    std::printf ("%d band(s) off by more than 10 %%\n", failures);
    return failures == 0 ? 0 : 1;
}
