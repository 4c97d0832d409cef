/*
 * These tests check the engine's random and sine modulators: the xorshift32 step against fixed
 * values, RandomLfo seeding, drawing and rate setting, SineLfo phase advance, and the lane
 * containers. The tests set and read members such as state, target, hold, countdown, coefficient
 * and phase directly. Each lane container is stepped both all at once with next() and lane by lane
 * with next(lane). Both ways must give bit-identical output to separate single modulators built
 * with the same seeds and rates.
 */
#include "engine/Modulators.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Modulators, Xorshift32FollowsMarsaglia)
{
    // Fixed results for one step from 1 and one more step from that result; any change to the
    // shift sequence breaks them.
    EXPECT_EQ (nerio::dsp::xorshift32 (1u), 270369u);
    EXPECT_EQ (nerio::dsp::xorshift32 (270369u), 67634689u);
}

TEST (RandomLfo, SeedZeroIsTheGoldenSeedAndDrawsAreRepeatable)
{
    RandomLfo a, b;
    a.seed (0);
    // seed(0) must leave the same state and value as this seed, and the 20000 draws that follow
    // must match one for one.
    b.seed (0x9E3779B9u);
    EXPECT_EQ (a.state, b.state);
    EXPECT_EQ (a.value, b.value);

    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (a.next(), b.next());
}

TEST (RandomLfo, HoldOneDrawsATargetEveryCallAndStaysInRange)
{
    RandomLfo lfo;
    lfo.seed (1234);
    // A hold and countdown of 1 make every next() draw a new state. A coefficient of 1 makes the
    // output equal that target.
    lfo.hold = lfo.countdown = 1;
    lfo.coefficient = 1.0f;   // output follows the target at once

    for (int i = 0; i < 1000; ++i)
    {
        // The expected state is computed from the current state before next() runs, so each call
        // advances the generator exactly one step.
        const auto expectedState = nerio::dsp::xorshift32 (lfo.state);
        const float v = lfo.next();
        ASSERT_EQ (lfo.state, expectedState);
        ASSERT_EQ (lfo.target, RandomLfo::toBipolar (expectedState));
        ASSERT_FLOAT_EQ (v, lfo.target);
        ASSERT_GE (v, -1.0f);
        // The target may exceed 1 by at most 2e-7.
        ASSERT_LE (v, 1.0f + 2.0e-7f);
    }
}

TEST (RandomLfo, SetRateKeepsTheCountdown)
{
    RandomLfo lfo;
    lfo.sampleRate = 44100.0;
    lfo.countdown = 17;
    lfo.setRate (0.5f);
    // hold = sampleRate / rate = 44100 / 0.5 = 88200. The countdown stays at 17, so a rate change
    // does not restart the current hold.
    EXPECT_EQ (lfo.hold, 88200);
    EXPECT_EQ (lfo.countdown, 17);
    EXPECT_FLOAT_EQ (lfo.coefficient, 1.0f - std::exp (static_cast<float> (-4.0 * 3.141592653589793 * 0.5 / 44100.0)));

    lfo.setRate (0.0f);   // raised to 0.01 Hz
    // A rate of 0 is raised to 0.01 Hz: 44100 / 0.01 = 4410000.
    EXPECT_EQ (lfo.hold, 4410000);
    lfo.setRate (1.0e6f); // at least one sample
    EXPECT_EQ (lfo.hold, 1);
}

TEST (SineLfo, RunsOneCycleAtTheSetRate)
{
    SineLfo lfo;
    // The first call returns sin(2π/100), so the phase advances before the sine is taken. It must
    // wrap to stay below 1.
    lfo.setRate (480.0);   // 100 samples per cycle at 48 kHz
    for (int i = 1; i <= 100; ++i)
    {
        const float v = lfo.next();
        ASSERT_NEAR (v, std::sin (2.0 * 3.141592653589793 * i / 100.0), 2.0e-5) << i;
        ASSERT_LT (lfo.phase, 1.0f);
    }
}

TEST (RandomLfoLanes, EachLaneMovesAsItsOwnRandomLfo)
{
    // Different holds (one of them drawing every sample), seeds and a rate
    // change half way: lanes stepped together and one by one match single modulators.
    RandomLfo single[RandomLfoLanes::numLanes];
    RandomLfoLanes together, apart;

    for (int lane = 0; lane < RandomLfoLanes::numLanes; ++lane)
    {
        const auto seed = 1000u + 77u * static_cast<std::uint32_t> (lane);
        // Lane 0 runs at 0.3 Hz, and higher lanes run at hundreds or thousands of Hz, where the
        // hold becomes very short.
        const float rate = 0.3f + 900.0f * static_cast<float> (lane * lane);
        single[lane].seed (seed);
        single[lane].setRate (rate);
        single[lane].countdown = single[lane].hold;

        for (auto* lanes : { &together, &apart })
        {
            lanes->seed (lane, seed);
            lanes->setRate (lane, rate);
            lanes->countdown[lane] = lanes->hold[lane];
        }
    }

    for (int i = 0; i < 30000; ++i)
    {
        // Halfway through, every lane changes rate in the middle of its hold.
        if (i == 15000)
            for (int lane = 0; lane < RandomLfoLanes::numLanes; ++lane)
            {
                single[lane].setRate (2.0f + static_cast<float> (lane));
                together.setRate (lane, 2.0f + static_cast<float> (lane));
                apart.setRate (lane, 2.0f + static_cast<float> (lane));
            }

        const auto lanes = together.next();

        for (int lane = 0; lane < RandomLfoLanes::numLanes; ++lane)
        {
            const float expected = single[lane].next();
            // Exact float equality, so lanes must compute exactly as a single RandomLfo does.
            ASSERT_EQ (lanes[lane], expected) << "lane " << lane << ", sample " << i;
            ASSERT_EQ (apart.next (lane), expected) << "lane " << lane << ", sample " << i;
        }
    }
}

TEST (SineLfoLanes, EachLaneMovesAsItsOwnSineLfo)
{
    SineLfo single[SineLfoLanes::numLanes];
    SineLfoLanes together, apart;

    for (int lane = 0; lane < SineLfoLanes::numLanes; ++lane)
    {
        const double rate = 0.5 + 97.0 * lane;   // up to hundreds of wraps
        // Start phases are staggered by 0.125 per lane. Over 50000 samples the faster lanes wrap
        // many times, which tests that wrapping matches.
        single[lane].phase = together.phase[lane] = apart.phase[lane] = 0.125f * static_cast<float> (lane);
        single[lane].setRate (rate);
        together.setRate (lane, rate);
        apart.setRate (lane, rate);
    }

    for (int i = 0; i < 50000; ++i)
    {
        const auto lanes = together.next();

        for (int lane = 0; lane < SineLfoLanes::numLanes; ++lane)
        {
            const float expected = single[lane].next();
            ASSERT_EQ (lanes[lane], expected) << "lane " << lane << ", sample " << i;
            ASSERT_EQ (apart.next (lane), expected) << "lane " << lane << ", sample " << i;
        }
    }
}
