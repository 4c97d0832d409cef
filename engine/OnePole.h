#pragma once

#include "engine/SignalMath.h"

/** One-pole smoother: the state moves toward the input by a fixed share per
    sample. Coefficients come from nerio::dsp::onePoleCoefficientForFrequency
    or onePoleCoefficientForTime. */
struct OnePole
{
    float coefficient = 1.0f;
    float state = 0.0f;

    float process (float x) noexcept
    {
        state += (x - state) * coefficient;
        return state;
    }

    void clear() noexcept { state = 0.0f; }
};
