#pragma once

#include <algorithm>
#include <cmath>

/** When the moving taps of the early reflections and the gated tank glide and
    when they jump. A move that their glide would not finish within
    glideLimitSeconds is a jump (a program change, a preset, a step in
    automation): a glide that far would bend the pitch for seconds, so the new
    taps start at their targets and fade in over the old ones in fadeSeconds.
    Anything shorter glides, as a knob turns. A jump that arrives during a fade
    waits for its end; fadeSeconds is short enough that two of them (the values
    of a program change can reach the engine over two blocks) are still done in
    about 150 ms. */
namespace nerio::dsp::tapJumps
{
    inline constexpr double fadeSeconds = 0.07;
    inline constexpr double glideLimitSeconds = 0.15;

    /** Samples a tap gliding `glideRate` samples per sample covers in glideLimitSeconds. */
    inline float glideReach (float glideRate, double sampleRate) noexcept
    {
        return glideRate * static_cast<float> (glideLimitSeconds * sampleRate);
    }

    /** The per-sample step of a jump's fade. */
    inline float fadeStep (double sampleRate) noexcept
    {
        return 1.0f / std::max (static_cast<float> (fadeSeconds * sampleRate), 1.0f);
    }

    /** The largest distance between two sets of n tap delays. */
    inline float largestMove (const float* from, const float* to, int n) noexcept
    {
        float move = 0.0f;
        for (int k = 0; k < n; ++k)
            move = std::max (move, std::abs (to[k] - from[k]));
        return move;
    }
}
