#pragma once

#include "engine/DelayLine.h"

#include <cmath>
#include <cstdint>

/** Granular pitch shifter: per voice, four Hann-windowed grains a quarter
    period apart read a short buffer at a sweeping delay, so the read speed (and
    with it the pitch) differs from the write speed by the voice's ratio. One or
    two voices, averaged. */
class GrainPitchShifter
{
public:
    /** Ratios and voice count of one regeneration interval. */
    struct Interval
    {
        float ratio[2];
        std::int32_t voices;
    };

    /** The interval table: Octave Up, Fifth Up, Octave+Fifth, Octave Down; every
        other index is Detune (two voices ±0.0125 octave). */
    static Interval intervalFor (std::int32_t index) noexcept;

    /** 80 ms grains at the rate, one voice an octave up. Allocates. */
    void prepare (double newSampleRate);

    /** Zeroes the buffer and puts the grains back to their starting phases. */
    void clear() noexcept;

    void setInterval (const Interval& interval) noexcept;

    /** One sample. The sweep spans window - 6 samples of each 80 ms window, so
        the shift is 1 + (ratio - 1)·(window - 6)/window, a few cents short of
        the ratio at most. */
    float process (float x) noexcept
    {
        buffer.write (x);

        if (voices <= 0)
            return 0.0f;

        float sum = 0.0f;

        for (std::int32_t v = 0; v < voices; ++v)
        {
            const float step = (1.0f - ratio[v]) / window;
            float voiceSum = 0.0f;

            for (auto& p : phase[v])
            {
                const float advanced = p + step;
                p = advanced - std::floor (advanced);   // stays in 0..1 for negative steps too

                const float delay = std::fmax ((window - 6.0f) * p + 2.0f, 1.0f);
                const float weight = 0.5f - 0.5f * std::cos (6.2831855f * p);
                voiceSum += weight * buffer.readHermite (delay);
            }

            sum += 0.5f * voiceSum;
        }

        return sum / static_cast<float> (voices);
    }

private:
    void resetPhases() noexcept;

    DelayLine buffer;
    double sampleRate = 48000.0;
    float window = 3840.0f;   // samples
    float ratio[2] { 2.0f, 0.0f };
    float phase[2][4] {};
    std::int32_t voices = 1;
};
