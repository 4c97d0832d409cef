/*
 * Removes DC from a signal one sample at a time; prepare() must set the pole from the sample rate
 * before process() runs.
 */
#pragma once

#include "engine/SignalMath.h"

/** First-order DC blocker with its corner near 20 Hz. */
struct DcBlocker
{
    float x1 = 0.0f;
    float y1 = 0.0f;
    float r = 0.0f;

    void prepare (double sampleRate) noexcept
    {
        /* At 48 kHz, r = 1 − 2π·20/48000 ≈ 0.99738; a higher rate moves the pole closer to 1. */
        r = 1.0f - static_cast<float> (nerio::dsp::twoPi * 20.0 / sampleRate);
        clear();
    }

    float process (float x) noexcept
    {
        const float y = x - x1 + r * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void clear() noexcept { x1 = y1 = 0.0f; }
};
