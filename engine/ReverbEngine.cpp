#include "engine/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    /** True for infinities and NaNs: every exponent bit set. Tested on the bit
        pattern so that no compiler assumption about finite maths can remove it. */
    inline bool isNonFinite (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return (bits & 0x7f800000u) == 0x7f800000u;
    }

    inline float scrub (float x) noexcept { return isNonFinite (x) ? 0.0f : x; }

    inline float levelDb (double linear) noexcept
    {
        if (! (linear > 0.0))
            return EngineMeters::floorDb;

        return std::max (EngineMeters::floorDb, static_cast<float> (20.0 * std::log10 (linear)));
    }
}

ReverbEngine::ReverbEngine() = default;

void ReverbEngine::prepare (double newSampleRate, int newMaxBlockSize)
{
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
    {
        prepared = false;
        ring.clear();
        return;
    }

    sampleRate = newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 16);

    wetScratch.assign (static_cast<std::size_t> (maxBlockSize), 0.0f);
    ring.clear();

    prepared = true;
    reset();
}

void ReverbEngine::reset() noexcept
{
}

void ReverbEngine::process (float* const* channels, int numChannels, int numSamples,
                            const EngineParameters& parameters) noexcept
{
    (void) parameters;

    if (resetRequest.exchange (false) && prepared)
        reset();

    if (numSamples <= 0 || numChannels <= 0 || channels == nullptr)
        return;

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;

    if (! prepared)
    {
        // Nothing is sized yet: stay silent and publish nothing.
        std::fill (left, left + numSamples, 0.0f);
        if (right != nullptr)
            std::fill (right, right + numSamples, 0.0f);
        return;
    }

    double inPeak = 0.0, inSum = 0.0, outPeak = 0.0, outSum = 0.0;
    float wetSum = 0.0f;
    const int kept = std::min (numSamples, maxBlockSize);

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = scrub (left[i]);
        const float xR = scrub (right != nullptr ? right[i] : left[i]);

        inPeak = std::max (inPeak, static_cast<double> (std::max (std::abs (xL), std::abs (xR))));
        inSum += (static_cast<double> (xL) * xL + static_cast<double> (xR) * xR) * 0.5;

        const float wet = 0.0f;
        if (i < kept)
            wetScratch[static_cast<std::size_t> (i)] = wet;
        wetSum += wet * wet;

        const float oL = xL;
        const float oR = xR;
        left[i] = oL;
        if (right != nullptr)
            right[i] = oR;

        const float measuredR = right != nullptr ? oR : oL;
        outPeak = std::max (outPeak, static_cast<double> (std::max (std::abs (oL), std::abs (measuredR))));
        outSum += (static_cast<double> (oL) * oL + static_cast<double> (measuredR) * measuredR) * 0.5;
    }

    ring.push (wetScratch.data(), kept);
    publishMeters (inPeak, inSum, outPeak, outSum, wetSum, numSamples);
}

void ReverbEngine::publishMeters (double inPeak, double inSumSquares, double outPeak, double outSumSquares,
                                  float wetSumSquares, int numSamples) noexcept
{
    const double n = static_cast<double> (std::max (numSamples, 1));

    meters.inPeakDb.store (levelDb (inPeak), std::memory_order_relaxed);
    meters.inRmsDb.store (levelDb (std::sqrt (inSumSquares / n)), std::memory_order_relaxed);
    meters.outPeakDb.store (levelDb (outPeak), std::memory_order_relaxed);
    meters.outRmsDb.store (levelDb (std::sqrt (outSumSquares / n)), std::memory_order_relaxed);
    meters.wetRmsDb.store (levelDb (std::sqrt (static_cast<double> (wetSumSquares / static_cast<float> (n)))),
                           std::memory_order_relaxed);
}
