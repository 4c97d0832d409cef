#pragma once

#include "engine/AllpassDelay.h"
#include "engine/DelayLine.h"
#include "engine/Lanes.h"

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

    /** A block of samples, exactly as process() one by one: the input of a
        stretch is written first, then each tap is read over the whole stretch. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        processBlock (&inL, &inR, &outL, &outR, 1);
    }

    float getTargetGain (int channel, int tap) const noexcept { return targetGain[channel][tap]; }
    float getTargetDelay (int channel, int tap) const noexcept { return targetDelay[channel][tap]; }

private:
    /** Feeds the input allpasses and both lines with up to `stretch` samples. */
    void writeStretch (const float* inL, const float* inR, int numSamples) noexcept;

    /** Adds every tap of one channel over a stretch written from `position` on. */
    void tapSums (int channel, const DelayLine& line, std::int32_t position, float* out, int numSamples) noexcept;

    /** Adds eight taps from `first` on, at least one of them with its delay still gliding, as eight lanes. */
    void glideTaps (int channel, int first, const DelayLine& line, std::int32_t position, float* out, int numSamples) noexcept;

    /** processBlock's body; the lanes take AVX2 where the processor has it, and give the same samples either way. */
    void run (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    void runBaseline (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    void runWide (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    static constexpr int maxStretch = 128;
    static_assert (numTaps % nerio::dsp::numLanes == 0);

    double sampleRate = 48000.0;
    int stretch = 1;   // samples written ahead of their reads: never past the oldest tap's reach
    DelayLine lineLeft, lineRight;
    AllpassDelay inputAllpasses[4];
    std::int32_t inputLength[4] {};
    float targetDelay[2][numTaps] {};
    float currentDelay[2][numTaps] {};
    float targetGain[2][numTaps] {};
    float currentGain[2][numTaps] {};
};
