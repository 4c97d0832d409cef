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
        Recomputes the tap targets; delays and gains glide to them. A jump of
        the delays (engine/TapJumps.h) fades from the taps as they are to the
        new ones, which start at their targets; during that fade a further
        jump waits for its end (the engine sets the shape every block). */
    void setShape (float window, float slope) noexcept;

    /** Delays and gains jump to their targets and any fade ends: for a tank
        that starts from silence, where a glide would only bend the pitch of
        new input. */
    void snapTaps() noexcept;

    /** Samples a tap delay glides per sample. */
    static constexpr float glideRate = 0.05f;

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
    float getCurrentDelay (int channel, int tap) const noexcept { return currentDelay[channel][tap]; }

    /** True while a jump's new taps fade in over the old ones. */
    bool fading() const noexcept { return fadeLevel < 1.0f; }

private:
    /** Feeds the input allpasses and both lines with up to `stretch` samples. */
    void writeStretch (const float* inL, const float* inR, int numSamples) noexcept;

    /** Adds every tap of one channel over a stretch written from `position` on. */
    void tapSums (int channel, const DelayLine& line, std::int32_t position, float* out, int numSamples) noexcept;

    /** During a fade: scales the new taps' sum by the rising fade and adds the old taps at its complement. */
    void fadeTaps (int channel, const DelayLine& line, std::int32_t position, const float* fade, float* out, int numSamples) noexcept;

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

    // The taps a jump fades away from, held where they were; the fade's level and step.
    float fadingDelay[2][numTaps] {};
    float fadingGain[2][numTaps] {};
    float fadeLevel = 1.0f, fadeStep = 1.0f;
    float glideReach = 0.0f;   // a longer move of the delays is a jump
};
