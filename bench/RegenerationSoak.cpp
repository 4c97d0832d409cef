// Two minutes of Nerio at its most extreme settings, for every interval and
// both tone extremes: after a two-second noise burst the tail must fall and
// never run away. Prints the level of every ten seconds; exits with 1 when any
// setting grows. Usage: nerio_regen_soak [seconds] [sample rate]

#include "engine/ReverbEngine.h"
#include "engine/SignalMath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
    struct Setting
    {
        std::int32_t interval;
        float tone;
        float size;
        float modDepth;
        float diffusion;
    };

    const char* const intervalNames[] { "Octave Up", "Fifth Up", "Octave+Fifth", "Octave Down", "Detune" };

    /** Prints the level (dB) of every ten seconds and the peak; true when the tail falls. */
    bool soak (const Setting& s, double seconds, double sampleRate)
    {
        constexpr int blockSize = 512;
        auto engine = std::make_unique<ReverbEngine>();
        engine->prepare (sampleRate, blockSize);

        EngineParameters p;
        p.space = 7;
        p.decay = 60.0f;
        for (auto& r : p.decayBand)
            r = 4.0f;
        p.nerioBloom = 100.0f;
        p.nerioDecay = 100.0f;
        p.nerioTone = s.tone;
        p.nerioInterval = s.interval;
        p.size = s.size;
        p.modDepth = s.modDepth;
        p.diffusion = s.diffusion;
        p.mix = 100.0f;

        std::vector<float> left (blockSize), right (blockSize);
        float* channels[] { left.data(), right.data() };
        std::uint32_t noise = 0x2545F491u;
        const auto window = static_cast<long> (10.0 * sampleRate);
        const auto burst = static_cast<long> (2.0 * sampleRate);
        const auto total = static_cast<long> (seconds * sampleRate);

        std::vector<double> levels;
        double sum = 0.0, peak = 0.0;
        long inWindow = 0;

        for (long start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                noise = nerio::dsp::xorshift32 (noise);
                const float x = start + i < burst ? 0.5f * (static_cast<float> (noise & 0xFFFFu) / 32768.0f - 1.0f) : 0.0f;
                left[static_cast<std::size_t> (i)] = right[static_cast<std::size_t> (i)] = x;
            }

            engine->process (channels, 2, blockSize, p);

            for (int i = 0; i < blockSize; ++i)
            {
                const double l = left[static_cast<std::size_t> (i)], r = right[static_cast<std::size_t> (i)];
                sum += (l * l + r * r) * 0.5;
                peak = std::fmax (peak, std::fmax (std::fabs (l), std::fabs (r)));
            }

            if ((inWindow += blockSize) >= window)
            {
                levels.push_back (10.0 * std::log10 (sum / static_cast<double> (inWindow) + 1.0e-30));
                sum = 0.0;
                inWindow = 0;
            }
        }

        // Falling: the last window well below the first one after the burst, and a peak no louder than the burst made it.
        const bool falls = levels.size() >= 3 && levels.back() < levels[1] - 6.0 && peak < 2.0;

        std::printf ("%-12s tone %+4.0f size %3.0f %% depth %3.0f %% diffusion %3.0f %% |",
                     intervalNames[s.interval], s.tone, s.size, s.modDepth, s.diffusion);
        for (const double level : levels)
            std::printf (" %6.1f", level);
        std::printf (" | peak %.2f  %s\n", peak, falls ? "falls" : "GROWS");
        std::fflush (stdout);
        return falls;
    }
}

int main (int argc, char** argv)
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr (_mm_getcsr() | 0x8040);   // flush to zero, as the processor runs the engine
#endif
    const double seconds = argc > 1 ? std::atof (argv[1]) : 120.0;
    const double sampleRate = argc > 2 ? std::atof (argv[2]) : 48000.0;
    if (! (seconds >= 30.0) || ! (sampleRate >= 8000.0))
    {
        std::fprintf (stderr, "usage: nerio_regen_soak [seconds >= 30] [sample rate]\n");
        return 2;
    }

    std::printf ("Nerio, decay 60 s, band ratios 4, nerioBloom 100, nerioDecay 100, %.0f Hz, %.0f s; dB per 10 s\n",
                 sampleRate, seconds);

    // The defaults for size, modulation and diffusion, then the corner where the
    // tank's own modes are the most coherent and the loop the hardest to hold.
    struct Tank { float size, modDepth, diffusion; };
    bool allFall = true;
    for (const auto& t : { Tank { 100.0f, 35.0f, 75.0f }, Tank { 50.0f, 0.0f, 0.0f } })
        for (std::int32_t interval = 0; interval < 5; ++interval)
            for (const float tone : { -100.0f, 100.0f })
                allFall = soak ({ interval, tone, t.size, t.modDepth, t.diffusion }, seconds, sampleRate) && allFall;

    return allFall ? 0 : 1;
}
