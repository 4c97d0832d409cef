#pragma once

#include <cstring>

/** Eight values processed as one: the eight lines of the eight-line tank, eight
    taps of the nonlinear tank. */
namespace nerio::dsp
{
    inline constexpr int numLanes = 8;

    /** One value per lane: the compiler's vector extension. Each lane is IEEE
        single precision exactly as a float would be; where the processor is
        wide enough one instruction serves all eight, otherwise two halves do. */
    using Lanes = float __attribute__ ((vector_size (numLanes * sizeof (float))));

    // Lanes pass only between functions that are always inlined: a call that
    // stayed a call between code built with and without AVX would disagree on
    // how a lane vector is passed (so GCC's -Wpsabi note is turned off).
    #define NERIO_LANES_INLINE inline __attribute__ ((always_inline))

    NERIO_LANES_INLINE Lanes loadLanes (const float* p) noexcept
    {
        Lanes v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    NERIO_LANES_INLINE void storeLanes (float* p, Lanes v) noexcept { std::memcpy (p, &v, sizeof v); }

    /** std::clamp in every lane. */
    NERIO_LANES_INLINE Lanes clampLanes (Lanes v, float lo, float hi) noexcept
    {
        const Lanes low = Lanes {} + lo, high = Lanes {} + hi;
        return v < low ? low : (high < v ? high : v);
    }

    /** std::max (v, floor) in every lane. */
    NERIO_LANES_INLINE Lanes maxLanes (Lanes v, float floor) noexcept
    {
        const Lanes low = Lanes {} + floor;
        return v < low ? low : v;
    }

    /** flushTiny in every lane. */
    NERIO_LANES_INLINE Lanes flushTinyLanes (Lanes x) noexcept
    {
        return (x < 1.0e-20f && x > -1.0e-20f) ? Lanes {} : x;
    }
}
