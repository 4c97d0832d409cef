#include "engine/FdnTank.h"

#include "engine/WideInstructions.h"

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

    lines.prepare (lineRoom);
    lineAllpasses.prepare (allpassRoom);

    losses.prepare (sampleRate);
    readLoss.prepare (sampleRate);
    loopGlide.prepare (sampleRate, loopGlideSeconds);

    for (int i = 0; i < numLines; ++i)
    {
        lossFilters[i].prepare (sampleRate);
        loss.setLane (i, lossFilters[i]);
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
    }

    depthBase = profile.depthSamples * static_cast<float> (sampleRate / 48000.0);
    losses.forget();
    justLoaded = true;
}

void FdnTank::loadSpace (int space) noexcept
{
    loadProfile (space);
    clear();
}

void FdnTank::clear() noexcept
{
    lines.clear();
    lineAllpasses.clear();
    loss.clear();

    inputAllpasses[0].clear();
    inputAllpasses[1].clear();
    regen.clear();
    lineMean = 0.0f;

    // A cleared tank holds nothing a step could click on.
    loopGlide.snap();
}

void FdnTank::applyLoopGlide() noexcept
{
    for (int i = 0; i < numLines; ++i)
    {
        allpassGain[i] = loopGlide.get (glideAllpass + i);
        loss.gain[i] = loopGlide.get (glideBroadband + i);
        outputGain[i] = loopGlide.get (glideOutput + i);
    }

    modulationDepth = loopGlide.get (glideDepth);
    jitterDepth = loopGlide.get (glideJitter);
    inputAllpasses[0].setCoefficient (loopGlide.get (glideInput));
    inputAllpasses[1].setCoefficient (loopGlide.get (glideInput + 1));
    inputBlend = loopGlide.get (glideBlend);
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

    const float diffusionLimit = 0.25f + 0.45f * p.diffusion;
    float loopTargets[LoopGlide::size];

    for (int i = 0; i < numLines; ++i)
    {
        const float seconds = allpassTarget[i] / static_cast<float> (sampleRate);
        const float g = std::min (nerio::dsp::allpassGainForDecay (seconds, 0.25f * midDecay), diffusionLimit);
        loopTargets[glideAllpass + i] = (i & 1) == 0 ? g : -g;
    }

    loopTargets[glideInput] = 0.1f + 0.55f * p.diffusion;
    loopTargets[glideInput + 1] = -(0.1f + 0.5f * p.diffusion);

    for (int i = 0; i < numLines; ++i)
    {
        const float rate = (1.0f + 0.11f * static_cast<float> (i)) * profile.lfoRate * p.rateScale;

        if (profile.lfoKind != 0)
            sineLfo[i].setRate (rate);
        else
            modLfo[i].setRate (rate);
    }

    loopTargets[glideDepth] = p.depthScale * depthBase * (1.0f - p.freeze);
    loopTargets[glideJitter] = static_cast<float> (sampleRate / 48000.0) * 1.5f * p.eraAmount;
    const float depth = loopTargets[glideDepth] + loopTargets[glideJitter];

    if (losses.refitDue (p.bandDecay, effectiveSize, depth))
        refitLosses (depth);

    // Freeze fades the losses out so the loop sustains.
    losses.glide (1.0f - p.freeze, [this] (int i, const float* gainsDb)
    {
        lossFilters[i].setGains (gainsDb);
        loss.setLane (i, lossFilters[i]);
        broadbandTarget[i] = lossFilters[i].getBroadbandGain();
    });

    std::copy (std::begin (broadbandTarget), std::end (broadbandTarget), loopTargets + glideBroadband);

    loss.flushStates();

    for (int i = 0; i < numLines; ++i)
    {
        const float shortWeight = 1.15f - 0.05f * static_cast<float> (i);
        const float longWeight = 0.80f + 0.05f * static_cast<float> (i);
        loopTargets[glideOutput + i] = shortWeight + (longWeight - shortWeight) * p.bloom;
    }

    loopTargets[glideBlend] = 0.85f * p.bloom;
    loopGlide.setTargets (loopTargets);
    applyLoopGlide();

    regen.setParameters (p);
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

namespace
{
    /** In place: x = H·x/√8 with H the natural-order Sylvester Hadamard matrix. */
    inline void hadamard (float* x) noexcept
    {
        for (int half = 1; half < FdnTank::numLines; half <<= 1)
            for (int i = 0; i < FdnTank::numLines; i += half << 1)
                for (int j = i; j < i + half; ++j)
                {
                    const float a = x[j];
                    const float b = x[j + half];
                    x[j] = a + b;
                    x[j + half] = a - b;
                }

        for (int i = 0; i < FdnTank::numLines; ++i)
            x[i] *= 0.353553385f;
    }
}

template <bool steady>
inline __attribute__ ((always_inline)) void FdnTank::step (float inL, float inR, float& outL, float& outR) noexcept
{
    // Input diffusion: a mono blend through two allpasses, mixed in by bloom.
    const float y = inputAllpasses[1].process (inputAllpasses[0].process ((inL + inR) * 0.5f, inputLength[0]),
                                               inputLength[1]);
    const float l = (1.0f - inputBlend) * inL + inputBlend * y;
    const float r = (1.0f - inputBlend) * inR + inputBlend * y;
    const float injection[numLines] { l, -l, l, -l, r, r, -r, -r };

    const float regenIn = regen.process (lineMean);
    const bool frozen = ! steady && params.freeze > 0.999f;
    float tap[numLines];

    if constexpr (steady)
    {
        float mu[numLines];

        for (int i = 0; i < numLines; ++i)
            mu[i] = nextModulation (i);

        for (int i = 0; i < numLines; ++i)
            currentLength[i] += std::clamp (targetLength[i] - currentLength[i], -0.02f, 0.02f);

        float delay[numLines];

        for (int i = 0; i < numLines; ++i)
            delay[i] = std::max (mu[i] + currentLength[i], 1.0f);

        lines.readHermiteLanes (delay, tap);
    }
    else
    {
        for (int i = 0; i < numLines; ++i)
        {
            if (crossfade[i] < 1.0f)
            {
                const float mu = nextModulation (i);
                const float c = crossfade[i];
                crossfade[i] = std::min (c + crossfadeStep, 1.0f);
                const float a = lines.readHermite (i, std::max (mu + currentLength[i], 1.0f));
                const float b = lines.readHermite (i, std::max (mu + previousLength[i], 1.0f));
                tap[i] = b + (3.0f - 2.0f * c) * c * c * (a - b);
            }
            else if (! frozen)
            {
                currentLength[i] += std::clamp (targetLength[i] - currentLength[i], -0.02f, 0.02f);
                const float mu = nextModulation (i);
                tap[i] = lines.readHermite (i, std::max (mu + currentLength[i], 1.0f));
            }
            else
            {
                tap[i] = lines.readInteger (i, static_cast<std::int32_t> (std::floor (currentLength[i])));
            }
        }
    }

    float sumL = 0.0f, sumR = 0.0f, sum = 0.0f;

    for (int i = 0; i < numLines; ++i)
    {
        const float weighted = tap[i] * outputGain[i];
        sumL += outputSignLeft[i] * weighted;
        sumR += outputSignRight[i] * weighted;
        sum += tap[i];
    }

    outL = 0.4f * sumL;
    outR = 0.4f * sumR;
    lineMean = sum / 8.0f;

    hadamard (tap);

    float delayed[numLines];

    for (int i = 0; i < numLines; ++i)
        allpassCurrent[i] += std::clamp (allpassTarget[i] - allpassCurrent[i], -0.02f, 0.02f);

    if (frozen || (steady && allpassesWhole))
    {
        // A Hermite read at a whole-number delay is the stored sample itself.
        for (int i = 0; i < numLines; ++i)
            delayed[i] = lineAllpasses.readInteger (i, static_cast<std::int32_t> (std::floor (allpassCurrent[i])));
    }
    else
    {
        for (int i = 0; i < numLines; ++i)
            delayed[i] = lineAllpasses.readHermite (i, allpassCurrent[i]);
    }

    // The line allpasses (storing near-silence as 0, like every recirculating
    // path), then the band losses, section by section in all lanes at once.
    float stored[numLines], x[numLines];

    for (int i = 0; i < numLines; ++i)
    {
        const float u = tap[i] + 0.35f * injection[i] + regenIn * ((i & 1) == 0 ? 0.35f : -0.35f);
        const float v = u + allpassGain[i] * delayed[i];
        stored[i] = nerio::dsp::flushTiny (v);
        x[i] = delayed[i] - allpassGain[i] * v;
    }

    lineAllpasses.write (stored);

    for (int k = 0; k < nerio::dsp::LossLanes::numSections; ++k)
        for (int i = 0; i < numLines; ++i)
        {
            const float out = loss.b0[k][i] * x[i] + loss.s1[k][i];
            loss.s1[k][i] = loss.b1[k][i] * x[i] - loss.a1[k][i] * out + loss.s2[k][i];
            loss.s2[k][i] = loss.b2[k][i] * x[i] - loss.a2[k][i] * out;
            x[i] = out;
        }

    for (int i = 0; i < numLines; ++i)
        stored[i] = nerio::dsp::flushTiny (x[i] * loss.gain[i]);

    lines.write (stored);
}

template <bool steady>
inline __attribute__ ((always_inline)) void FdnTank::run (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; ++n)
        step<steady> (inL[n], inR[n], outL[n], outR[n]);
}

void FdnTank::runBaseline (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    run<true> (inL, inR, outL, outR, numSamples);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2")))
#endif
void FdnTank::runWide (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    run<true> (inL, inR, outL, outR, numSamples);
}

void FdnTank::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    losses.advance (numSamples);

    // While the settings glide they move every LoopGlide::stretch samples of
    // the tank's own count, so any split into blocks gives the same samples.
    for (int start = 0; start < numSamples;)
    {
        int n = numSamples - start;

        if (loopGlide.isMoving())
        {
            if (glideCountdown <= 0)
            {
                loopGlide.advance (LoopGlide::stretch);
                applyLoopGlide();
                glideCountdown = LoopGlide::stretch;
            }

            n = std::min (n, glideCountdown);
            glideCountdown -= n;
        }
        else
        {
            glideCountdown = 0;   // the next glide steps at once
        }

        processStretch (inL + start, inR + start, outL + start, outR + start, n);
        start += n;
    }
}

void FdnTank::processStretch (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    bool steady = params.freeze <= 0.999f;
    allpassesWhole = true;

    for (int i = 0; i < numLines; ++i)
    {
        steady = steady && crossfade[i] >= 1.0f;
        allpassesWhole = allpassesWhole && allpassCurrent[i] == allpassTarget[i]
                      && allpassTarget[i] == std::floor (allpassTarget[i]);
    }

    if (! steady)
        run<false> (inL, inR, outL, outR, numSamples);
    else if (nerio::dsp::useWideInstructions())
        runWide (inL, inR, outL, outR, numSamples);
    else
        runBaseline (inL, inR, outL, outR, numSamples);
}
