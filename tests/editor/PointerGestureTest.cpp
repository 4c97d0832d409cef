/*
 * Checks that PointerGesture wraps repeated setValue calls on one parameter in a single host
 * gesture. It ends that gesture when another parameter is set or end is called. It stays
 * consistent when the host's begin callback ends the gesture or deletes its owner. GestureRecorder
 * counts what the host receives.
 */
#include "editor/PointerGesture.h"
#include "GestureRecorder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    struct PointerGestureTest : ::testing::Test
    {
        NerioReverbAudioProcessor processor;
        nerio::test::GestureRecorder host { processor };
        juce::RangedAudioParameter& low = *processor.apvts.getParameter ("decayBand0");
        juce::RangedAudioParameter& air = *processor.apvts.getParameter ("decayBand5");
    };
} // namespace

TEST_F (PointerGestureTest, OneDragIsOneGestureAndAnotherParameterEndsIt)
{
    nerio::ui::PointerGesture gesture;

    // Five values with a NaN among them: one begin, four values, and the parameter settles on 2.5.
    for (auto ratio : { 1.1f, 1.3f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 2.5f })
        gesture.setValue (low, ratio);

    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.values, 4); // the NaN never reaches the host
    EXPECT_EQ (host.ends, 0);
    EXPECT_FLOAT_EQ (low.convertFrom0to1 (low.getValue()), 2.5f);

    // Setting another parameter closes the gesture on low before one opens on air.
    gesture.setValue (air, 0.5f);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 1);

    gesture.end();
    // A second end with nothing open adds no end.
    gesture.end();
    EXPECT_EQ (host.ends, 2);
    EXPECT_FALSE (gesture.isOpen());
}

TEST_F (PointerGestureTest, EndAskedFromInsideTheBeginHappensWhenItReturns)
{
    nerio::ui::PointerGesture gesture;
    host.onBegin = [&]
    { gesture.end(); };

    gesture.setValue (low, 3.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.values, 0); // the value of that change is not sent
    EXPECT_FALSE (gesture.isOpen());
}

TEST_F (PointerGestureTest, OwnerDestroyedByTheHostLeavesNoGestureOpen)
{
    auto gesture = std::make_unique<nerio::ui::PointerGesture>();
    // Deleting the gesture inside the begin notification must still leave exactly one end sent.
    host.onBegin = [&]
    { gesture.reset(); };

    gesture->setValue (low, 3.0f);
    EXPECT_EQ (gesture, nullptr);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.values, 0);
}
