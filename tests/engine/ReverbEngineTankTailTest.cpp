#include "engine/ReverbEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;
    constexpr int blockSize = 256;

    EngineParameters wetOnly (std::int32_t space)
    {
        EngineParameters p;
        p.space = space;
        p.mix = 100.0f;
        p.earlyLate = 100.0f;   // tail only
        p.predelay = 0.0f;
        p.decay = space == 6 ? 1.2f : 3.0f;
        return p;
    }

    /** Runs the engine on a 0.3 s noise burst and silence after it; before each
        block `atBlock(startSeconds, parameters, engine)` may change the setting
        or ask for a reset. Returns the left output. */
    std::vector<float> run (std::int32_t space, double seconds,
                            const std::function<void (double, EngineParameters&, ReverbEngine&)>& atBlock)
    {
        ReverbEngine engine;
        engine.prepare (rate, blockSize);
        EngineParameters p = wetOnly (space);

        const int total = static_cast<int> (seconds * rate);
        std::vector<float> out (static_cast<std::size_t> (total));
        std::vector<float> left (blockSize), right (blockSize);
        std::uint32_t noise = 0x2545F491u;

        for (int start = 0; start < total; start += blockSize)
        {
            atBlock (start / rate, p, engine);

            for (int i = 0; i < blockSize; ++i)
            {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const float x = start + i < static_cast<int> (0.3 * rate)
                                    ? static_cast<float> (noise & 0xFFFFu) / 32768.0f - 1.0f : 0.0f;
                left[static_cast<std::size_t> (i)] = x;
                right[static_cast<std::size_t> (i)] = x;
            }

            float* channels[] { left.data(), right.data() };
            engine.process (channels, 2, blockSize, p);

            for (int i = 0; i < blockSize && start + i < total; ++i)
                out[static_cast<std::size_t> (start + i)] = left[static_cast<std::size_t> (i)];
        }

        return out;
    }

    double rmsDb (const std::vector<float>& x, double from, double to)
    {
        double sum = 0.0;
        const auto a = static_cast<std::size_t> (from * rate), b = static_cast<std::size_t> (to * rate);
        for (auto i = a; i < b; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return 10.0 * std::log10 (sum / static_cast<double> (b - a) + 1.0e-30);
    }
}

// The plate and the gated tank are not cleared when they are switched back in
// while they still sound, nor by a reset request (which clears the eight-line
// tanks). Switched away long enough to fall silent, they start afresh.
TEST (ReverbEngineTankTail, PlateAndNonlinKeepTheirTailAcrossQuickSwitchesAndResets)
{
    for (const std::int32_t space : { 2, 6 })
    {
        SCOPED_TRACE (space == 2 ? "Plate" : "Nonlin");
        constexpr double away = 0.4;   // the burst has ended; the tail sounds
        const auto reference = run (space, 1.0, [] (double, EngineParameters&, ReverbEngine&) {});
        const double referenceDb = rmsDb (reference, 0.7, 0.9);
        ASSERT_GT (referenceDb, -50.0);

        auto switchAwayFor = [space] (double seconds)
        {
            return [space, seconds] (double t, EngineParameters& p, ReverbEngine&)
            {
                p.space = t >= away && t < away + seconds ? 0 : space;
            };
        };

        const auto quick = run (space, 1.0, switchAwayFor (0.06));
        EXPECT_NEAR (rmsDb (quick, 0.7, 0.9), referenceDb, 1.0);

        const auto reset = run (space, 1.0, [] (double t, EngineParameters&, ReverbEngine& engine)
        {
            if (t >= away && t < away + blockSize / rate)
                engine.requestReset();
        });
        EXPECT_NEAR (rmsDb (reset, 0.7, 0.9), referenceDb, 0.5);

        const auto long_ = run (space, 1.0, switchAwayFor (0.25));
        EXPECT_LT (rmsDb (long_, 0.7, 0.9), referenceDb - 40.0);
    }
}

TEST (ReverbEngineTankTail, PlateNonlinAndNerioDoNotAllocateWhileProcessing)
{
    ReverbEngine engine;
    engine.prepare (rate, blockSize);
    std::vector<float> left (blockSize, 0.1f), right (blockSize, -0.1f);
    float* channels[] { left.data(), right.data() };

    nerio::test::AllocationCounter counter;

    for (const std::int32_t space : { 2, 6, 7, 2 })
        for (int interval = 0; interval < 5; ++interval)
        {
            EngineParameters p = wetOnly (space);
            p.nerioInterval = interval;
            p.decay = 0.5f + static_cast<float> (interval);   // forces refits and new shapes
            p.bloom = 25.0f * static_cast<float> (interval);
            p.freeze = interval == 3;
            for (int block = 0; block < 40; ++block)
                engine.process (channels, 2, blockSize, p);
        }

    EXPECT_EQ (counter.count(), 0u);
}

// Switched in from silence, the gate takes its shape at once: its taps must not
// glide from wherever an earlier shape left them (which would bend the pitch of
// new input for seconds). With a 1.2 s flat gate about half of an impulse's
// energy arrives after 0.6 s; taps still gliding from the initial 0.4 s shape
// would put almost none there.
TEST (ReverbEngineTankTail, NonlinSwitchedInFromSilenceStartsWithItsOwnShape)
{
    ReverbEngine engine;
    engine.prepare (rate, blockSize);
    EngineParameters p = wetOnly (0);
    p.bloom = 50.0f;

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] { left.data(), right.data() };
    const auto runBlock = [&] (bool impulse)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        if (impulse)
            left[0] = right[0] = 1.0f;
        engine.process (channels, 2, blockSize, p);
    };

    for (int b = 0; b < 20; ++b)
        runBlock (false);

    p = wetOnly (6);
    p.bloom = 50.0f;
    p.decay = 1.2f;
    for (int b = 0; b < static_cast<int> (0.2 * rate) / blockSize; ++b) // past the 120 ms fade-in
        runBlock (false);

    double early = 0.0, late = 0.0;
    const int blocks = static_cast<int> (1.5 * rate) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        runBlock (b == 0);
        for (int i = 0; i < blockSize; ++i)
        {
            const double e = static_cast<double> (left[static_cast<std::size_t> (i)]) * left[static_cast<std::size_t> (i)];
            (b * blockSize + i < static_cast<int> (0.6 * rate) ? early : late) += e;
        }
    }

    ASSERT_GT (early + late, 0.0);
    EXPECT_GT (late / (early + late), 0.3);
}
