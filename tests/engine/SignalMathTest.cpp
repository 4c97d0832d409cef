/*
 * Tests the signal-math helpers, the one-pole smoother, the DC blocker and the linear ramp. They
 * check odd-length rounding, non-finite detection and the flush threshold, compare the coefficient
 * formulas with their closed forms, and trace ramp stepping sample by sample.
 */
#include "engine/DcBlocker.h"
#include "engine/LinearRamp.h"
#include "engine/OnePole.h"
#include "engine/SignalMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (SignalMath, OddLengthRoundsHalvesAwayAndStaysOddAndAtLeastThree)
{
    // A half rounds away from zero and an even result moves up to the next odd value, with 3 as
    // the minimum: 11.5 rounds to 12 and becomes 13, while 10.5 rounds to 11.
    const struct { double samples; int expected; } cases[] = {
        { 0.0, 3 }, { 2.4, 3 }, { 3.0, 3 }, { 4.0, 5 }, { 10.5, 11 }, { 11.5, 13 }, { 244.8, 245 }, { 3984.0000001, 3985 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nerio::dsp::oddLengthFromSamples (c.samples), c.expected) << c.samples;

    // 5.1 ms at 48 kHz is 244.8 samples, giving 245; 83 ms is 3984 samples, giving 3985.
    EXPECT_EQ (nerio::dsp::oddLength (5.1, 48000.0), 245);
    EXPECT_EQ (nerio::dsp::oddLength (83.0, 48000.0), 3985);
}

TEST (SignalMath, NonFiniteIsDetectedOnTheBitPatternAndTinyValuesFlush)
{
    EXPECT_TRUE (nerio::dsp::isNonFinite (std::numeric_limits<float>::infinity()));
    EXPECT_TRUE (nerio::dsp::isNonFinite (-std::numeric_limits<float>::infinity()));
    EXPECT_TRUE (nerio::dsp::isNonFinite (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (nerio::dsp::isNonFinite (std::numeric_limits<float>::max()));
    EXPECT_FALSE (nerio::dsp::isNonFinite (std::numeric_limits<float>::denorm_min()));

    EXPECT_EQ (nerio::dsp::scrubNonFinite (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (nerio::dsp::scrubNonFinite (-0.5f), -0.5f);

    // The flush threshold lies between 9e-21 and 2e-20, in both signs.
    EXPECT_EQ (nerio::dsp::flushTiny (9.0e-21f), 0.0f);
    EXPECT_EQ (nerio::dsp::flushTiny (-9.0e-21f), 0.0f);
    EXPECT_EQ (nerio::dsp::flushTiny (std::numeric_limits<float>::denorm_min()), 0.0f);
    EXPECT_EQ (nerio::dsp::flushTiny (2.0e-20f), 2.0e-20f);
}

TEST (SignalMath, OnePoleAndDcBlockerFollowTheirCoefficients)
{
    OnePole smoother;
    smoother.coefficient = nerio::dsp::onePoleCoefficientForTime (0.08, 48000.0);
    // 0.08 s at 48 kHz is 3840 samples, so a step input reaches 1 − e^-1 ≈ 0.632.
    for (int i = 0; i < 3840; ++i)   // one time constant
        smoother.process (1.0f);
    EXPECT_NEAR (smoother.state, 1.0 - std::exp (-1.0), 1.0e-3);

    EXPECT_FLOAT_EQ (nerio::dsp::onePoleCoefficientForFrequency (20000.0, 48000.0),
                     1.0f - std::exp (static_cast<float> (-2.0 * 3.141592653589793 * 20000.0 / 48000.0)));

    DcBlocker blocker;
    blocker.prepare (48000.0);
    float y = 0.0f;
    // After one second of a constant 1, the DC blocker's output has decayed below 1e-6.
    for (int i = 0; i < 48000; ++i)
        y = blocker.process (1.0f);
    EXPECT_LT (std::abs (y), 1.0e-6f);
}

TEST (LinearRamp, MovesInAStraightLineAndLandsExactlyOnTheTarget)
{
    LinearRamp ramp;
    ramp.setTarget (0.5f);   // length 0: jumps
    EXPECT_EQ (ramp.getCurrent(), 0.5f);
    EXPECT_EQ (ramp.next(), 0.5f);

    ramp.reset (4);
    ramp.setTarget (1.0f);
    // Length 4 from 0.5 toward 1 steps by 0.125 per call.
    EXPECT_EQ (ramp.next(), 0.625f);
    EXPECT_EQ (ramp.next(), 0.75f);

    // The same target again, even with a rounding error, does not restart the ramp.
    ramp.setTarget (std::nextafter (1.0f, 2.0f));
    EXPECT_EQ (ramp.next(), 0.875f);
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), 1.0f);

    // A retarget mid-way starts from the current value.
    ramp.setTarget (0.0f);
    ramp.next();
    ramp.setTarget (1.0f);
    // After one step from 1 toward 0 the value is 0.75; retargeting to 1 gives a step of (1 −
    // 0.75)/4 = 0.0625.
    EXPECT_EQ (ramp.next(), 0.75f + 0.0625f);
}

TEST (LinearRamp, ResetJumpsToTheTarget)
{
    LinearRamp ramp;
    ramp.reset (100);
    ramp.setTarget (1.0f);
    ramp.next();
    ramp.reset (10);
    // reset moves the current value straight to the target and ends the ramp.
    EXPECT_EQ (ramp.getCurrent(), 1.0f);
    EXPECT_FALSE (ramp.isRamping());
}
