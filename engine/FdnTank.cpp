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

    lines.prepare (lineRoom, this, lanePlacement);
    lineAllpasses.prepare (allpassRoom, this, lanePlacement);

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
            sineLfo.sampleRate = sampleRate;
            sineLfo.phase[i] = index * 0.125f;
            sineLfo.setRate (i, (1.0f + 0.11f * index) * profile.lfoRate);
        }
        else
        {
            const float f = std::max ((1.0f + 0.13f * index) * profile.lfoRate, 0.01f);
            modLfo.sampleRate = sampleRate;
            modLfo.hold[i] = modLfo.countdown[i] = std::max (static_cast<std::int32_t> (std::floor (sampleRate / f)), 1);
            modLfo.coefficient[i] = 1.0f - std::exp (static_cast<float> (-2.0 * twoPi * f / sampleRate));
            modLfo.seed (i, profile.seed + static_cast<std::uint32_t> (i) * 0x68E31DA4u);
        }

        // A fast, faint random wobble for the older eras.
        jitterLfo.sampleRate = sampleRate;
        jitterLfo.hold[i] = jitterLfo.countdown[i] = std::max (static_cast<std::int32_t> (std::floor (sampleRate / 700.0)), 1);
        jitterLfo.coefficient[i] = 1.0f - std::exp (static_cast<float> (-twoPi * 1400.0 / sampleRate));
        jitterLfo.seed (i, (static_cast<std::uint32_t> (i) + 0x1234567u) ^ profile.seed);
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

namespace
{
    using nerio::dsp::Lanes;

    /** x = H·x/√8 with H the natural-order Sylvester Hadamard matrix: three
        butterfly stages, each adding and subtracting lanes `half` apart. */
    inline __attribute__ ((always_inline)) Lanes hadamard (Lanes x) noexcept
    {
        using Index = std::int32_t __attribute__ ((vector_size (32)));

        const auto stage = [] (Lanes v, Index first, Index second, Index pick) __attribute__ ((always_inline))
        {
            const Lanes a = __builtin_shuffle (v, first), b = __builtin_shuffle (v, second);
            return __builtin_shuffle (a + b, a - b, pick);
        };

        x = stage (x, Index { 0, 0, 2, 2, 4, 4, 6, 6 }, Index { 1, 1, 3, 3, 5, 5, 7, 7 }, Index { 0, 9, 2, 11, 4, 13, 6, 15 });
        x = stage (x, Index { 0, 1, 0, 1, 4, 5, 4, 5 }, Index { 2, 3, 2, 3, 6, 7, 6, 7 }, Index { 0, 1, 10, 11, 4, 5, 14, 15 });
        x = stage (x, Index { 0, 1, 2, 3, 0, 1, 2, 3 }, Index { 4, 5, 6, 7, 4, 5, 6, 7 }, Index { 0, 1, 2, 3, 12, 13, 14, 15 });
        return x * 0.353553385f;
    }

    constexpr float regenSign[FdnTank::numLines] { 0.35f, -0.35f, 0.35f, -0.35f, 0.35f, -0.35f, 0.35f, -0.35f };
}

template <bool steady>
inline __attribute__ ((always_inline)) void FdnTank::step (float inL, float inR, float y, float* weightedColumns, int k) noexcept
{
    using nerio::dsp::loadLanes;
    using nerio::dsp::storeLanes;

    // The input, with its diffused mono blend y mixed in by bloom.
    const float l = (1.0f - inputBlend) * inL + inputBlend * y;
    const float r = (1.0f - inputBlend) * inR + inputBlend * y;
    const Lanes injection { l, -l, l, -l, r, r, -r, -r };

    const float regenIn = regen.process (lineMean);
    const bool frozen = ! steady && params.freeze > 0.999f;
    Lanes tap;

    if (! frozen)
    {
        // Every line reads at its modulated, gliding length; a line in a
        // crossfade holds its new length and blends in from its old one.
        const Lanes mu = nextModulationLanes();

        const Lanes length = loadLanes (currentLength);
        Lanes glided = length + nerio::dsp::clampLanes (loadLanes (targetLength) - length, -0.02f, 0.02f);

        // Under size automation every line is usually in a crossfade, so the
        // old reads and blends run in all lanes at once and each lane keeps
        // its own result only where it fades.
        const Lanes c = loadLanes (crossfade);
        const auto fading = c < 1.0f;

        if constexpr (! steady)
            glided = fading ? length : glided;

        storeLanes (currentLength, glided);
        tap = lines.readHermiteLanes (nerio::dsp::maxLanes (mu + glided, 1.0f));

        if constexpr (! steady)
        {
            const Lanes next = c + crossfadeStep;
            storeLanes (crossfade, fading ? (1.0f < next ? Lanes {} + 1.0f : next) : c);
            const Lanes b = lines.readHermiteLanes (nerio::dsp::maxLanes (mu + loadLanes (previousLength), 1.0f));
            tap = fading ? b + (3.0f - 2.0f * c) * c * c * (tap - b) : tap;
        }
    }
    else
    {
        // Frozen: the lines hold still; a crossfade under way completes.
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
            else
            {
                tap[i] = lines.readInteger (i, static_cast<std::int32_t> (std::floor (currentLength[i])));
            }
        }
    }

    // The weighted taps wait for the outputs, which add them over the
    // stretch; the mean (lane after lane, in line order) is only heard by a
    // running regeneration, and otherwise taken from the stretch's last sample.
    const Lanes weighted = tap * loadLanes (outputGain);

    for (int i = 0; i < numLines; ++i)
        weightedColumns[i * maxStretch + k] = weighted[i];

    if (regenActive)
        lineMean = meanOf (tap);
    else
        nerio::dsp::storeLanes (lastTap, tap);

    tap = hadamard (tap);

    Lanes position = loadLanes (allpassCurrent);
    position += nerio::dsp::clampLanes (loadLanes (allpassTarget) - position, -0.02f, 0.02f);
    storeLanes (allpassCurrent, position);

    Lanes delayed {};

    if (frozen || (steady && allpassesWhole))
    {
        // A Hermite read at a whole-number delay is the stored sample itself.
        for (int i = 0; i < numLines; ++i)
            delayed[i] = lineAllpasses.readInteger (i, static_cast<std::int32_t> (std::floor (position[i])));
    }
    else
    {
        delayed = lineAllpasses.readHermiteLanes (nerio::dsp::maxLanes (position, 1.0f));
    }

    // The line allpasses (storing near-silence as 0, like every recirculating
    // path), then the band losses, section by section in all lanes at once.
    const Lanes gain = loadLanes (allpassGain);
    const Lanes u = tap + 0.35f * injection + regenIn * loadLanes (regenSign);
    const Lanes v = u + gain * delayed;
    float stored[numLines];

    storeLanes (stored, nerio::dsp::flushTinyLanes (v));
    lineAllpasses.write (stored);

    storeLanes (stored, nerio::dsp::flushTinyLanes (loss.process (delayed - gain * v)));
    lines.write (stored);
}

template <bool steady>
inline __attribute__ ((always_inline)) void FdnTank::run (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    float diffused[maxStretch], weightedColumns[numLines * maxStretch];
    regenActive = regen.isActive();

    for (int start = 0; start < numSamples; start += maxStretch)
    {
        const int n = std::min (maxStretch, numSamples - start);

        // Input diffusion: a mono blend through two allpasses, each run over the stretch.
        for (int i = 0; i < n; ++i)
            diffused[i] = (inL[start + i] + inR[start + i]) * 0.5f;

        inputAllpasses[0].processBlock (diffused, diffused, n, inputLength[0]);
        inputAllpasses[1].processBlock (diffused, diffused, n, inputLength[1]);

        for (int i = 0; i < n; ++i)
            step<steady> (inL[start + i], inR[start + i], diffused[i], weightedColumns, i);

        if (! regenActive)
            lineMean = meanOf (lastTap);

        // Each output adds its lines in line order, over the whole stretch at once.
        float* left = outL + start;
        float* right = outR + start;
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);

        for (int line = 0; line < numLines; ++line)
        {
            const float* column = weightedColumns + line * maxStretch;

            for (int i = 0; i < n; ++i)
            {
                left[i] += outputSignLeft[line] * column[i];
                right[i] += outputSignRight[line] * column[i];
            }
        }

        for (int i = 0; i < n; ++i)
        {
            left[i] = 0.4f * left[i];
            right[i] = 0.4f * right[i];
        }
    }
}

template <bool steady>
void FdnTank::runBaseline (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    run<steady> (inL, inR, outL, outR, numSamples);
}

template <bool steady>
#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2")))
#endif
void FdnTank::runWide (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    run<steady> (inL, inR, outL, outR, numSamples);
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

    const bool wide = nerio::dsp::useWideInstructions();

    if (steady)
        wide ? runWide<true> (inL, inR, outL, outR, numSamples) : runBaseline<true> (inL, inR, outL, outR, numSamples);
    else
        wide ? runWide<false> (inL, inR, outL, outR, numSamples) : runBaseline<false> (inL, inR, outL, outR, numSamples);
}
