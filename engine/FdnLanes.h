#pragma once

#include "engine/BandLossFilter.h"
#include "engine/DelayLine.h"
#include "engine/Lanes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/** The eight-line tank's per-line storage as eight lanes: each stored value
    is an array of eight, one per line, so that one instruction can serve every
    line while each lane's arithmetic stays in the order of a single line. */
namespace nerio::dsp
{
    /** Eight delay lines of one length, each stored on its own, followed by
        a copy of its first three samples: the four neighbours a Hermite read
        needs always sit side by side, so every lane reads them with one
        contiguous load however its position wraps. The reads are DelayLine's,
        lane by lane. */
    class DelayLanes
    {
    public:
        /** Room for at least `room` samples per lane (a power of two). Allocates.
            The lanes start `placement` bytes past `owner` modulo a page (see
            pageSlack): wherever the heap puts the buffer, its addresses keep
            the same low twelve bits relative to the tank that reads it. */
        void prepare (std::int32_t room, const void* owner = nullptr, std::size_t placement = 0)
        {
            std::int32_t newSize = 1;
            while (newSize < room)
                newSize <<= 1;

            stride = static_cast<std::size_t> (newSize) + guard;
            samples.assign (stride * numLanes + pageSlack, 0.0f);
            mask = newSize - 1;
            writeIndex = 0;

            const auto want = (reinterpret_cast<std::uintptr_t> (owner) + placement) & (pageBytes - 1);
            const auto have = reinterpret_cast<std::uintptr_t> (samples.data()) & (pageBytes - 1);
            start = owner == nullptr ? 0 : ((want - have) & (pageBytes - 1)) / sizeof (float);
        }

        void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

        void write (const float* x) noexcept
        {
            const auto w = static_cast<std::size_t> (writeIndex);
            float* lane = samples.data() + start;

            for (int i = 0; i < numLanes; ++i, lane += stride)
                lane[w] = x[i];

            if (w < guard)
            {
                lane = samples.data() + start + w + static_cast<std::size_t> (mask + 1);
                for (int i = 0; i < numLanes; ++i, lane += stride)
                    *lane = x[i];
            }

            writeIndex = (writeIndex + 1) & mask;
        }

        /** As DelayLine::readInteger for one lane. */
        float readInteger (int lane, std::int32_t delay) const noexcept
        {
            const auto d = delay < 1 ? 1 : delay;
            return laneData (lane)[(writeIndex - d - 1) & mask];
        }

        /** As DelayLine::readHermite for one lane. */
        float readHermite (int lane, float delay) const noexcept
        {
            const float d = delay < 1.0f ? 1.0f : delay;
            const auto n = static_cast<std::int32_t> (d);
            const float* p = laneData (lane) + ((writeIndex - n - 3) & mask);

            // p[2] is the sample at the whole delay, p[3] its newer neighbour.
            return hermite (p[3], p[2], p[1], p[0], d - static_cast<float> (n));
        }

        /** readHermite for every lane at once, delays at least 1: the same
            arithmetic lane by lane, laid out so one instruction serves all eight. */
        NERIO_LANES_INLINE Lanes readHermiteLanes (Lanes delay) const noexcept
        {
            Lanes ym1, y0, y1, y2, whole;

            for (int i = 0; i < numLanes; ++i)
            {
                const auto n = static_cast<std::int32_t> (delay[i]);
                const float* p = laneData (i) + ((writeIndex - n - 3) & mask);
                whole[i] = static_cast<float> (n);
                y2[i] = p[0];
                y1[i] = p[1];
                y0[i] = p[2];
                ym1[i] = p[3];
            }

            return hermite (ym1, y0, y1, y2, delay - whole);
        }

    private:
        // The copied head: a read starting at the last slot still finds three more.
        static constexpr std::size_t guard = 3;

        const float* laneData (int lane) const noexcept
        {
            return samples.data() + start + static_cast<std::size_t> (lane) * stride;
        }

        // The eight-line loop loads and stores its own state, its lines and
        // its allpasses every sample. Where the lines sat modulo a page
        // relative to the tank changed the loop's speed by up to 10 % (measured
        // with the same code in one process, the heap placing the tank
        // differently), most likely through loads and stores whose addresses
        // share their low twelve bits, which the processor holds apart until
        // the full addresses are known. A fixed placement, measured fast,
        // keeps the speed the same wherever the heap puts things.
        static constexpr std::size_t pageBytes = 4096;
        static constexpr std::size_t pageSlack = pageBytes / sizeof (float);

        std::vector<float> samples;
        std::size_t start = 0;   // of lane 0 in samples
        std::size_t stride = guard;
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

        /** BandLossFilter::process in every lane. */
        NERIO_LANES_INLINE Lanes process (Lanes x) noexcept
        {
            for (int k = 0; k < numSections; ++k)
            {
                const Lanes state1 = loadLanes (s1[k]), state2 = loadLanes (s2[k]);
                const Lanes out = loadLanes (b0[k]) * x + state1;
                storeLanes (s1[k], loadLanes (b1[k]) * x - loadLanes (a1[k]) * out + state2);
                storeLanes (s2[k], loadLanes (b2[k]) * x - loadLanes (a2[k]) * out);
                x = out;
            }

            return x * loadLanes (gain);
        }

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
