#pragma once

#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The stereo predelay in front of the reverb: free in milliseconds or synced to
    the host tempo, gliding to each new time at 0.08 samples per sample so that a
    change bends the pitch slightly instead of clicking. */
class Predelay
{
public:
    static constexpr std::int32_t numSyncChoices = 9;

    /** Predelay time in milliseconds for a free time, a sync choice (0 = free,
        1..8 = 1/32, 1/16T, 1/16, 1/8T, 1/16D, 1/8, 1/8D, 1/4) and the host tempo.
        Without a usable tempo (20 BPM or less) the free time applies; a synced
        time is capped at 500 ms. Out-of-range choices are clamped. */
    static float milliseconds (float freeMs, std::int32_t syncChoice, double hostBpm) noexcept
    {
        // Lengths in quarter notes.
        static constexpr float beats[numSyncChoices] { 0.0f, 1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 1.0f / 3.0f,
                                                       3.0f / 8.0f, 1.0f / 2.0f, 3.0f / 4.0f, 1.0f };
        const auto choice = std::clamp (syncChoice, 0, numSyncChoices - 1);

        if (choice > 0 && hostBpm > 20.0)
            return std::min (static_cast<float> (60000.0 / hostBpm) * beats[choice], 500.0f);

        return freeMs;
    }

    /** Sizes both lines for half a second plus headroom and starts at 20 ms. Allocates. */
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        const auto room = 12 + static_cast<std::int32_t> (std::floor (0.52 * sampleRate));
        left.prepare (room);
        right.prepare (room);
        current = target = static_cast<float> (0.02 * sampleRate);
    }

    /** Zeroes both lines; the delay time stays. */
    void clear() noexcept
    {
        left.clear();
        right.clear();
    }

    /** New target time; at least one sample, at most half a second. */
    void setTime (float freeMs, std::int32_t syncChoice, double hostBpm) noexcept
    {
        const auto ms = milliseconds (freeMs, syncChoice, hostBpm);
        const auto samples = static_cast<float> (ms * 0.001 * sampleRate);
        target = samples < 1.0f ? 1.0f : std::min (static_cast<float> (0.5 * sampleRate), samples);
    }

    /** One stereo sample; a delay of d samples returns the input of d samples ago. */
    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        left.write (inL);
        right.write (inR);

        if (current < target)
            current = std::min (current + 0.08f, target);
        else if (current > target)
            current = std::max (current - 0.08f, target);

        outL = left.readHermite (current);
        outR = right.readHermite (current);
    }

    /** A block of process(); outputs must not alias inputs. At a settled time
        the block is written first and then read as one stretch per side, which
        gives the same samples as one at a time. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        // The stretch must not overwrite what it still reads.
        const bool settled = current == target && current + static_cast<float> (numSamples + 4) < static_cast<float> (left.getSize());

        if (! settled)
        {
            for (int k = 0; k < numSamples; ++k)
                process (inL[k], inR[k], outL[k], outR[k]);
            return;
        }

        const auto position = left.getWriteIndex();

        for (int k = 0; k < numSamples; ++k)
        {
            left.write (inL[k]);
            right.write (inR[k]);
        }

        left.readHermiteStretch (position, current, outL, numSamples);
        right.readHermiteStretch (position, current, outR, numSamples);
    }

    /** The time jumps to its target (nothing has passed through the lines yet). */
    void snap() noexcept { current = target; }

    float getCurrentSamples() const noexcept { return current; }
    float getTargetSamples() const noexcept { return target; }

private:
    double sampleRate = 48000.0;
    DelayLine left, right;
    float current = 960.0f;   // samples; 20 ms at 48 kHz until prepared
    float target = 960.0f;
};
