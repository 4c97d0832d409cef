#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Small arithmetic helpers shared by every block of the engine. */
namespace nerio::dsp
{
    inline constexpr double twoPi = 6.283185307179586476925286766559;

    /** True for infinities and NaNs: every exponent bit set. Tested on the bit
        pattern so that no compiler assumption about finite maths can remove it. */
    inline bool isNonFinite (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return (bits & 0x7f800000u) == 0x7f800000u;
    }

    /** Non-finite samples become silence. */
    inline float scrubNonFinite (float x) noexcept { return isNonFinite (x) ? 0.0f : x; }

    /** Non-finite samples become silence, finite ones are held within ±limit.
        Only the common case (a sample within the limit) is on the fast path. */
    inline float scrubAndLimit (float x, float limit) noexcept
    {
        if (std::abs (x) <= limit)
            return x;
        return isNonFinite (x) ? 0.0f : std::copysign (limit, x);
    }

    /** What a recirculating path stores: magnitudes below 1e-20 become 0, so a
        decaying loop never lingers in subnormal numbers. */
    inline float flushTiny (float x) noexcept { return std::abs (x) < 1.0e-20f ? 0.0f : x; }

    /** An exact sample count rounded (halves away from zero) to an odd length of
        at least 3: odd lengths keep the loops of a network from sharing factors of two. */
    inline std::int32_t oddLengthFromSamples (double samples) noexcept
    {
        auto n = static_cast<std::int32_t> (std::lround (samples));
        if ((n & 1) == 0)
            ++n;
        return n < 3 ? 3 : n;
    }

    /** oddLengthFromSamples of a time in milliseconds at the given rate. */
    inline std::int32_t oddLength (double milliseconds, double sampleRate) noexcept
    {
        return oddLengthFromSamples (milliseconds * 0.001 * sampleRate);
    }

    /** Marsaglia's xorshift32: the engine's only source of randomness, always seeded. */
    inline std::uint32_t xorshift32 (std::uint32_t state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    /** One-pole coefficient for a corner frequency: 1 - exp(-2π·fc/sampleRate). */
    inline float onePoleCoefficientForFrequency (double frequency, double sampleRate) noexcept
    {
        return 1.0f - std::exp (static_cast<float> (-twoPi * frequency / sampleRate));
    }

    /** One-pole coefficient for a time constant in seconds: 1 - exp(-1/(τ·sampleRate)). */
    inline float onePoleCoefficientForTime (double seconds, double sampleRate) noexcept
    {
        return 1.0f - std::exp (static_cast<float> (-1.0 / (seconds * sampleRate)));
    }
}
