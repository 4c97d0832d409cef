#pragma once

#include "engine/DelayLine.h"
#include "engine/Lanes.h"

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
    NERIO_LANES_INLINE float process (float x) noexcept
    {
        using nerio::dsp::Lanes;

        buffer.write (x);

        if (voices <= 0)
            return 0.0f;

        // The grains of both voices as eight lanes, voice 0 in the first four.
        // Each lane is one grain exactly as on its own; a second voice's
        // phases stay where they are while it is off.
        Lanes p = nerio::dsp::loadLanes (phase[0]) + nerio::dsp::loadLanes (step);
        Lanes whole;

        for (int g = 0; g < nerio::dsp::numLanes; ++g)
            whole[g] = std::floor (p[g]);

        p -= whole;   // stays in 0..1 for negative steps too
        const int grains = 4 * static_cast<int> (voices);
        Lanes cosine {};

        for (int g = 0; g < grains; ++g)
        {
            phase[g / 4][g % 4] = p[g];
            cosine[g] = std::cos (6.2831855f * p[g]);
        }

        const Lanes delay = nerio::dsp::maxLanes ((window - 6.0f) * p + 2.0f, 1.0f);
        const Lanes weighted = (0.5f - 0.5f * cosine) * buffer.readHermiteFromLanes (buffer.getWriteIndex(), delay);
        float sum = 0.0f;

        for (int v = 0; v < voices; ++v)
        {
            float voiceSum = 0.0f;

            for (int g = 4 * v; g < 4 * v + 4; ++g)
                voiceSum += weighted[g];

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
    float step[nerio::dsp::numLanes] {};   // per grain: the phase advance per sample
    std::int32_t voices = 1;
};
