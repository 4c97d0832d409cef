#pragma once

#include "engine/AllpassDelay.h"
#include "engine/BandLossFilter.h"
#include "engine/DelayLine.h"
#include "engine/FdnLanes.h"
#include "engine/FittedLosses.h"
#include "engine/GlidingValues.h"
#include "engine/HermiteReadLoss.h"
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

    /** A block of samples. The eight lines run as eight lanes of one
        instruction stream (AVX2 where the processor has it); the result is the
        same either way. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    /** One stereo sample. */
    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        processBlock (&inL, &inR, &outL, &outR, 1);
    }

    int getSpace() const noexcept { return currentSpace; }

    /** The size factor the lines really use: the requested size, capped so the
        mean loop stays within a quarter of the Mid decay. */
    float getEffectiveSize() const noexcept { return effectiveSize; }

    /** The gains (decibels) the last fit chose for a line's loss filter. */
    const float* getFittedGains (int line) const noexcept { return losses.getFitted (line); }
    const BandLossFilter& getLossFilter (int line) const noexcept { return lossFilters[line]; }

private:
    /** One sample with its diffused mono input y: its weighted taps go to
        column k of weightedColumns (eight columns of maxStretch); `steady` when
        no line crossfades and the tank is not frozen. */
    template <bool steady>
    void step (float inL, float inR, float y, float* weightedColumns, int k) noexcept;

    /** The taps' mean, added lane after lane in line order. */
    template <typename Taps>
    static float meanOf (const Taps& tap) noexcept
    {
        float sum = 0.0f;
        for (int i = 0; i < numLines; ++i)
            sum += tap[i];
        return sum / 8.0f;
    }

    static constexpr int maxStretch = 128;

    template <bool steady>
    void run (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    /** The line's modulation in samples; advances its modulators. */
    float nextModulation (int i) noexcept
    {
        float mu = (profile.lfoKind != 0 ? sineLfo.next (i) : modLfo.next (i)) * modulationDepth;

        if (jitterDepth > 0.0001f)
            mu += jitterLfo.next (i) * jitterDepth;

        return mu;
    }

    /** nextModulation for every line at once. */
    NERIO_LANES_INLINE nerio::dsp::Lanes nextModulationLanes() noexcept
    {
        auto mu = (profile.lfoKind != 0 ? sineLfo.next() : modLfo.next()) * modulationDepth;

        if (jitterDepth > 0.0001f)
            mu += jitterLfo.next() * jitterDepth;

        return mu;
    }

    template <bool steady>
    void runBaseline (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    template <bool steady>
    void runWide (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    /** Steps 1 to 4 of a load: the row, lengths, modulators and fit state. */
    void loadProfile (int space) noexcept;

    // setParameters, stage by stage.
    void setInput (float diffusion, float bloom) noexcept;
    void setLineLengths (float sizeScale, float midDecay, bool holdLengths) noexcept;
    void setModulation (float rateScale, float depthScale, float freeze, float eraAmount) noexcept;
    void setLineAllpasses (float diffusion, float midDecay) noexcept;
    void setLosses() noexcept;
    void setOutputWeights (float bloom) noexcept;

    /** Refits every line for a modulation depth (samples, jitter included). */
    void refitLosses (float depth) noexcept;

    /** Every per-block setting the samples run on glides to each new value over
        50 ms: the lines' allpass gains, their loss filters' broadband gains and
        output gains, the modulation and jitter depths, the input allpasses and
        the input blend. A step of any of them clicks (a depth step jumps the
        read position). The stages of setParameters set glideTarget. */
    enum GlideIndex
    {
        glideAllpass = 0,
        glideBroadband = glideAllpass + numLines,
        glideOutput = glideBroadband + numLines,
        glideDepth = glideOutput + numLines,
        glideJitter,
        glideInput,
        glideBlend = glideInput + 2,
        numGlides
    };
    using LoopGlide = GlidingValues<numGlides, 16>;   // every 16 samples: each stretch costs a pass of setup
    static constexpr double loopGlideSeconds = 0.05;
    void applyLoopGlide() noexcept;

    /** One stretch of samples on the path the tank's state allows. */
    void processStretch (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    static constexpr float outputSignLeft[numLines] { 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f };
    static constexpr float outputSignRight[numLines] { 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f };

    double sampleRate = 48000.0;
    int currentSpace = 0;
    SpaceProfile profile = kSpaceProfiles[0];
    TankParameters params;

    // Where the lines and their allpasses start relative to the tank, modulo
    // a page (nerio::dsp::DelayLanes::prepare): a placement measured fast.
    static constexpr std::size_t lanePlacement = 0x0f8;
    nerio::dsp::DelayLanes lines;
    nerio::dsp::DelayLanes lineAllpasses;
    float allpassGain[numLines] {};
    bool allpassesWhole = true;   // every allpass delay sits on its whole-sample length
    std::int32_t allpassLength[numLines] {};
    float allpassCurrent[numLines] {}, allpassTarget[numLines] {};
    float baseLength[numLines] {}, currentLength[numLines] {}, targetLength[numLines] {}, previousLength[numLines] {};
    float crossfade[numLines] {};
    float crossfadeStep = 1.0f / 2880.0f;

    RandomLfoLanes modLfo;
    SineLfoLanes sineLfo;
    RandomLfoLanes jitterLfo;

    BandLossFilter lossFilters[numLines];   // the designs; their states live in the lanes
    nerio::dsp::LossLanes loss;
    FittedLosses<numLines> losses;
    nerio::dsp::HermiteReadLoss readLoss;
    LoopGlide loopGlide;
    std::int32_t glideCountdown = 0;   // samples to the next step of the glide
    float glideTarget[numGlides] {};
    float effectiveSize = 1.0f;
    bool justLoaded = true;   // loaded (and cleared) since the last setParameters

    AllpassDelay inputAllpasses[2];
    std::int32_t inputLength[2] {};
    float inputBlend = 0.425f;
    float outputGain[numLines] {};

    float depthBase = 7.0f, modulationDepth = 7.0f, jitterDepth = 0.0f;

    RegenerationLayer regen;
    bool regenActive = false;   // the regeneration runs in this block
    float lineMean = 0.0f;
    float lastTap[numLines] {};   // the taps of a stretch's last sample
};
