#include "engine/FdnTank.h"

using nerio::dsp::oddLength;
using nerio::dsp::twoPi;

FdnTank::FdnTank() noexcept
{
    loadProfile (0);

    for (int i = 0; i < numLines; ++i)
        outputGain[i] = 1.0f;

    depthBase = modulationDepth = 7.0f;
}

void FdnTank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    float maxLineMs = 0.0f, maxAllpassMs = 0.0f, maxDepthSamples = 0.0f;

    for (const auto& row : kSpaceProfiles)
    {
        for (int i = 0; i < numLines; ++i)
        {
            maxLineMs = std::max (maxLineMs, row.lineMs[i]);
            maxAllpassMs = std::max (maxAllpassMs, row.allpassMs[i]);
        }

        maxDepthSamples = std::max (maxDepthSamples, row.depthSamples);
    }

    crossfadeStep = 1.0f / static_cast<float> (0.06 * sampleRate);

    // Twice the longest line (size 200 %) plus three times the deepest modulation.
    const auto lineRoom = oddLength (maxLineMs * 2.0f, sampleRate)
                        + static_cast<std::int32_t> (std::ceil (3.0f * maxDepthSamples * static_cast<float> (sampleRate / 48000.0)))
                        + 36;
    const auto allpassRoom = oddLength (maxAllpassMs * 2.0f, sampleRate) + 20;

    for (int i = 0; i < numLines; ++i)
    {
        lines[i].prepare (lineRoom);
        lineAllpasses[i].prepare (allpassRoom);
        lossFilters[i].prepare (sampleRate);
    }

    inputLength[0] = oddLength (9.5, sampleRate);
    inputLength[1] = nerio::dsp::oddLengthFromSamples (static_cast<double> (0.0137f) * sampleRate);

    for (int a = 0; a < 2; ++a)
        inputAllpasses[a].prepare (inputLength[a] + 12);

    regen.prepare (sampleRate);
    loadSpace (0);
}

void FdnTank::loadProfile (int space) noexcept
{
    currentSpace = space & 7;
    profile = kSpaceProfiles[currentSpace];

    for (int i = 0; i < numLines; ++i)
    {
        allpassLength[i] = oddLength (profile.allpassMs[i], sampleRate);
        allpassCurrent[i] = allpassTarget[i] = static_cast<float> (allpassLength[i]);
        baseLength[i] = currentLength[i] = targetLength[i] = previousLength[i]
            = static_cast<float> (oddLength (profile.lineMs[i], sampleRate));
        crossfade[i] = 1.0f;

        const auto index = static_cast<float> (i);

        if (profile.lfoKind != 0)
        {
            sineLfo[i].sampleRate = sampleRate;
            sineLfo[i].phase = index * 0.125f;
            sineLfo[i].setRate ((1.0f + 0.11f * index) * profile.lfoRate);
        }
        else
        {
            const float f = std::max ((1.0f + 0.13f * index) * profile.lfoRate, 0.01f);
            auto& lfo = modLfo[i];
            lfo.sampleRate = sampleRate;
            lfo.hold = lfo.countdown = std::max (static_cast<std::int32_t> (std::floor (sampleRate / f)), 1);
            lfo.coefficient = 1.0f - std::exp (static_cast<float> (-2.0 * twoPi * f / sampleRate));
            lfo.seed (profile.seed + static_cast<std::uint32_t> (i) * 0x68E31DA4u);
        }

        // A fast, faint random wobble for the older eras.
        auto& jitter = jitterLfo[i];
        jitter.sampleRate = sampleRate;
        jitter.hold = jitter.countdown = std::max (static_cast<std::int32_t> (std::floor (sampleRate / 700.0)), 1);
        jitter.coefficient = 1.0f - std::exp (static_cast<float> (-twoPi * 1400.0 / sampleRate));
        jitter.seed ((static_cast<std::uint32_t> (i) + 0x1234567u) ^ profile.seed);

        for (int b = 0; b < numBands; ++b)
            lossGains[i][b] = fittedGains[i][b] = 0.0f;
    }

    depthBase = profile.depthSamples * static_cast<float> (sampleRate / 48000.0);
    fitted = false;

    for (auto& d : fittedDecay)
        d = -1.0f;
}

void FdnTank::loadSpace (int space) noexcept
{
    loadProfile (space);
    clear();
}

void FdnTank::clear() noexcept
{
    for (int i = 0; i < numLines; ++i)
    {
        lines[i].clear();
        lineAllpasses[i].clear();
        lossFilters[i].clear();
    }

    inputAllpasses[0].clear();
    inputAllpasses[1].clear();
    regen.clear();
    lineMean = 0.0f;
}

void FdnTank::setParameters (const TankParameters& p) noexcept
{
    params = p;
    const float midDecay = std::max (p.bandDecay[2], 0.05f);

    // The mean loop never exceeds a quarter of the Mid decay: a longer loop
    // could not reach its decay with fewer than four passes.
    float lengthSum = 0.0f;
    for (float length : baseLength)
        lengthSum += length;

    const float meanLine = static_cast<float> (lengthSum / (8.0 * sampleRate));
    const float cap = midDecay / (4.0f * std::max (meanLine, 0.001f));
    effectiveSize = std::max (std::min (p.sizeScale, cap), 0.35f);

    const bool holdLengths = p.freeze > 0.5f;

    for (int i = 0; i < numLines; ++i)
    {
        const float wanted = holdLengths ? std::round (currentLength[i]) : baseLength[i] * effectiveSize;
        allpassTarget[i] = static_cast<float> (allpassLength[i]);

        if (crossfade[i] >= 1.0f)
        {
            const float h = std::max (wanted, 4.0f);

            if (std::abs (h - targetLength[i]) > 0.25f)
            {
                targetLength[i] = h;

                // Large jumps crossfade; small ones glide (in process).
                if (std::abs (h - currentLength[i]) > 32.0f)
                {
                    previousLength[i] = currentLength[i];
                    currentLength[i] = h;
                    crossfade[i] = 0.0f;
                }
            }
        }
    }

    const float diffusionLimit = 0.25f + 0.45f * p.diffusion;

    for (int i = 0; i < numLines; ++i)
    {
        const float seconds = allpassTarget[i] / static_cast<float> (sampleRate);
        const float g = std::min (std::pow (10.0f, -3.0f * seconds / (0.25f * midDecay)), diffusionLimit);
        lineAllpasses[i].setCoefficient ((i & 1) == 0 ? g : -g);
    }

    inputAllpasses[0].setCoefficient (0.1f + 0.55f * p.diffusion);
    inputAllpasses[1].setCoefficient (-(0.1f + 0.5f * p.diffusion));

    for (int i = 0; i < numLines; ++i)
    {
        const float rate = (1.0f + 0.11f * static_cast<float> (i)) * profile.lfoRate * p.rateScale;

        if (profile.lfoKind != 0)
            sineLfo[i].setRate (rate);
        else
            modLfo[i].setRate (rate);
    }

    modulationDepth = p.depthScale * depthBase * (1.0f - p.freeze);
    jitterDepth = static_cast<float> (sampleRate / 48000.0) * 1.5f * p.eraAmount;

    bool refit = ! fitted || std::abs (effectiveSize - fittedSize) > 0.002f;

    for (int b = 0; b < numBands; ++b)
        refit = refit || std::abs (p.bandDecay[b] - fittedDecay[b]) > 0.002f * fittedDecay[b];

    if (refit)
        refitLosses();

    // Applied gains glide toward the fit so a refit never clicks; freeze fades
    // the losses out so the loop sustains.
    const float keep = 1.0f - p.freeze;

    for (int i = 0; i < numLines; ++i)
    {
        float applied[numBands];

        for (int b = 0; b < numBands; ++b)
        {
            lossGains[i][b] += (fittedGains[i][b] - lossGains[i][b]) * 0.35f;
            applied[b] = lossGains[i][b] * keep;
        }

        lossFilters[i].setGains (applied);
        lossFilters[i].flushStates();
    }

    for (int i = 0; i < numLines; ++i)
    {
        const float shortWeight = 1.15f - 0.05f * static_cast<float> (i);
        const float longWeight = 0.80f + 0.05f * static_cast<float> (i);
        outputGain[i] = shortWeight + (longWeight - shortWeight) * p.bloom;
    }

    inputBlend = 0.85f * p.bloom;

    regen.setParameters (p);
}

void FdnTank::refitLosses() noexcept
{
    for (int b = 0; b < numBands; ++b)
        fittedDecay[b] = params.bandDecay[b];

    fittedSize = effectiveSize;
    fitted = true;

    for (int i = 0; i < numLines; ++i)
    {
        // Samples once around the loop: the line plus its allpass.
        const float loop = baseLength[i] * effectiveSize + allpassTarget[i];
        float targets[numBands];

        for (int b = 0; b < numBands; ++b)
            targets[b] = -60.0f * loop / static_cast<float> (std::max (params.bandDecay[b], 0.05f) * sampleRate);

        lossFilters[i].fitGains (targets, fittedGains[i]);
    }
}
