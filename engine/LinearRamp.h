#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

/** A value that moves to each new target in a straight line over a fixed
    number of samples. A target equal to the current one within float tolerance
    is ignored, so re-sending an unchanged parameter every block never restarts
    a ramp that is still running. */
class LinearRamp
{
public:
    /** New ramp length in samples; the value jumps to its target. */
    void reset (std::int32_t lengthInSamples) noexcept
    {
        length = std::max (lengthInSamples, 0);
        current = target;
        countdown = 0;
        step = 0.0f;
    }

    void setTarget (float newTarget) noexcept
    {
        if (approximatelyEqual (newTarget, target))
            return;

        if (length <= 0)
        {
            current = target = newTarget;
            countdown = 0;
            return;
        }

        target = newTarget;
        countdown = length;
        step = (newTarget - current) / static_cast<float> (length);
    }

    /** Advances one sample and returns the value. */
    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        if (--countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }

    /** Advances n samples at once (as n calls of next(), up to rounding) and returns the value. */
    float skip (std::int32_t n) noexcept
    {
        if (countdown <= 0)
            return target;

        if (n >= countdown)
        {
            countdown = 0;
            current = target;
        }
        else
        {
            countdown -= n;
            current += step * static_cast<float> (n);
        }

        return current;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return countdown > 0; }

private:
    static bool approximatelyEqual (float a, float b) noexcept
    {
        const float difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    float current = 0.0f;
    float target = 0.0f;
    std::int32_t countdown = 0;
    float step = 0.0f;
    std::int32_t length = 0;
};
