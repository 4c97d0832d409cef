#pragma once

#include "engine/AllpassDelay.h"
#include "engine/BandLossFilter.h"
#include "engine/DelayLine.h"
#include "engine/Modulators.h"
#include "engine/RegenerationLayer.h"
#include "engine/SignalMath.h"
#include "engine/SpaceProfiles.h"
#include "engine/TankParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The eight-line feedback delay network of Hall, Chamber, Room, Ambience,
    Cathedral and Nerio. The lines are mixed by a normalised 8 × 8 Hadamard
    matrix and recirculate through a per-line allpass and a per-line band loss
    filter; each line is modulated by its own random or sine modulator (plus a
    fast jitter in the older eras). Size changes glide, or crossfade line by
    line when they are large; freeze holds the lines still and lossless. The
    Nerio space's regeneration layer lives inside.

    prepare() allocates; everything else runs on the audio thread without
    allocating or locking. */
class FdnTank
{
public:
    static constexpr int numLines = 8;
    static constexpr int numBands = BandLossFilter::numBands;

    FdnTank() noexcept;

    /** Sizes every buffer for the rate and loads space 0. Allocates. */
    void prepare (double newSampleRate);

    /** Loads a space's profile (taken modulo 8) and clears the tank. */
    void loadSpace (int space) noexcept;

    /** Zeroes every line and filter state; lengths, modulators and gains stay. */
    void clear() noexcept;

    /** Once per block while the slot sounds or is about to: lengths, allpass and
        modulator settings, the band losses (refitted when a decay or the size
        moved) and the regeneration layer. */
    void setParameters (const TankParameters& p) noexcept;

    /** One stereo sample. */
    /** A block of samples, as process() one by one. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            process (inL[i], inR[i], outL[i], outR[i]);
    }

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        // Input diffusion: a mono blend through two allpasses, mixed in by bloom.
        const float y = inputAllpasses[1].process (inputAllpasses[0].process ((inL + inR) * 0.5f, inputLength[0]),
                                                   inputLength[1]);
        const float l = (1.0f - inputBlend) * inL + inputBlend * y;
        const float r = (1.0f - inputBlend) * inR + inputBlend * y;
        const float injection[numLines] { l, -l, l, -l, r, r, -r, -r };

        const float regenIn = regen.process (lineMean);
        const bool frozen = params.freeze > 0.999f;
        float tap[numLines];

        for (int i = 0; i < numLines; ++i)
        {
            if (crossfade[i] < 1.0f)
            {
                const float mu = nextModulation (i);
                const float c = crossfade[i];
                crossfade[i] = std::min (c + crossfadeStep, 1.0f);
                const float a = lines[i].readHermite (std::max (mu + currentLength[i], 1.0f));
                const float b = lines[i].readHermite (std::max (mu + previousLength[i], 1.0f));
                tap[i] = b + (3.0f - 2.0f * c) * c * c * (a - b);
            }
            else if (! frozen)
            {
                currentLength[i] += std::clamp (targetLength[i] - currentLength[i], -0.02f, 0.02f);
                const float mu = nextModulation (i);
                tap[i] = lines[i].readHermite (std::max (mu + currentLength[i], 1.0f));
            }
            else
            {
                tap[i] = lines[i].readInteger (static_cast<std::int32_t> (std::floor (currentLength[i])));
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

        for (int i = 0; i < numLines; ++i)
        {
            allpassCurrent[i] += std::clamp (allpassTarget[i] - allpassCurrent[i], -0.02f, 0.02f);
            const float u = tap[i] + 0.35f * injection[i] + regenIn * ((i & 1) == 0 ? 0.35f : -0.35f);
            const float v = frozen ? lineAllpasses[i].process (u, static_cast<std::int32_t> (std::floor (allpassCurrent[i])))
                                   : lineAllpasses[i].processHermite (u, allpassCurrent[i]);
            lines[i].write (nerio::dsp::flushTiny (lossFilters[i].process (v)));
        }
    }

    int getSpace() const noexcept { return currentSpace; }

    /** The size factor the lines really use: the requested size, capped so the
        mean loop stays within a quarter of the Mid decay. */
    float getEffectiveSize() const noexcept { return effectiveSize; }

    /** The gains (decibels) the last fit chose for a line's loss filter. */
    const float* getFittedGains (int line) const noexcept { return fittedGains[line]; }
    const BandLossFilter& getLossFilter (int line) const noexcept { return lossFilters[line]; }

private:
    /** The line's modulation in samples; advances its modulators. */
    float nextModulation (int i) noexcept
    {
        float mu = (profile.lfoKind != 0 ? sineLfo[i].next() : modLfo[i].next()) * modulationDepth;

        if (jitterDepth > 0.0001f)
            mu += jitterLfo[i].next() * jitterDepth;

        return mu;
    }

    /** In place: x = H·x/√8 with H the natural-order Sylvester Hadamard matrix. */
    static void hadamard (float* x) noexcept
    {
        for (int half = 1; half < numLines; half <<= 1)
            for (int i = 0; i < numLines; i += half << 1)
                for (int j = i; j < i + half; ++j)
                {
                    const float a = x[j];
                    const float b = x[j + half];
                    x[j] = a + b;
                    x[j + half] = a - b;
                }

        for (int i = 0; i < numLines; ++i)
            x[i] *= 0.353553385f;
    }

    /** Steps 1 to 4 of a load: the row, lengths, modulators and fit state. */
    void loadProfile (int space) noexcept;

    void refitLosses() noexcept;

    static constexpr float outputSignLeft[numLines] { 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f };
    static constexpr float outputSignRight[numLines] { 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f };

    double sampleRate = 48000.0;
    int currentSpace = 0;
    SpaceProfile profile = kSpaceProfiles[0];
    TankParameters params;

    DelayLine lines[numLines];
    AllpassDelay lineAllpasses[numLines];
    std::int32_t allpassLength[numLines] {};
    float allpassCurrent[numLines] {}, allpassTarget[numLines] {};
    float baseLength[numLines] {}, currentLength[numLines] {}, targetLength[numLines] {}, previousLength[numLines] {};
    float crossfade[numLines] {};
    float crossfadeStep = 1.0f / 2880.0f;

    RandomLfo modLfo[numLines];
    SineLfo sineLfo[numLines];
    RandomLfo jitterLfo[numLines];

    BandLossFilter lossFilters[numLines];
    float lossGains[numLines][numBands] {};
    float fittedGains[numLines][numBands] {};
    float fittedDecay[numBands] {};
    float fittedSize = 1.0f;
    float effectiveSize = 1.0f;
    bool fitted = false;

    AllpassDelay inputAllpasses[2];
    std::int32_t inputLength[2] {};
    float inputBlend = 0.425f;
    float outputGain[numLines] {};

    float depthBase = 7.0f, modulationDepth = 7.0f, jitterDepth = 0.0f;

    RegenerationLayer regen;
    float lineMean = 0.0f;
};
