#pragma once

#include "engine/AllpassDelay.h"
#include "engine/DelayLine.h"

#include <algorithm>
#include <cstdint>

/** Twelve seeded taps per channel on a plain delay line, placed and weighted
    from the space's profile and scaled by size, then one short allpass per
    channel. Each channel's tap gains have unit energy, so the pattern changes
    the colour of the early sound but not its level. Taps glide when the size
    moves a little from one block to the next (a knob turned); a new space's
    pattern, or a size jump the glide would take long to cover (a program
    change, a preset), fades in over the old one on the same line, since a jump
    from one pattern to the other clicks and a long glide bends the pitch. */
class EarlyReflections
{
public:
    static constexpr int numTaps = 12;

    /** Seconds a new space's pattern takes to replace the old one (as the tanks fade). */
    static constexpr double fadeSeconds = 0.12;

    /** Samples a tap glides per sample. */
    static constexpr float glideRate = 0.03f;

    /** Sizes the lines for the longest tap any space can ask at this rate and
        loads space 0 at size 1. Allocates. */
    void prepare (double newSampleRate);

    /** Computes the tap targets and gains for a space (taken modulo 8) and a
        size factor (clamped to 0.5..2). Called every block; no allocation.
        A jump of the taps (engine/TapJumps.h) fades to the new pattern
        instead of gliding; during a fade it waits for the fade's end (the
        engine asks again each block). */
    void setSpace (int space, float sizeScale) noexcept;

    /** A new space: its pattern starts at its targets and fades in over
        fadeSeconds while the pattern that sounded fades out. A switch during a
        fade replaces the quieter of the two. */
    void switchSpace (int space, float sizeScale) noexcept;

    /** Taps jump to their targets and any fade ends on the current pattern. */
    void snapTaps() noexcept;

    /** Zeroes both lines and both allpasses and ends any fade. */
    void clear() noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        lineLeft.write (inL);
        lineRight.write (inR);

        float sumL, sumR;

        if (! fading())
        {
            sumL = sumTaps (patterns[active], lineLeft, 0);
            sumR = sumTaps (patterns[active], lineRight, 1);
        }
        else
        {
            sumL = sumR = 0.0f;

            for (auto& pattern : patterns)
            {
                pattern.level += pattern.level < pattern.goal ? std::min (fadeStep, pattern.goal - pattern.level)
                                                              : std::max (-fadeStep, pattern.goal - pattern.level);
                if (pattern.level > 0.0f)
                {
                    sumL += pattern.level * sumTaps (pattern, lineLeft, 0);
                    sumR += pattern.level * sumTaps (pattern, lineRight, 1);
                }
            }
        }

        outL = allpassLeft.process (sumL, allpassLength);
        outR = allpassRight.process (sumR, allpassLength);
    }

    /** A block of samples, exactly as process() one by one. Once every tap has
        reached its (whole-sample) target and no fade runs, the taps are plain
        loads: a Hermite read at a whole-number delay is the stored sample itself. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        if (fading() || ! tapsSettled())
        {
            for (int i = 0; i < numSamples; ++i)
                process (inL[i], inR[i], outL[i], outR[i]);
            return;
        }

        // A stretch is written first, then each tap is read over it (a tap
        // reaches at least one sample back, and never as far as the stretch
        // writes ahead); the allpasses then run over the block.
        const auto& p = patterns[active];

        for (int start = 0; start < numSamples; start += stretch)
        {
            const int n = std::min (stretch, numSamples - start);
            const auto position = lineLeft.getWriteIndex();
            lineLeft.writeStretch (inL + start, n);
            lineRight.writeStretch (inR + start, n);
            sumWholeTaps (p, lineLeft, 0, position, outL + start, n);
            sumWholeTaps (p, lineRight, 1, position, outR + start, n);
        }

        allpassLeft.processBlock (outL, outL, numSamples, allpassLength);
        allpassRight.processBlock (outR, outR, numSamples, allpassLength);
    }

    /** The pattern of the current space (the incoming one during a fade). */
    float getTargetDelay (int channel, int tap) const noexcept { return patterns[active].targetDelay[channel][tap]; }
    float getCurrentDelay (int channel, int tap) const noexcept { return patterns[active].currentDelay[channel][tap]; }
    float getGain (int channel, int tap) const noexcept { return patterns[active].gain[channel][tap]; }
    const DelayLine& getLine (int channel) const noexcept { return channel == 0 ? lineLeft : lineRight; }

    /** True while a new space's pattern is fading in. */
    bool fading() const noexcept { return patterns[0].level != patterns[0].goal || patterns[1].level != patterns[1].goal; }

    /** Samples of delay the longest tap of any space can reach at this rate. */
    static double longestTapSamples (double sampleRate) noexcept;

private:
    /** One space's taps, with its share of the output. */
    struct Pattern
    {
        int shownSpace = -1;        // the space and size the taps were last computed for
        float shownSize = 0.0f;
        float level = 0.0f, goal = 0.0f;
        std::int32_t wholeDelay[2][numTaps] {};
        float targetDelay[2][numTaps] {};
        float currentDelay[2][numTaps] {};
        float gain[2][numTaps] {};
    };

    void computePattern (Pattern& pattern, int space, float sizeScale) noexcept;
    static void snapPattern (Pattern& pattern) noexcept;
    void startFade (int incoming, float step) noexcept;

    static float sumTaps (Pattern& pattern, const DelayLine& line, int channel) noexcept
    {
        float sum = 0.0f;

        for (int k = 0; k < numTaps; ++k)
        {
            float& d = pattern.currentDelay[channel][k];
            d += std::clamp (pattern.targetDelay[channel][k] - d, -glideRate, glideRate);
            sum += pattern.gain[channel][k] * line.readHermite (d);
        }

        return sum;
    }

    bool tapsSettled() const noexcept
    {
        const auto& p = patterns[active];

        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < numTaps; ++k)
                if (p.currentDelay[c][k] != p.targetDelay[c][k])
                    return false;
        return true;
    }

    /** Every settled tap of one channel, added in tap order, over a stretch
        written from `position` on (each read after its own sample's write). */
    static void sumWholeTaps (const Pattern& pattern, const DelayLine& line, int channel, std::int32_t position, float* out,
                              int numSamples) noexcept
    {
        float tap[maxStretch];
        std::fill (out, out + numSamples, 0.0f);

        for (int k = 0; k < numTaps; ++k)
        {
            line.readIntegerStretch (position + 1, pattern.wholeDelay[channel][k], tap, numSamples);

            for (int i = 0; i < numSamples; ++i)
                out[i] += pattern.gain[channel][k] * tap[i];
        }
    }

    static constexpr int maxStretch = 128;

    double sampleRate = 48000.0;
    int stretch = 1;            // samples written ahead of their reads: never past the longest tap's reach
    DelayLine lineLeft, lineRight;
    AllpassDelay allpassLeft, allpassRight;
    std::int32_t allpassLength = 255;
    Pattern patterns[2];
    int active = 0;
    float fadeStep = 1.0f;                    // of the fade that runs
    float switchStep = 1.0f, jumpStep = 1.0f; // per sample, for a space switch and a size jump
    float glideReach = 0.0f;                  // a longer move of the taps is a jump
};
