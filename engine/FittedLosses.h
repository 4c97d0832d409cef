#pragma once

#include "engine/BandLossFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace nerio::dsp
{
    /** Decibels a band must lose on each pass around a loop of `loopSamples`
        so that it falls 60 dB in `decaySeconds`. */
    inline float lossPerPassDb (float loopSamples, float decaySeconds, float sampleRate) noexcept
    {
        return -60.0f * loopSamples / (std::max (decaySeconds, 0.05f) * sampleRate);
    }

    /** The gain of an allpass whose own delay alone would fall 60 dB in `decaySeconds`. */
    inline float allpassGainForDecay (float delaySeconds, float decaySeconds) noexcept
    {
        return std::pow (10.0f, -3.0f * delaySeconds / decaySeconds);
    }
}

/** The fitted band losses of a tank's loops: when the band decays (or the loop
    size) move, new gains are fitted; the applied gains glide toward the fit
    block by block so that a refit never clicks, and a filter is redesigned
    only when its applied gains really move.

    Under automation a refit would run every block, which at small blocks costs
    more than the reverb itself, so refits run at most once per `refitPeriod`:
    the first move after a quiet spell is fitted at once, further moves within
    the period wait for its end. Blocks of a period or more refit as before. */
template <int numLoops>
class FittedLosses
{
public:
    static constexpr int numBands = BandLossFilter::numBands;

    /** Refits run at most this often: 10 ms. */
    void prepare (double sampleRate) noexcept
    {
        refitPeriod = std::max (static_cast<std::int32_t> (std::lround (0.01 * sampleRate)), 1);
        forget();
    }

    /** Forgets the fit: the next check refits at once and every filter is redesigned. */
    void forget() noexcept
    {
        for (int i = 0; i < numLoops; ++i)
            for (int b = 0; b < numBands; ++b)
            {
                gliding[i][b] = fitted[i][b] = 0.0f;
                applied[i][b] = std::numeric_limits<float>::quiet_NaN();
            }

        hasFit = false;
        firstGlide = true;
        sinceRefit = std::numeric_limits<std::int32_t>::max();
    }

    /** True when the decays, the size or the modulation depth (samples) moved
        from the last fit and a refit may run now. */
    bool refitDue (const float bandDecay[numBands], float size, float modulation = 0.0f) const noexcept
    {
        if (! hasFit)
            return true;

        bool moved = std::abs (size - fittedSize) > 0.002f || std::abs (modulation - fittedModulation) > 0.05f;

        for (int b = 0; b < numBands; ++b)
            moved = moved || std::abs (bandDecay[b] - fittedDecay[b]) > 0.002f * fittedDecay[b];

        return moved && sinceRefit >= refitPeriod;
    }

    /** Loop i's new target gains; call for every loop, then fitted(). */
    float* fitFor (int loop) noexcept { return fitted[loop]; }

    /** Marks a refit done for these decays, size and modulation depth. */
    void markFitted (const float bandDecay[numBands], float size, float modulation = 0.0f) noexcept
    {
        std::copy (bandDecay, bandDecay + numBands, fittedDecay);
        fittedSize = size;
        fittedModulation = modulation;
        hasFit = true;
        sinceRefit = 0;
    }

    /** One block's glide toward the fit, scaled by `keep` (freeze fades the
        losses out); `redesign (loop, gainsDb)` runs for each loop whose applied
        gains moved. The first glide after forget() lands on the fit at once:
        the loops were just cleared, and a loop that started lossless would
        ring long for its first blocks. */
    template <typename Redesign>
    void glide (float keep, Redesign&& redesign) noexcept
    {
        const float share = firstGlide ? 1.0f : 0.35f;
        firstGlide = false;

        for (int i = 0; i < numLoops; ++i)
        {
            float now[numBands];

            for (int b = 0; b < numBands; ++b)
            {
                gliding[i][b] += (fitted[i][b] - gliding[i][b]) * share;
                now[b] = gliding[i][b] * keep;
            }

            if (! std::equal (std::begin (now), std::end (now), applied[i]))
            {
                std::copy (std::begin (now), std::end (now), applied[i]);
                redesign (i, applied[i]);
            }
        }
    }

    /** Counts the samples a block ran. */
    void advance (int numSamples) noexcept
    {
        if (sinceRefit < refitPeriod)
            sinceRefit += numSamples;
    }

    const float* getFitted (int loop) const noexcept { return fitted[loop]; }

private:
    static constexpr auto loops = static_cast<std::size_t> (numLoops);

    float gliding[loops][numBands] {};
    float fitted[loops][numBands] {};
    float applied[loops][numBands] {};
    float fittedDecay[numBands] {};
    float fittedSize = 1.0f;
    float fittedModulation = 0.0f;
    bool hasFit = false;
    bool firstGlide = true;
    std::int32_t refitPeriod = 480;
    std::int32_t sinceRefit = std::numeric_limits<std::int32_t>::max();
};
