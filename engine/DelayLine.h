#pragma once

#include "engine/Lanes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nerio::dsp
{
    /** The four-point cubic Hermite (Catmull-Rom) interpolation between y0 and
        its older neighbour y1 at fraction t, from the newer neighbour ym1 and
        the next older y2. At t = 0 it is y0. The same arithmetic serves a float
        or a vector of lanes. */
    template <typename Value>
    NERIO_LANES_INLINE Value hermite (Value ym1, Value y0, Value y1, Value y2, Value t) noexcept
    {
        const Value c1 = (y1 - ym1) * 0.5f;
        const Value c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const Value c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
        return ((c3 * t + c2) * t + c1) * t + y0;
    }
}

/** A circular delay line whose length is a power of two, so that every index
    wraps with a mask. Sized once (allocating); afterwards only cleared. */
class DelayLine
{
public:
    /** Gives the line room for at least `room` samples (the smallest power of two,
        1 below 2), zeroed, writing from slot 0. Allocates: prepare only. */
    void prepare (std::int32_t room)
    {
        std::int32_t newSize = 1;
        while (newSize < room)
            newSize <<= 1;

        samples.assign (static_cast<std::size_t> (newSize), 0.0f);
        size = newSize;
        mask = newSize - 1;
        writeIndex = 0;
    }

    /** Zeroes the buffer; the write position stays. */
    void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

    void write (float x) noexcept
    {
        samples[static_cast<std::size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** Read before the write of the same sample, this is the value written
        max(delay, 1) + 1 samples earlier; read after it, max(delay, 1) samples earlier. */
    float readInteger (std::int32_t delay) const noexcept
    {
        const auto d = delay < 1 ? 1 : delay;
        return samples[static_cast<std::size_t> ((writeIndex - d - 1) & mask)];
    }

    /** out[k] = readInteger (delay) as it read when the write index stood at
        position + k, for k below numSamples: plain consecutive loads. Every
        sample read must already be written and not yet overwritten. */
    void readIntegerStretch (std::int32_t position, std::int32_t delay, float* out, int numSamples) const noexcept
    {
        const auto d = delay < 1 ? 1 : delay;
        copyOut ((position - d - 1) & mask, out, numSamples);
    }

    /** numSamples writes in a row. */
    void writeStretch (const float* x, int numSamples) noexcept
    {
        const int first = std::min (numSamples, size - writeIndex);
        std::copy (x, x + first, samples.data() + writeIndex);
        std::copy (x + first, x + numSamples, samples.data());
        writeIndex = (writeIndex + numSamples) & mask;
    }

    /** Four-point cubic Hermite (Catmull-Rom) read at a fractional delay of at
        least 1; a whole-number delay returns the stored sample exactly. */
    float readHermite (float delay) const noexcept { return readHermiteFrom (writeIndex, delay); }

    /** readHermite as it was when the write index stood at `position`: for
        blocks that write a stretch of samples before they read it. */
    float readHermiteFrom (std::int32_t position, float delay) const noexcept
    {
        const float d = delay < 1.0f ? 1.0f : delay;
        const auto n = static_cast<std::int32_t> (d);
        const float t = d - static_cast<float> (n);
        const auto i = (position - n - 1) & mask;

        // Older neighbours at i - 1 and i - 2, the newer one at i + 1.
        return nerio::dsp::hermite (at (i + 1), at (i), at (i - 1), at (i - 2), t);
    }

    /** readHermiteFrom at eight delays at once, lane by lane the same arithmetic. */
    NERIO_LANES_INLINE nerio::dsp::Lanes readHermiteFromLanes (std::int32_t position, nerio::dsp::Lanes delay) const noexcept
    {
        using nerio::dsp::Lanes;
        const Lanes d = nerio::dsp::maxLanes (delay, 1.0f);
        Lanes ym1, y0, y1, y2, whole;

        for (int lane = 0; lane < nerio::dsp::numLanes; ++lane)
        {
            const auto n = static_cast<std::int32_t> (d[lane]);
            const auto i = (position - n - 1) & mask;
            whole[lane] = static_cast<float> (n);
            ym1[lane] = at (i + 1);
            y0[lane] = at (i);
            y1[lane] = at (i - 1);
            y2[lane] = at (i - 2);
        }

        return nerio::dsp::hermite (ym1, y0, y1, y2, d - whole);
    }

    /** out[k] += gain[k] · readHermiteFrom (position + k + 1, delay) for k below
        numSamples: one fixed delay read for each sample of a stretch written
        from `position` on. */
    void accumulateHermite (std::int32_t position, float delay, const float* gain, float* out, int numSamples) const noexcept
    {
        forStretch (position, delay, numSamples, [gain, out] (int k, float value) { out[k] += gain[k] * value; });
    }

    /** out[k] = readHermiteFrom (position + k + 1, delay) for k below numSamples. */
    void readHermiteStretch (std::int32_t position, float delay, float* out, int numSamples) const noexcept
    {
        forStretch (position, delay, numSamples, [out] (int k, float value) { out[k] = value; });
    }

    std::int32_t getSize() const noexcept { return size; }
    std::int32_t getMask() const noexcept { return mask; }
    std::int32_t getWriteIndex() const noexcept { return writeIndex; }

private:
    /** use (k, readHermiteFrom (position + k + 1, delay)) for k below numSamples. */
    template <typename Use>
    void forStretch (std::int32_t position, float delay, int numSamples, Use&& use) const noexcept
    {
        const float d = delay < 1.0f ? 1.0f : delay;
        const auto n = static_cast<std::int32_t> (d);
        const float t = d - static_cast<float> (n);
        const auto first = (position - n - 2) & mask;   // the oldest sample the stretch reads

        if (first + numSamples + 3 > size)
        {
            for (int k = 0; k < numSamples; ++k)
                use (k, readHermiteFrom (position + k + 1, delay));
            return;
        }

        // No wrap inside the stretch: plain consecutive reads.
        const float* p = samples.data() + first + 2;
        for (int k = 0; k < numSamples; ++k)
            use (k, nerio::dsp::hermite (p[k + 1], p[k], p[k - 1], p[k - 2], t));
    }

    /** numSamples stored samples from `index` on, wrapping at the end. */
    void copyOut (std::int32_t index, float* out, int numSamples) const noexcept
    {
        const int first = std::min (numSamples, size - index);
        std::copy (samples.data() + index, samples.data() + index + first, out);
        std::copy (samples.data(), samples.data() + (numSamples - first), out + first);
    }

    float at (std::int32_t index) const noexcept { return samples[static_cast<std::size_t> (index & mask)]; }

    std::vector<float> samples;
    std::int32_t size = 0;
    std::int32_t mask = 0;
    std::int32_t writeIndex = 0;
};
