#pragma once

#include "engine/AllpassDelay.h"
#include "engine/DelayLine.h"

#include <algorithm>
#include <cstdint>

/** Twelve seeded taps per channel on a plain delay line, placed and weighted
    from the space's profile and scaled by size, then one short allpass per
    channel. Each channel's tap gains have unit energy, so the pattern changes
    the colour of the early sound but not its level. Taps glide when the size
    changes and jump (snapTaps) when the space changes. */
class EarlyReflections
{
public:
    static constexpr int numTaps = 12;

    /** Sizes the lines for the longest tap any space can ask at this rate and
        loads space 0 at size 1. Allocates. */
    void prepare (double newSampleRate);

    /** Computes the tap targets and gains for a space (taken modulo 8) and a
        size factor (clamped to 0.5..2). Called every block; no allocation. */
    void setSpace (int space, float sizeScale) noexcept;

    /** Taps jump to their targets. */
    void snapTaps() noexcept;

    /** Zeroes both lines and both allpasses. */
    void clear() noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        lineLeft.write (inL);
        lineRight.write (inR);
        outL = allpassLeft.process (sumTaps (lineLeft, 0), allpassLength);
        outR = allpassRight.process (sumTaps (lineRight, 1), allpassLength);
    }

    /** A block of samples, exactly as process() one by one. Once every tap has
        reached its (whole-sample) target, the taps are plain loads: a Hermite
        read at a whole-number delay is the stored sample itself. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        if (! tapsSettled())
        {
            for (int i = 0; i < numSamples; ++i)
                process (inL[i], inR[i], outL[i], outR[i]);
            return;
        }

        // A stretch is written first, then each tap is read over it (a tap
        // reaches at least one sample back, and never as far as the stretch
        // writes ahead); the allpasses then run over the block.
        for (int start = 0; start < numSamples; start += stretch)
        {
            const int n = std::min (stretch, numSamples - start);
            const auto position = lineLeft.getWriteIndex();
            lineLeft.writeStretch (inL + start, n);
            lineRight.writeStretch (inR + start, n);
            sumWholeTaps (lineLeft, 0, position, outL + start, n);
            sumWholeTaps (lineRight, 1, position, outR + start, n);
        }

        allpassLeft.processBlock (outL, outL, numSamples, allpassLength);
        allpassRight.processBlock (outR, outR, numSamples, allpassLength);
    }

    float getTargetDelay (int channel, int tap) const noexcept { return targetDelay[channel][tap]; }
    float getCurrentDelay (int channel, int tap) const noexcept { return currentDelay[channel][tap]; }
    float getGain (int channel, int tap) const noexcept { return gain[channel][tap]; }
    const DelayLine& getLine (int channel) const noexcept { return channel == 0 ? lineLeft : lineRight; }

    /** Samples of delay the longest tap of any space can reach at this rate. */
    static double longestTapSamples (double sampleRate) noexcept;

private:
    float sumTaps (const DelayLine& line, int channel) noexcept
    {
        float sum = 0.0f;

        for (int k = 0; k < numTaps; ++k)
        {
            float& d = currentDelay[channel][k];
            d += std::clamp (targetDelay[channel][k] - d, -0.03f, 0.03f);
            sum += gain[channel][k] * line.readHermite (d);
        }

        return sum;
    }

    bool tapsSettled() const noexcept
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < numTaps; ++k)
                if (currentDelay[c][k] != targetDelay[c][k])
                    return false;
        return true;
    }

    /** Every settled tap of one channel, added in tap order, over a stretch
        written from `position` on (each read after its own sample's write). */
    void sumWholeTaps (const DelayLine& line, int channel, std::int32_t position, float* out, int numSamples) const noexcept
    {
        float tap[maxStretch];
        std::fill (out, out + numSamples, 0.0f);

        for (int k = 0; k < numTaps; ++k)
        {
            line.readIntegerStretch (position + 1, wholeDelay[channel][k], tap, numSamples);

            for (int i = 0; i < numSamples; ++i)
                out[i] += gain[channel][k] * tap[i];
        }
    }

    static constexpr int maxStretch = 128;

    double sampleRate = 48000.0;
    int stretch = 1;            // samples written ahead of their reads: never past the longest tap's reach
    int shownSpace = -1;        // the space and size the taps were last computed for
    float shownSize = 0.0f;
    std::int32_t wholeDelay[2][numTaps] {};
    DelayLine lineLeft, lineRight;
    AllpassDelay allpassLeft, allpassRight;
    std::int32_t allpassLength = 255;
    float targetDelay[2][numTaps] {};
    float currentDelay[2][numTaps] {};
    float gain[2][numTaps] {};
};
