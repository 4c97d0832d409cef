#pragma once

#include "engine/AllpassDelay.h"
#include "engine/DelayLine.h"

#include <cstdint>

/** The gated or reverse reverb of the Nonlin space: 32 fixed-random taps per
    channel on a plain delay line, no feedback, weighted by a window length and
    a slope. Its energy therefore ends where the window ends. */
class NonlinTank
{
public:
    static constexpr int numTaps = 32;

    /** Sizes the lines for the longest shape (2.4 s) and starts with a flat
        0.4 s gate. Allocates. */
    void prepare (double newSampleRate);

    /** Zeroes both lines and the input allpasses; taps stay where they are. */
    void clear() noexcept;

    /** window in seconds, slope -1..1 (bloom 0 rises, 100 falls, 0 a flat gate).
        Recomputes the tap targets; delays and gains glide to them. */
    void setShape (float window, float slope) noexcept;

    /** Delays and gains jump to their targets: for a tank that starts from
        silence, where a glide would only bend the pitch of new input. */
    void snapTaps() noexcept;

    /** The engine sets these every block while the tank sounds: first two, last two. */
    void setInputAllpassCoefficients (float firstTwo, float lastTwo) noexcept;

    /** A block of samples, as process() one by one. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            process (inL[i], inR[i], outL[i], outR[i]);
    }

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        float f = (inL + inR) * 0.5f;
        for (int i = 0; i < 4; ++i)
            f = inputAllpasses[i].process (f, inputLength[i]);

        const float side = (inL - inR) * 0.15f;
        lineLeft.write (f + side);
        lineRight.write (f - side);

        outL = tapSum (0, lineLeft);
        outR = tapSum (1, lineRight);
    }

    float getTargetGain (int channel, int tap) const noexcept { return targetGain[channel][tap]; }
    float getTargetDelay (int channel, int tap) const noexcept { return targetDelay[channel][tap]; }

private:
    float tapSum (int channel, const DelayLine& line) noexcept
    {
        float sum = 0.0f;

        for (int k = 0; k < numTaps; ++k)
        {
            float& delay = currentDelay[channel][k];
            const float wanted = targetDelay[channel][k];
            if (delay < wanted - 0.05f)
                delay += 0.05f;
            else if (delay > wanted + 0.05f)
                delay -= 0.05f;
            else
                delay = wanted;

            float& gain = currentGain[channel][k];
            gain += (targetGain[channel][k] - gain) * 0.02f;

            sum += gain * line.readHermite (delay);
        }

        return sum;
    }

    double sampleRate = 48000.0;
    DelayLine lineLeft, lineRight;
    AllpassDelay inputAllpasses[4];
    std::int32_t inputLength[4] {};
    float targetDelay[2][numTaps] {};
    float currentDelay[2][numTaps] {};
    float targetGain[2][numTaps] {};
    float currentGain[2][numTaps] {};
};
