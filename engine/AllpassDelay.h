#pragma once

#include "engine/DelayLine.h"
#include "engine/SignalMath.h"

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
