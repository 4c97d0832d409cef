// What no input may do to the engine, and where a reset leaves its moving
// delays.

#include "engine/ReverbEngine.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;
    constexpr int hostileBlock = 256;

    /** Runs a fresh engine block by block over stereo input (in place) with the
        given settings, calling `before` ahead of each block. */
    void runHostile (ReverbEngine& engine, std::vector<float>& left, std::vector<float>& right, const EngineParameters& p,
                     const std::function<void (std::size_t, EngineParameters&)>& before = {})
    {
        for (std::size_t start = 0; start < left.size(); start += hostileBlock)
        {
            auto q = p;
            if (before)
                before (start, q);
            const int n = static_cast<int> (std::min<std::size_t> (hostileBlock, left.size() - start));
            float* channels[] { left.data() + start, right.data() + start };
            engine.process (channels, 2, n, q);
        }
    }

    double windowRms (const std::vector<float>& x, double from, double to)
    {
        return nerio::test::rms (x, static_cast<std::size_t> (from * rate), static_cast<std::size_t> (to * rate));
    }
}

TEST (ReverbEngineHostileInput, NoFiniteOrInfiniteSampleSilencesTheOutputAndBypassPassesTheInput)
{
    struct Event
    {
        const char* name;
        std::function<void (std::vector<float>&, std::size_t at)> put;
    };

    const Event events[] {
        { "a 3e38 spike", [] (std::vector<float>& x, std::size_t at) { x[at] = 3.0e38f; } },
        { "a +-FLT_MAX pair", [] (std::vector<float>& x, std::size_t at) { x[at] = FLT_MAX; x[at + 1] = -FLT_MAX; } },
        { "a block of 1e30", [] (std::vector<float>& x, std::size_t at) { std::fill (x.begin() + static_cast<long> (at), x.begin() + static_cast<long> (at) + hostileBlock, 1.0e30f); } },
        { "+inf, then finite", [] (std::vector<float>& x, std::size_t at) { x[at] = std::numeric_limits<float>::infinity(); } },
    };

    constexpr double eventAt = 0.25;
    const auto at = static_cast<std::size_t> (eventAt * rate) + 17;   // inside a block

    for (int space = 0; space < kNumSpaces; ++space)
        for (const auto& event : events)
            for (const bool bypass : { false, true })
            {
                SCOPED_TRACE (std::string (event.name) + " in space " + std::to_string (space) + (bypass ? ", bypassed" : ""));

                // Wet only: with the wet path silenced the output would be.
                const auto length = static_cast<std::size_t> ((bypass ? eventAt + 0.2 : eventAt + 1.25) * rate);
                nerio::test::Noise noise (0x51u + static_cast<unsigned> (space));
                std::vector<float> left (length), right (length);
                for (std::size_t i = 0; i < length; ++i)
                {
                    left[i] = 0.25f * noise.next();
                    right[i] = 0.25f * noise.next();
                }
                event.put (left, at);
                event.put (right, at);
                const auto inL = left, inR = right;

                EngineParameters p;
                p.space = space;
                p.mix = 100.0f;
                p.bypass = bypass;
                auto engine = std::make_unique<ReverbEngine>();
                engine->prepare (rate, hostileBlock);
                runHostile (*engine, left, right, p);

                for (std::size_t i = 0; i < length; ++i)
                    ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "sample " << i;

                if (bypass)
                {
                    // Past the bypass fade-in after prepare: the input itself,
                    // but for the samples held at the input limit (or made silence).
                    for (auto i = static_cast<std::size_t> (0.05 * rate); i < length; ++i)
                    {
                        const auto limited = [] (float x) { return std::isfinite (x) ? std::clamp (x, -1.0e4f, 1.0e4f) : 0.0f; };
                        ASSERT_EQ (left[i], limited (inL[i])) << "sample " << i;
                        ASSERT_EQ (right[i], limited (inR[i])) << "sample " << i;
                    }
                }
                else
                {
                    // The reverb sounds on: a second after the event its output
                    // is at least as loud as before it (the spike's own tail
                    // may still ring far above).
                    const double before = windowRms (left, 0.15, eventAt);
                    EXPECT_GT (windowRms (left, eventAt + 1.0, eventAt + 1.25), 0.5 * before);
                    EXPECT_GT (windowRms (right, eventAt + 1.0, eventAt + 1.25), 0.5 * before);
                }
            }
}

TEST (ReverbEngineHostileInput, AWetSignalThatIsNotFiniteLeavesTheDryPathAlone)
{
    // No input reaches that far any more, but a hand-built snapshot can: a
    // width that is not a number makes every wet sample NaN. The output is
    // then the dry share of the mix, never silence.
    for (const int space : { 0, 2, 6 })
    {
        SCOPED_TRACE ("space " + std::to_string (space));
        const auto length = static_cast<std::size_t> (0.2 * rate);
        nerio::test::Noise noise;
        std::vector<float> left (length), right (length);
        for (std::size_t i = 0; i < length; ++i)
        {
            left[i] = 0.5f * noise.next();
            right[i] = 0.5f * noise.next();
        }
        const auto inL = left, inR = right;

        EngineParameters p;
        p.space = space;
        p.mix = 50.0f;
        p.width = std::numeric_limits<float>::quiet_NaN();
        auto engine = std::make_unique<ReverbEngine>();
        engine->prepare (rate, hostileBlock);
        runHostile (*engine, left, right, p);

        // Past the mix's fade-in after prepare.
        for (auto i = static_cast<std::size_t> (0.05 * rate); i < length; ++i)
        {
            ASSERT_EQ (left[i], 0.5f * inL[i]) << "sample " << i;
            ASSERT_EQ (right[i], 0.5f * inR[i]) << "sample " << i;
        }
    }
}

TEST (ReverbEngineHostileInput, AfterAResetPredelayAndTapsStartWhereAFreshEngineStarts)
{
    // An A/B switch: setting A has run and fallen silent, then B arrives with
    // a reset request. B's impulse response must be a fresh engine's from the
    // first window on: no predelay still gliding from A's time, no taps still
    // crawling from A's pattern (Gate Slam to Reverse Riser in Nonlin; a
    // doubled size in Cathedral's early reflections).
    // Cathedral is compared over its early reflections only: later, its
    // modulators (elsewhere after the run-in) move the finer structure.
    struct Case { int space; float decayA, bloomA, sizeA, predelayA, decayB, bloomB, sizeB, predelayB; double until; };
    for (const auto c : { Case { 6, 0.18f, 65.0f, 100.0f, 20.0f, 1.1f, 0.0f, 100.0f, 150.0f, 1.4 },
                          Case { 5, 3.0f, 50.0f, 100.0f, 20.0f, 3.0f, 50.0f, 200.0f, 60.0f, 0.4 } })
    {
        SCOPED_TRACE ("space " + std::to_string (c.space));
        EngineParameters a;
        a.space = c.space;
        a.decay = c.decayA;
        a.bloom = c.bloomA;
        a.size = c.sizeA;
        a.predelay = c.predelayA;
        a.mix = 100.0f;
        a.earlyLate = 50.0f;
        auto b = a;
        b.decay = c.decayB;
        b.bloom = c.bloomB;
        b.size = c.sizeB;
        b.predelay = c.predelayB;

        const auto length = static_cast<std::size_t> (1.4 * rate);
        std::vector<float> impulseL (length), impulseR (length);
        impulseL[0] = impulseR[0] = 1.0f;

        auto fresh = std::make_unique<ReverbEngine>();
        fresh->prepare (rate, hostileBlock);
        auto freshL = impulseL, freshR = impulseR;
        runHostile (*fresh, freshL, freshR, b);

        auto switched = std::make_unique<ReverbEngine>();
        switched->prepare (rate, hostileBlock);
        std::vector<float> burstL (static_cast<std::size_t> (0.3 * rate)), burstR (burstL.size());
        nerio::test::Noise noise;
        for (std::size_t i = 0; i < burstL.size(); ++i)
            burstL[i] = burstR[i] = 0.5f * noise.next();
        runHostile (*switched, burstL, burstR, a);
        // A's tail and its lines' contents end before the switch (Nonlin holds 2.4 s).
        std::vector<float> quietL (static_cast<std::size_t> (2.5 * rate)), quietR (quietL.size());
        runHostile (*switched, quietL, quietR, a);

        switched->requestReset();
        auto afterL = impulseL, afterR = impulseR;
        runHostile (*switched, afterL, afterR, b);

        // 50 ms windows; the fresh engine's first 30 ms hold its fade-in after prepare.
        for (double from = 0.0; from + 0.05 <= c.until + 1.0e-9; from += 0.05)
        {
            const double f = windowRms (freshL, std::max (from, 0.03), from + 0.05) + windowRms (freshR, std::max (from, 0.03), from + 0.05);
            const double s = windowRms (afterL, std::max (from, 0.03), from + 0.05) + windowRms (afterR, std::max (from, 0.03), from + 0.05);
            EXPECT_LT (std::abs (nerio::test::decibels ((s + 1.0e-9) / (f + 1.0e-9))), 1.0) << "at " << from << " s";
        }
    }
}
