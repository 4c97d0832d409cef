#pragma once

#include "engine/DelayLine.h"
#include "engine/SignalMath.h"

#include <algorithm>
#include <cstdint>

/** Schroeder allpass on a DelayLine: flat magnitude, smeared phase. The delay
    is read before the write of the same sample. */
class AllpassDelay
{
public:
    /** Room for `room` samples; allocates (prepare only). */
    void prepare (std::int32_t room) { line.prepare (room); }

    void clear() noexcept { line.clear(); }

    void setCoefficient (float newG) noexcept { g = newG; }
    float getCoefficient() const noexcept { return g; }

    /** One sample with a whole-number delay. */
    float process (float x, std::int32_t length) noexcept { return feed (x, line.readInteger (length)); }

    /** One sample with a fractional (modulated or gliding) delay. */
    float processHermite (float x, float length) noexcept { return feed (x, line.readHermite (length)); }

    /** process over a block, in stretches no longer than the delay, so that
        every read of a stretch reaches behind it and the stretch runs as one
        pass: the same samples as process one by one. */
    void processBlock (const float* in, float* out, int numSamples, std::int32_t length) noexcept
    {
        constexpr int maxStretch = 128;
        const int stretch = std::min (std::max (length, 1) + 1, maxStretch);
        float delayed[maxStretch], stored[maxStretch];

        for (int start = 0; start < numSamples; start += stretch)
        {
            const int n = std::min (stretch, numSamples - start);
            line.readIntegerStretch (line.getWriteIndex(), length, delayed, n);

            for (int k = 0; k < n; ++k)
            {
                const float v = in[start + k] + g * delayed[k];
                stored[k] = nerio::dsp::flushTiny (v);
                out[start + k] = delayed[k] - g * v;
            }

            line.writeStretch (stored, n);
        }
    }

    /** The line itself, for blocks that tap into the allpass buffer. */
    const DelayLine& getLine() const noexcept { return line; }

private:
    float feed (float x, float delayed) noexcept
    {
        // The allpass recirculates through its own line: like every recirculating
        // path it stores near-silence as 0, so a dying tail never lingers in
        // subnormals (a coefficient above 0.5 would otherwise hold the smallest
        // subnormal forever where flush-to-zero is off).
        const float v = x + g * delayed;
        line.write (nerio::dsp::flushTiny (v));
        return delayed - g * v;
    }

    DelayLine line;
    float g = 0.7f;
};
