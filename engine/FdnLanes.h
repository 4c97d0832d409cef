#pragma once

#include "engine/BandLossFilter.h"
#include "engine/DelayLine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/** The eight-line tank's per-line storage as eight lanes: each stored value
    is an array of eight, one per line, so that one instruction can serve every
    line while each lane's arithmetic stays in the order of a single line. */
namespace nerio::dsp
{
    inline constexpr int numLanes = 8;

    /** Eight delay lines of one length, stored interleaved: sample n of every
        line sits together, so one sample of all eight is written at once. The
        reads are DelayLine's, lane by lane. */
    class DelayLanes
    {
    public:
        /** Room for at least `room` samples per lane (a power of two). Allocates. */
        void prepare (std::int32_t room)
        {
            std::int32_t newSize = 1;
            while (newSize < room)
                newSize <<= 1;

            samples.assign (static_cast<std::size_t> (newSize) * numLanes, 0.0f);
            mask = newSize - 1;
            writeIndex = 0;
        }

        void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

        void write (const float* x) noexcept
        {
            float* slot = samples.data() + static_cast<std::size_t> (writeIndex) * numLanes;
            for (int i = 0; i < numLanes; ++i)
                slot[i] = x[i];
            writeIndex = (writeIndex + 1) & mask;
        }

        /** As DelayLine::readInteger for one lane. */
        float readInteger (int lane, std::int32_t delay) const noexcept
        {
            const auto d = delay < 1 ? 1 : delay;
            return at (writeIndex - d - 1, lane);
        }

        /** As DelayLine::readHermite for one lane. */
        float readHermite (int lane, float delay) const noexcept
        {
            const float d = delay < 1.0f ? 1.0f : delay;
            const auto n = static_cast<std::int32_t> (d);
            const float t = d - static_cast<float> (n);
            const auto i = writeIndex - n - 1;

            return hermite (at (i + 1, lane), at (i, lane), at (i - 1, lane), at (i - 2, lane), t);
        }

        const float* data() const noexcept { return samples.data(); }
        std::int32_t getMask() const noexcept { return mask; }
        std::int32_t getWriteIndex() const noexcept { return writeIndex; }

    private:
        float at (std::int32_t index, int lane) const noexcept
        {
            return samples[static_cast<std::size_t> (index & mask) * numLanes + static_cast<std::size_t> (lane)];
        }

        std::vector<float> samples;
        std::int32_t mask = 0;
        std::int32_t writeIndex = 0;
    };

    /** The states and coefficients of eight BandLossFilters, section by
        section; process() is BandLossFilter::process in every lane. */
    struct LossLanes
    {
        static constexpr int numSections = BandLossFilter::numSections;

        float b0[numSections][numLanes] {}, b1[numSections][numLanes] {}, b2[numSections][numLanes] {};
        float a1[numSections][numLanes] {}, a2[numSections][numLanes] {};
        float s1[numSections][numLanes] {}, s2[numSections][numLanes] {};
        float gain[numLanes] {};

        /** Takes lane i's coefficients from a designed filter; the states stay. */
        void setLane (int lane, const BandLossFilter& filter) noexcept
        {
            for (int k = 0; k < numSections; ++k)
            {
                const auto& c = filter.getSection (k);
                b0[k][lane] = c.b0;
                b1[k][lane] = c.b1;
                b2[k][lane] = c.b2;
                a1[k][lane] = c.a1;
                a2[k][lane] = c.a2;
            }

            gain[lane] = filter.getBroadbandGain();
        }

        void clear() noexcept
        {
            for (int k = 0; k < numSections; ++k)
                for (int i = 0; i < numLanes; ++i)
                    s1[k][i] = s2[k][i] = 0.0f;
        }

        /** As BandLossFilter::flushStates in every lane. */
        void flushStates() noexcept
        {
            for (int k = 0; k < numSections; ++k)
                for (int i = 0; i < numLanes; ++i)
                {
                    if (std::abs (s1[k][i]) < 1.0e-20f) s1[k][i] = 0.0f;
                    if (std::abs (s2[k][i]) < 1.0e-20f) s2[k][i] = 0.0f;
                }
        }
    };
}
