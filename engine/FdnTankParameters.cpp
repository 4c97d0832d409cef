#include "engine/FdnTank.h"

// The eight-line tank's block-rate side: what one parameter snapshot sets,
// stage by stage, and the refit of the band losses.

void FdnTank::setParameters (const TankParameters& p) noexcept
{
    // In the order the signal meets them: input diffusion, the lines and their
    // modulation, the line allpasses, the band losses, the output taps and the
    // regeneration that feeds back in.
    params = p;
    const float midDecay = std::max (p.bandDecay[2], 0.05f);

    setInput (p.diffusion, p.bloom);
    setLineLengths (p.sizeScale, midDecay, p.freeze > 0.5f);
    setModulation (p.rateScale, p.depthScale, p.freeze, p.eraAmount);
    setLineAllpasses (p.diffusion, midDecay);
    setLosses();
    setOutputWeights (p.bloom);
    regen.setParameters (p);

    // The stages above set targets; the samples run on values gliding to them.
    loopGlide.setTargets (glideTarget);
    applyLoopGlide();
}

void FdnTank::setInput (float diffusion, float bloom) noexcept
{
    glideTarget[glideInput] = 0.1f + 0.55f * diffusion;
    glideTarget[glideInput + 1] = -(0.1f + 0.5f * diffusion);
    glideTarget[glideBlend] = 0.85f * bloom;
}

void FdnTank::setLineLengths (float sizeScale, float midDecay, bool holdLengths) noexcept
{
    // The mean loop never exceeds a quarter of the Mid decay: a longer loop
    // could not reach its decay with fewer than four passes.
    float lengthSum = 0.0f;
    for (float length : baseLength)
        lengthSum += length;

    const float meanLine = static_cast<float> (lengthSum / (8.0 * sampleRate));
    const float cap = midDecay / (4.0f * std::max (meanLine, 0.001f));
    effectiveSize = std::max (std::min (sizeScale, cap), 0.35f);

    for (int i = 0; i < numLines; ++i)
    {
        const float wanted = holdLengths ? std::round (currentLength[i]) : baseLength[i] * effectiveSize;
        allpassTarget[i] = static_cast<float> (allpassLength[i]);

        if (justLoaded)
        {
            // A freshly loaded tank is silent: its lines take their size at once.
            currentLength[i] = targetLength[i] = previousLength[i] = std::max (wanted, 4.0f);
        }
        else if (crossfade[i] >= 1.0f)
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

    justLoaded = false;
}

void FdnTank::setModulation (float rateScale, float depthScale, float freeze, float eraAmount) noexcept
{
    for (int i = 0; i < numLines; ++i)
    {
        const float rate = (1.0f + 0.11f * static_cast<float> (i)) * profile.lfoRate * rateScale;

        if (profile.lfoKind != 0)
            sineLfo.setRate (i, rate);
        else
            modLfo.setRate (i, rate);
    }

    glideTarget[glideDepth] = depthScale * depthBase * (1.0f - freeze);
    glideTarget[glideJitter] = static_cast<float> (sampleRate / 48000.0) * 1.5f * eraAmount;
}

void FdnTank::setLineAllpasses (float diffusion, float midDecay) noexcept
{
    const float diffusionLimit = 0.25f + 0.45f * diffusion;

    for (int i = 0; i < numLines; ++i)
    {
        const float seconds = allpassTarget[i] / static_cast<float> (sampleRate);
        const float g = std::min (nerio::dsp::allpassGainForDecay (seconds, 0.25f * midDecay), diffusionLimit);
        glideTarget[glideAllpass + i] = (i & 1) == 0 ? g : -g;
    }
}

void FdnTank::setLosses() noexcept
{
    const float depth = glideTarget[glideDepth] + glideTarget[glideJitter];

    if (losses.refitDue (params.bandDecay, effectiveSize, depth))
        refitLosses (depth);

    // Freeze fades the losses out so the loop sustains. The broadband gain
    // glides with the rest (applyLoopGlide puts it back after setLane).
    losses.glide (1.0f - params.freeze, [this] (int i, const float* gainsDb)
    {
        lossFilters[i].setGains (gainsDb);
        loss.setLane (i, lossFilters[i]);
        glideTarget[glideBroadband + i] = lossFilters[i].getBroadbandGain();
    });

    loss.flushStates();
}

void FdnTank::setOutputWeights (float bloom) noexcept
{
    for (int i = 0; i < numLines; ++i)
    {
        const float shortWeight = 1.15f - 0.05f * static_cast<float> (i);
        const float longWeight = 0.80f + 0.05f * static_cast<float> (i);
        glideTarget[glideOutput + i] = shortWeight + (longWeight - shortWeight) * bloom;
    }
}

void FdnTank::refitLosses (float depth) noexcept
{
    losses.markFitted (params.bandDecay, effectiveSize, depth);

    for (int i = 0; i < numLines; ++i)
    {
        // Samples once around the loop: the line plus its allpass.
        const float length = baseLength[i] * effectiveSize;
        const float loop = length + allpassTarget[i];
        float targets[numBands];

        for (int b = 0; b < numBands; ++b)
            targets[b] = nerio::dsp::lossPerPassDb (loop, params.bandDecay[b], static_cast<float> (sampleRate));

        // The line's moving read already loses some highs each pass.
        readLoss.compensate (targets, length, depth);

        lossFilters[i].fitGains (targets, losses.fitFor (i));
    }
}
