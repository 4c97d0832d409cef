#pragma once

#include "engine/LinearRamp.h"

#include <cstddef>
#include <cstdint>

/** A handful of loop coefficients that must not step: each moves to its new
    target in a straight line over a fixed time, advanced a short stretch of
    samples at a time by the block that uses them. A step of a gain or an
    allpass coefficient inside a recirculating loop clicks, loudly when the
    step is large (a short decay asked of a long tail). The first targets after
    prepare() or snap() apply at once. */
template <int count, int stretchLength = 8>
class GlidingValues
{
public:
    static constexpr int size = count;

    /** Samples between two updates of the values while they glide. */
    static constexpr int stretch = stretchLength;

    void prepare (double sampleRate, double seconds) noexcept
    {
        length = static_cast<std::int32_t> (seconds * sampleRate);
        snap();
    }

    /** The next targets apply at once (the loop was just cleared or loaded). */
    void snap() noexcept { snapNext = true; }

    /** New targets, once per block. */
    void setTargets (const float* targets) noexcept
    {
        moving = false;

        for (int i = 0; i < count; ++i)
        {
            ramps[i].setTarget (targets[i]);
            if (snapNext)
                ramps[i].reset (length);
            moving = moving || ramps[i].isRamping();
        }

        snapNext = false;
    }

    bool isMoving() const noexcept { return moving; }

    /** The values now. */
    float get (int i) const noexcept { return ramps[i].getCurrent(); }

    /** Moves every value n samples on. */
    void advance (int n) noexcept
    {
        moving = false;

        for (auto& ramp : ramps)
        {
            ramp.skip (n);
            moving = moving || ramp.isRamping();
        }
    }

private:
    LinearRamp ramps[static_cast<std::size_t> (count)];
    std::int32_t length = 0;
    bool moving = false, snapNext = true;
};
