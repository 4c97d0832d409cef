#include "engine/ReverbEngine.h"

#include "engine/SignalMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    using nerio::dsp::scrubAndLimit;

    inline float levelDb (double linear) noexcept
    {
        if (! (linear > 0.0))
            return EngineMeters::floorDb;

        return std::max (EngineMeters::floorDb, static_cast<float> (20.0 * std::log10 (linear)));
    }

    /** Moves a crossfade level toward its target by at most one step. */
    inline void approach (float& value, float goal, float step) noexcept
    {
        value = value < goal ? std::min (value + step, goal) : std::max (value - step, goal);
    }
}

ReverbEngine::ReverbEngine() = default;

void ReverbEngine::prepare (double newSampleRate, int newMaxBlockSize)
{
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
    {
        // Nothing could be sized sensibly from such a rate: stay silent until a real one arrives.
        prepared = false;
        ring.clear();
        return;
    }

    sampleRate = newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 16);

    for (auto& tank : tanks)
    {
        tank.prepare (sampleRate);
        tank.loadSpace (0);
    }
    plate.prepare (sampleRate);
    nonlin.prepare (sampleRate);

    std::fill (std::begin (level), std::end (level), 0.0f);
    std::fill (std::begin (target), std::end (target), 0.0f);
    level[slot0] = target[slot0] = 1.0f;
    activeSlot = 0;
    currentSpace = Space::hall;
    levelStep = 1.0f / std::max (static_cast<float> (0.12 * sampleRate), 1.0f);
    early.prepare (sampleRate);

    predelay.prepare (sampleRate);

    const float diffuserSeconds[4] { 0.0051f, 0.0079f, 0.0061f, 0.0089f };
    for (int i = 0; i < 4; ++i)
    {
        diffuserLength[i] = nerio::dsp::oddLengthFromSamples (static_cast<double> (diffuserSeconds[i]) * sampleRate);
        diffusers[i].prepare (diffuserLength[i] + 12);
    }

    filters.reset();
    era.prepare (sampleRate);
    freeze.prepare (sampleRate);

    const auto rampLength = static_cast<std::int32_t> (std::floor (0.03 * sampleRate));
    width.reset (rampLength);
    output.reset (rampLength);
    earlyLevel.reset (rampLength);
    tailLevel.reset (rampLength);

    wetScratch.assign (static_cast<std::size_t> (maxBlockSize), 0.0f);
    ring.clear();

    prepared = true;
    startPending = true;
    reset();
}

void ReverbEngine::reset() noexcept
{
    for (auto& tank : tanks)
        tank.clear();

    // The nonlinear tank keeps its lines (a tail held across a reset), but its
    // taps start at the next block's targets like every other delay here.
    nonlinSnapPending = true;

    early.clear();
    predelay.clear();
    snapPending = true;

    for (auto& diffuser : diffusers)
        diffuser.clear();

    era.clear();
    filters.clear();
    ducker.clear();
    freeze.clear();
}

void ReverbEngine::process (float* const* channels, int numChannels, int numSamples,
                            const EngineParameters& parameters) noexcept
{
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

    applyParameters (parameters);

    inPeak = inSum = outPeak = outSum = 0.0;
    wetSum = 0.0f;
    wetLost = false;
    const int kept = std::min (numSamples, maxBlockSize);
    const float freezeGoal = parameters.freeze ? 1.0f : 0.0f;

    for (int offset = 0; offset < numSamples; offset += chunk)
        processChunk (left, right, offset, std::min (chunk, numSamples - offset), freezeGoal, kept);

    ring.push (wetScratch.data(), kept);

    meters.duckDb.store (ducker.currentDb(), std::memory_order_relaxed);
    meters.freezeAmount.store (freeze.amount(), std::memory_order_relaxed);
    publishMeters (numSamples);
}

void ReverbEngine::setDiffuserCoefficients (float g) noexcept
{
    diffusers[0].setCoefficient (g);
    diffusers[1].setCoefficient (-g);
    diffusers[2].setCoefficient (g);
    diffusers[3].setCoefficient (-g);
}

void ReverbEngine::runDiffusers (int n) noexcept
{
    // While their coefficient glides it moves every diffusionStretch samples
    // (a step clicks), on a grid of its own that no block split moves.
    for (int start = 0; start < n;)
    {
        int m = n - start;

        if (diffusionGain.isRamping())
        {
            if (diffusionCountdown <= 0)
            {
                setDiffuserCoefficients (diffusionGain.skip (diffusionStretch));
                diffusionCountdown = diffusionStretch;
            }

            m = std::min (m, diffusionCountdown);
            diffusionCountdown -= m;
        }
        else
        {
            diffusionCountdown = 0;   // the next glide steps at once
        }

        diffusers[0].processBlock (filteredL + start, diffusedL + start, m, diffuserLength[0]);
        diffusers[1].processBlock (diffusedL + start, diffusedL + start, m, diffuserLength[1]);
        diffusers[2].processBlock (filteredR + start, diffusedR + start, m, diffuserLength[2]);
        diffusers[3].processBlock (diffusedR + start, diffusedR + start, m, diffuserLength[3]);
        start += m;
    }
}

template <typename TankType>
void ReverbEngine::runTank (TankType& tank, Tank which, bool inclusive, const float* inL, const float* inR, int numSamples) noexcept
{
    // The tank runs while it sounds or is fading in; a fading tank that falls
    // silent stops for the rest of the chunk (its level never rises again).
    int n = 0;

    if (level[which] == target[which])
    {
        // A settled level stays where it is (a step toward it lands on it).
        const float settled = level[which];
        const bool runs = inclusive ? (settled >= silentLevel || settled >= 0.5f) : (settled > silentLevel || settled > 0.5f);
        n = runs ? numSamples : 0;

        for (int i = 0; i < n; ++i)
        {
            tankLevel[i] = settled;
            tankInL[i] = inL[i] * settled;
            tankInR[i] = inR[i] * settled;
        }
    }

    for (; n < numSamples; ++n)
    {
        const bool runs = inclusive ? (level[which] >= silentLevel || target[which] >= 0.5f)
                                    : (level[which] > silentLevel || target[which] > 0.5f);
        if (! runs)
            break;

        approach (level[which], target[which], levelStep);
        tankLevel[n] = level[which];
        tankInL[n] = inL[n] * level[which];
        tankInR[n] = inR[n] * level[which];
    }

    if (n == 0)
        return;

    tank.processBlock (tankInL, tankInR, tankOutL, tankOutR, n);

    for (int i = 0; i < n; ++i)
    {
        tailL[i] += tankLevel[i] * tankOutL[i];
        tailR[i] += tankLevel[i] * tankOutR[i];
    }
}

void ReverbEngine::processChunk (float* left, float* right, int offset, int n, float freezeGoal, int kept) noexcept
{
    const bool mono = right == nullptr;
    float* outLeft = left + offset;
    float* outRight = mono ? nullptr : right + offset;

    // Input: scrub, meter, duck envelope and freeze fade.
    for (int i = 0; i < n; ++i)
    {
        const float xL = scrubAndLimit (outLeft[i], inputLimit);
        const float xR = mono ? xL : scrubAndLimit (outRight[i], inputLimit);
        dryL[i] = xL;
        dryR[i] = xR;

        const float inAbs = std::max (std::abs (xL), std::abs (xR));
        inPeak = std::max (inPeak, static_cast<double> (inAbs));
        inSum += (static_cast<double> (xL) * xL + static_cast<double> (xR) * xR) * 0.5;

        duckGain[i] = ducker.process (inAbs);
        keep[i] = freeze.process (freezeGoal);
    }

    // Predelay, cuts and the era's dulled top in front of the reverb.
    predelay.processBlock (dryL, dryR, filteredL, filteredR, n);

    for (int i = 0; i < n; ++i)
    {
        filters.processCuts (filteredL[i], filteredR[i]);
        if (era.isOn())
            era.processPre (filteredL[i], filteredR[i]);
    }

    early.processBlock (filteredL, filteredR, earlyL, earlyR, n);

    runDiffusers (n);

    for (int i = 0; i < n; ++i)
    {
        diffusedL[i] *= keep[i];
        diffusedR[i] *= keep[i];
    }

    // The tanks, each at its crossfade level. The plate and the nonlinear tank
    // take the filtered, undiffused signal.
    std::fill (tailL, tailL + n, 0.0f);
    std::fill (tailR, tailR + n, 0.0f);
    runTank (tanks[slot0], slot0, true, diffusedL, diffusedR, n);
    runTank (tanks[slot1], slot1, true, diffusedL, diffusedR, n);

    for (int i = 0; i < n; ++i)
    {
        filteredL[i] *= keep[i];
        filteredR[i] *= keep[i];
    }

    runTank (plate, plateTank, false, filteredL, filteredR, n);
    runTank (nonlin, nonlinTank, false, filteredL, filteredR, n);

    if (wetLost)
    {
        std::fill (tailL, tailL + n, 0.0f);
        std::fill (tailR, tailR + n, 0.0f);
        std::fill (earlyL, earlyL + n, 0.0f);
        std::fill (earlyR, earlyR + n, 0.0f);
    }

    // Early/late balance, colour, width, mix and output.
    for (int i = 0; i < n; ++i)
    {
        const float tailGain = tailLevel.next();
        const float earlyGain = earlyLevel.next();
        float wL = tailGain * tailL[i] + earlyGain * earlyL[i];
        float wR = tailGain * tailR[i] + earlyGain * earlyR[i];

        if (era.isOn())
            era.processPost (wL, wR);

        filters.processShelves (wL, wR);

        float wetL, wetR;
        width.process (wL, wR, duckGain[i], mono, wetL, wetR);

        const float v = (wetL + wetR) * 0.5f;
        if (offset + i < kept)
            wetScratch[static_cast<std::size_t> (offset + i)] = v;
        wetSum += v * v;

        output.next();
        const float oL = output.process (wetL, dryL[i]);
        outLeft[i] = oL;

        float oR = oL;
        if (! mono)
        {
            oR = output.process (wetR, dryR[i]);
            outRight[i] = oR;
        }

        outPeak = std::max (outPeak, static_cast<double> (std::max (std::abs (oL), std::abs (oR))));
        outSum += (static_cast<double> (oL) * oL + static_cast<double> (oR) * oR) * 0.5;
    }

    // The wet energy sum turns non-finite with the first wet sample that is
    // (or with one beyond any sound): the output stage has already given the
    // dry path for such samples.
    if (nerio::dsp::isNonFinite (wetSum) && ! wetLost)
        dropLostWet (offset, n, kept);
}

void ReverbEngine::dropLostWet (int offset, int n, int kept) noexcept
{
    // A loop that holds NaN keeps it for good: every tank starts again from
    // silence, as do the filters behind the tanks, and the rest of the block's
    // wet signal is dropped, so the dry path and bypass go on as if nothing
    // had happened.
    for (auto& tank : tanks)
        tank.clear();
    plate.clear();
    nonlin.clear();
    era.clear();
    filters.clear();
    wetLost = true;

    const auto from = static_cast<std::size_t> (std::min (offset, kept));
    const auto to = static_cast<std::size_t> (std::min (offset + n, kept));
    std::fill (wetScratch.begin() + static_cast<std::ptrdiff_t> (from), wetScratch.begin() + static_cast<std::ptrdiff_t> (to), 0.0f);
}

void ReverbEngine::publishMeters (int numSamples) noexcept
{
    const double n = static_cast<double> (std::max (numSamples, 1));

    meters.inPeakDb.store (levelDb (inPeak), std::memory_order_relaxed);
    meters.inRmsDb.store (levelDb (std::sqrt (inSum / n)), std::memory_order_relaxed);
    meters.outPeakDb.store (levelDb (outPeak), std::memory_order_relaxed);
    meters.outRmsDb.store (levelDb (std::sqrt (outSum / n)), std::memory_order_relaxed);
    meters.wetRmsDb.store (levelDb (std::sqrt (static_cast<double> (wetSum / static_cast<float> (n)))),
                           std::memory_order_relaxed);
}
