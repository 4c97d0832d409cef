#include "engine/ReverbEngine.h"

#include "engine/SignalMath.h"
#include "engine/TankParameters.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace
{
    using nerio::dsp::scrubNonFinite;

    constexpr float silentLevel = 0.0001f;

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

    /** One sample of a tank at its crossfade level: the level moves first, then
        scales both the tank's input and its share of the tail. */
    template <typename TankType>
    inline void runTank (TankType& tank, float& level, float goal, float step,
                         float inL, float inR, float& tailL, float& tailR) noexcept
    {
        approach (level, goal, step);
        float outL, outR;
        tank.process (inL * level, inR * level, outL, outR);
        tailL += level * outL;
        tailR += level * outR;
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
    currentSpace = 0;
    early.prepare (sampleRate);

    predelay.prepare (sampleRate);

    const float diffuserSeconds[4] { 0.0051f, 0.0079f, 0.0061f, 0.0089f };
    for (int i = 0; i < 4; ++i)
    {
        diffuserLength[i] = nerio::dsp::oddLengthFromSamples (static_cast<double> (diffuserSeconds[i]) * sampleRate);
        diffusers[i].prepare (diffuserLength[i] + 12);
    }

    filters.reset();

    const auto eraCoefficient = nerio::dsp::onePoleCoefficientForFrequency (20000.0, sampleRate);
    for (int i = 0; i < 4; ++i)
        eraPre[i].coefficient = eraPost[i].coefficient = eraCoefficient;

    freezeCoefficient = nerio::dsp::onePoleCoefficientForTime (0.08, sampleRate);
    freezeState = 0.0f;

    const auto rampLength = static_cast<std::int32_t> (std::floor (0.03 * sampleRate));
    for (auto* ramp : { &mix, &width, &outputGain, &earlyLevel, &tailLevel, &bypassMix })
        ramp->reset (rampLength);

    wetScratch.assign (static_cast<std::size_t> (maxBlockSize), 0.0f);
    ring.clear();

    prepared = true;
    reset();
}

void ReverbEngine::reset() noexcept
{
    for (auto& tank : tanks)
        tank.clear();

    early.clear();
    early.snapTaps();
    predelay.clear();

    for (auto& diffuser : diffusers)
        diffuser.clear();

    for (int i = 0; i < 4; ++i)
    {
        eraPre[i].clear();
        eraPost[i].clear();
    }

    filters.clear();

    duckEnvelope = 0.0f;
    freezeState = 0.0f;
}

void ReverbEngine::applySpace (std::int32_t space, float sizeScale) noexcept
{
    if (space == currentSpace)
    {
        early.setSpace (space, sizeScale);
        return;
    }

    if (space == 2 || space == 6)
    {
        const auto incoming = space == 2 ? plateTank : nonlinTank;
        const auto outgoing = space == 2 ? nonlinTank : plateTank;
        target[incoming] = 1.0f;
        target[outgoing] = 0.0f;

        // A tank switched back in while it still sounds keeps its tail.
        if (level[incoming] < silentLevel)
        {
            if (space == 2)
            {
                plate.clear();
            }
            else
            {
                nonlin.clear();
                // Its taps still sit where the last shape left them: gliding
                // from there would bend the pitch of the new input for seconds.
                nonlinSnapPending = true;
            }
        }

        target[slot0] = target[slot1] = 0.0f;
    }
    else
    {
        target[plateTank] = target[nonlinTank] = 0.0f;

        // The new space starts from silence in the other slot while the old one
        // decays; with both slots silent, slot 0 is used.
        const bool bothSilent = level[slot0] < silentLevel && level[slot1] < silentLevel;
        const auto slot = bothSilent ? 0 : 1 - activeSlot;
        tanks[slot].loadSpace (space);
        activeSlot = slot;
        target[slot] = 1.0f;
        target[1 - slot] = 0.0f;
    }

    currentSpace = space;
    early.setSpace (space, sizeScale);
    early.clear();
    early.snapTaps();
}

void ReverbEngine::applyParameters (const EngineParameters& p) noexcept
{
    // A hand-built snapshot may hold any integer: choices are clamped before they index anything.
    const auto space = std::clamp (p.space, 0, 7);
    const auto era = std::clamp (p.era, 0, 2);
    const auto interval = p.nerioInterval >= 0 && p.nerioInterval <= 4 ? p.nerioInterval : 4;
    const float sizeScale = std::clamp (p.size * 0.01f, 0.5f, 2.0f);

    applySpace (space, sizeScale);

    TankParameters tankParameters;
    for (int b = 0; b < 6; ++b)
        tankParameters.bandDecay[b] = std::clamp (p.decay * p.decayBand[b], 0.05f, 240.0f);
    tankParameters.sizeScale = sizeScale;
    tankParameters.diffusion = p.diffusion * 0.01f;
    tankParameters.rateScale = p.modRate / 0.6f;
    tankParameters.depthScale = p.modDepth / 35.0f;
    tankParameters.freeze = freezeState;
    tankParameters.bloom = p.bloom * 0.01f;
    tankParameters.eraAmount = static_cast<float> (era) * 0.5f;
    tankParameters.regenOn = space == 7;
    tankParameters.regenSend = p.nerioBloom * 0.01f;
    tankParameters.regenDecay = p.nerioDecay * 0.01f;
    tankParameters.regenTone = p.nerioTone * 0.01f;
    tankParameters.regenInterval = interval;

    for (int slot = 0; slot < 2; ++slot)
        if (level[slot] > silentLevel || target[slot] > 0.0f)
            tanks[slot].setParameters (tankParameters);

    if (level[plateTank] > silentLevel || target[plateTank] > 0.0f)
    {
        PlateParameters plateParameters;
        std::copy (std::begin (tankParameters.bandDecay), std::end (tankParameters.bandDecay), plateParameters.bandDecay);
        plateParameters.diffusion = tankParameters.diffusion;
        plateParameters.rateScale = tankParameters.rateScale;
        plateParameters.depthScale = tankParameters.depthScale;
        plateParameters.freeze = tankParameters.freeze;
        plate.setParameters (plateParameters);
    }

    if (level[nonlinTank] > silentLevel || target[nonlinTank] > 0.0f)
    {
        const float t = 0.45f + 0.3f * tankParameters.diffusion;
        nonlin.setInputAllpassCoefficients (t, 0.85f * t);
        nonlin.setShape (std::clamp (sizeScale, 0.5f, 2.0f) * std::clamp (p.decay, 0.06f, 1.2f), (p.bloom - 50.0f) / 50.0f);

        if (nonlinSnapPending)
        {
            nonlin.snapTaps();
            nonlinSnapPending = false;
        }
    }

    predelay.setTime (p.predelay, p.predelaySync, p.hostBpm);

    const float g = p.diffusion * 0.72f * 0.01f;
    diffusers[0].setCoefficient (g);
    diffusers[1].setCoefficient (-g);
    diffusers[2].setCoefficient (g);
    diffusers[3].setCoefficient (-g);

    filters.setParameters (sampleRate, p.lowCut, p.highCut, p.loTone, p.hiTone);

    eraChoice = era;
    eraOn = era > 0;
    if (eraOn)
    {
        const auto coefficient = nerio::dsp::onePoleCoefficientForFrequency (era == 1 ? 15000.0 : 10000.0, sampleRate);
        for (int i = 0; i < 4; ++i)
            eraPre[i].coefficient = eraPost[i].coefficient = coefficient;
    }

    duckAttackCoefficient = nerio::dsp::onePoleCoefficientForTime (p.duckAttack * 0.001, sampleRate);
    duckReleaseCoefficient = nerio::dsp::onePoleCoefficientForTime (p.duckRelease * 0.001, sampleRate);
    duckDepthScale = p.duckAmount * 0.01f * 24.0f;

    const float balance = p.earlyLate * 0.01f * 1.5707964f;
    earlyLevel.setTarget (0.85f * std::cos (balance));
    tailLevel.setTarget (std::sin (balance));
    mix.setTarget (p.mix * 0.01f);
    width.setTarget (std::clamp (p.width * 0.01f, 0.0f, 2.0f));
    outputGain.setTarget (p.outTrim > -100.0f ? std::pow (10.0f, p.outTrim * 0.05f) : 0.0f);
    bypassMix.setTarget (p.bypass ? 1.0f : 0.0f);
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
    const bool mono = right == nullptr;

    if (! prepared)
    {
        // Nothing is sized yet: stay silent and publish nothing.
        std::fill (left, left + numSamples, 0.0f);
        if (right != nullptr)
            std::fill (right, right + numSamples, 0.0f);
        return;
    }

    applyParameters (parameters);

    const float levelStep = 1.0f / std::max (static_cast<float> (0.12 * sampleRate), 1.0f);
    const float freezeGoal = parameters.freeze ? 1.0f : 0.0f;
    const int kept = std::min (numSamples, maxBlockSize);

    double inPeak = 0.0, inSum = 0.0, outPeak = 0.0, outSum = 0.0;
    float wetSum = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = scrubNonFinite (left[i]);
        const float xR = mono ? xL : scrubNonFinite (right[i]);

        const float inAbs = std::max (std::abs (xL), std::abs (xR));
        inPeak = std::max (inPeak, static_cast<double> (inAbs));
        inSum += (static_cast<double> (xL) * xL + static_cast<double> (xR) * xR) * 0.5;

        // Ducker: a peak follower drives up to duckDepthScale dB of wet reduction.
        duckEnvelope += (inAbs - duckEnvelope) * (inAbs > duckEnvelope ? duckAttackCoefficient : duckReleaseCoefficient);
        const float depth = std::clamp (4.0f * duckEnvelope, 0.0f, 1.0f) * duckDepthScale;
        const float duckGain = depth > 0.01f ? std::pow (10.0f, -depth * 0.05f) : 1.0f;

        freezeState += (freezeGoal - freezeState) * freezeCoefficient;
        const float keep = 1.0f - freezeState;

        float pL, pR;
        predelay.process (xL, xR, pL, pR);

        float fL = pL, fR = pR;
        filters.processCuts (fL, fR);

        if (eraOn)
        {
            fL = eraPre[1].process (eraPre[0].process (fL));
            fR = eraPre[3].process (eraPre[2].process (fR));
        }

        float eL, eR;
        early.process (fL, fR, eL, eR);

        const float dL = diffusers[1].process (diffusers[0].process (fL, diffuserLength[0]), diffuserLength[1]) * keep;
        const float dR = diffusers[3].process (diffusers[2].process (fR, diffuserLength[2]), diffuserLength[3]) * keep;

        float tailL = 0.0f, tailR = 0.0f;

        for (int slot = 0; slot < 2; ++slot)
            if (level[slot] >= silentLevel || target[slot] >= 0.5f)
                runTank (tanks[slot], level[slot], target[slot], levelStep, dL, dR, tailL, tailR);

        // The plate and the nonlinear tank take the filtered, undiffused signal.
        const float kL = keep * fL, kR = keep * fR;

        if (level[plateTank] > silentLevel || target[plateTank] > 0.5f)
            runTank (plate, level[plateTank], target[plateTank], levelStep, kL, kR, tailL, tailR);

        if (level[nonlinTank] > silentLevel || target[nonlinTank] > 0.5f)
            runTank (nonlin, level[nonlinTank], target[nonlinTank], levelStep, kL, kR, tailL, tailR);

        const float tailGain = tailLevel.next();
        const float earlyGain = earlyLevel.next();
        float wL = tailGain * tailL + earlyGain * eL;
        float wR = tailGain * tailR + earlyGain * eR;

        if (eraOn)
        {
            wL = eraPost[1].process (eraPost[0].process (wL));
            wR = eraPost[3].process (eraPost[2].process (wR));
        }

        filters.processShelves (wL, wR);

        const float mid = (wL + wR) * 0.5f;
        const float side = (wL - wR) * 0.5f * width.next();
        float wetL = (mid + side) * duckGain;
        float wetR = (mid - side) * duckGain;

        if (mono)
            wetL = wetR = (wetL + wetR) * 0.70710677f;

        const float v = (wetL + wetR) * 0.5f;
        if (i < kept)
            wetScratch[static_cast<std::size_t> (i)] = v;
        wetSum += v * v;

        const float wetShare = mix.next();
        const float gain = outputGain.next();
        const float dryShare = bypassMix.next();

        float oL = (wetShare * wetL + (1.0f - wetShare) * xL) * gain;
        oL = scrubNonFinite (oL + dryShare * (xL - oL));
        left[i] = oL;

        float oR = oL;
        if (! mono)
        {
            oR = (wetShare * wetR + (1.0f - wetShare) * xR) * gain;
            oR = scrubNonFinite (oR + dryShare * (xR - oR));
            right[i] = oR;
        }

        outPeak = std::max (outPeak, static_cast<double> (std::max (std::abs (oL), std::abs (oR))));
        outSum += (static_cast<double> (oL) * oL + static_cast<double> (oR) * oR) * 0.5;
    }

    ring.push (wetScratch.data(), kept);

    meters.duckDb.store (std::clamp (4.0f * duckEnvelope, 0.0f, 1.0f) * duckDepthScale, std::memory_order_relaxed);
    meters.freezeAmount.store (freezeState, std::memory_order_relaxed);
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
