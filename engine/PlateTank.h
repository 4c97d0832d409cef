#pragma once

#include "engine/AllpassDelay.h"
#include "engine/BandLossFilter.h"
#include "engine/DelayLine.h"
#include "engine/FittedLosses.h"
#include "engine/GlidingValues.h"
#include "engine/HermiteReadLoss.h"
#include "engine/Modulators.h"
#include "engine/SignalMath.h"
#include "engine/TankParameters.h"

#include <cstdint>

/** The plate of the Plate space: Dattorro's figure-of-eight plate reverberator
    (1997), its lengths scaled from the 29761 Hz design rate to the running rate,
    its damping and decay gain replaced by band loss filters so that the six band
    decays shape the plate as they shape the other spaces. */
class PlateTank
{
public:
    /** Sizes every line for the rate (the modulated allpasses for the deepest
        modulation) and clears. Allocates. */
    void prepare (double newSampleRate);

    /** Zeroes every line, the input smoother, the loss filter states and the
        loop outputs; the modulator phases stay. */
    void clear() noexcept;

    /** Once per block while the plate sounds or is about to: decay diffusion,
        modulation, and the band losses (refitted only when a band decay moved). */
    void setParameters (const PlateParameters& p) noexcept;

    /** A block of samples, as process() one by one. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        losses.advance (numSamples);

        for (int i = 0; i < numSamples; ++i)
            process (inL[i], inR[i], outL[i], outR[i]);
    }

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        if (! loopGlide.isMoving())
        {
            glideCountdown = 0;   // the next glide steps at once
        }
        else if (--glideCountdown <= 0)
        {
            glideCountdown = LoopGlide::stretch;
            loopGlide.advance (LoopGlide::stretch);
            applyLoopGlide();
        }

        bandwidthState += ((inL + inR) * 0.5f - bandwidthState) * bandwidthCoefficient;

        float m = bandwidthState;
        for (int i = 0; i < 4; ++i)
            m = inputAllpasses[i].process (m, inputLength[i]);

        const bool frozen = params.freeze > 0.999f;

        for (int h = 0; h < 2; ++h)
        {
            // Half 0 takes half 1's output of the previous sample, half 1 half 0's of this one.
            const float u = m + halfOut[1 - h];

            const float y = frozen ? allpass1[h].process (u, allpass1Length[h])
                                   : allpass1[h].processHermite (u, static_cast<float> (allpass1Length[h]) + lfo[h].next() * lfoDepth);

            delay1[h].write (y);
            const float z = lossA[h].process (delay1[h].readInteger (delay1Length[h]));

            delay2[h].write (allpass2[h].process (z, allpass2Length[h]));
            halfOut[h] = nerio::dsp::flushTiny (lossB[h].process (delay2[h].readInteger (delay2Length[h])));
        }

        const auto& ap2Left = allpass2[1].getLine();
        const auto& ap2Right = allpass2[0].getLine();

        outL = 0.6f * (delay1[1].readInteger (tapLeft[0]) + delay1[1].readInteger (tapLeft[1])
                       - ap2Left.readInteger (tapLeft[2]) + delay2[1].readInteger (tapLeft[3])
                       - delay1[0].readInteger (tapLeft[4]) - ap2Right.readInteger (tapLeft[5])
                       - delay2[0].readInteger (tapLeft[6]));

        outR = 0.6f * (delay1[0].readInteger (tapRight[0]) + delay1[0].readInteger (tapRight[1])
                       - ap2Right.readInteger (tapRight[2]) + delay2[0].readInteger (tapRight[3])
                       - delay1[1].readInteger (tapRight[4]) - ap2Left.readInteger (tapRight[5])
                       - delay2[1].readInteger (tapRight[6]));
    }

    /** Modulation depth in samples set by the last setParameters. */
    float getModulationDepth() const noexcept { return lfoDepth; }

    /** Samples a modulated allpass of half h may reach beyond its length
        without its read wrapping onto newer samples. */
    std::int32_t getModulationHeadroom (int h) const noexcept;

private:
    /** The loop's allpass coefficients (allpass1, allpass2 of each half), the
        broadband gains of its loss filters (one per half) and the modulation
        depth glide to each new setting over 50 ms: a step of any of them clicks
        (a depth step jumps the modulated read). */
    using LoopGlide = GlidingValues<7>;
    static constexpr double loopGlideSeconds = 0.05;

    /** How much longer the low end's loop looks per g² of the modulated allpass (at 63 Hz). */
    static constexpr float lowEndHold = 0.334f;
    void applyLoopGlide() noexcept;

    /** The scaled length of a design-rate length, made odd. */
    std::int32_t scaled (int designLength) const noexcept;

    double sampleRate = 48000.0;
    PlateParameters params;

    float bandwidthCoefficient = 1.0f;
    float bandwidthState = 0.0f;

    AllpassDelay inputAllpasses[4];
    std::int32_t inputLength[4] {};

    AllpassDelay allpass1[2];   // modulated
    AllpassDelay allpass2[2];
    DelayLine delay1[2];
    DelayLine delay2[2];

    std::int32_t allpass1Length[2] {};
    std::int32_t allpass2Length[2] {};
    std::int32_t delay1Length[2] {};
    std::int32_t delay2Length[2] {};
    std::int32_t tapLeft[7] {};
    std::int32_t tapRight[7] {};

    SineLfo lfo[2];

    BandLossFilter lossA[2];
    BandLossFilter lossB[2];
    FittedLosses<2> losses;
    nerio::dsp::HermiteReadLoss readLoss;   // each half's two filters share one fit

    std::int32_t halfLoop[2] {};
    float halfOut[2] {};
    LoopGlide loopGlide;
    std::int32_t glideCountdown = 0;   // samples to the next step of the glide
    float broadbandTarget[2] { 1.0f, 1.0f };   // the loss filters' designed broadband gains
    float lfoDepth = 12.0f;      // samples
    float maxLfoDepth = 12.0f;   // what the modulated allpasses are sized for
};
