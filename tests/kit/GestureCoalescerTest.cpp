#include "kit/GestureCoalescer.h"

#include "kit/HostStandIn.h"

#include <gtest/gtest.h>

#include <limits>

using loom5::test::HostStandIn;
using loom5::ui::FeelSpec;
using loom5::ui::GestureCoalescer;
using Call = HostStandIn::Call;

namespace
{
    /** A coalescer on the stand-in's parameter, with the host's fake clock. */
    struct GestureCoalescerTest : ::testing::Test
    {
        // Declared before the coalescer because the coalescer's clock lambda reads host.nowMs.
        // Members are destroyed in reverse order, so the coalescer goes first and can still send
        // its end to a live host.
        HostStandIn host;
        std::unique_ptr<GestureCoalescer> coalescer = std::make_unique<GestureCoalescer> ([this]
                                                                                          { return host.nowMs; });

        void SetUp() override { coalescer->setParameter (host.parameter); }

        /** Lets fake time pass, running the quiet-time check every 60 ms as
            the timer would. */
        void advance (juce::uint32 ms)
        {
            // Time moves in whole 60 ms ticks, so advance (100) moves 120 ms.
            for (juce::uint32 passed = 0; passed < ms; passed += 60)
            {
                host.nowMs += 60;

                // A host callback may have reset the coalescer during an earlier tick, so it is
                // checked for null before each tick.
                if (coalescer != nullptr && coalescer->getState()->isTimerRunning())
                    coalescer->getState()->timerCallback();
            }
        }

        std::vector<Call::Kind> kinds() const
        {
            std::vector<Call::Kind> result;

            for (const auto& c : host.calls)
                result.push_back (c.kind);

            return result;
        }
    };

    // The fine step is always a fifth of the coarse one; the third argument is the anchor.
    FeelSpec spec (int mode, double step, double anchor = 0.0)
    {
        FeelSpec s;
        s.mode = mode;
        s.step = step;
        s.fineStep = step / 5.0;
        s.anchor = anchor;
        return s;
    }
} // namespace

TEST_F (GestureCoalescerTest, ABurstIsOneGestureEndingAfterTheQuietTime)
{
    host.nowMs = 1000;

    for (int i = 0; i < 5; ++i)
    {
        if (i > 0)
            advance (100);

        coalescer->setValue (2.0f + static_cast<float> (i));
    }

    const auto lastChange = host.nowMs;
    advance (1000);

    // Five changes spread over 480 ms give one begin and one end. No end comes between them,
    // because each change restarts the quiet time.
    ASSERT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::value, Call::value, Call::value, Call::value, Call::value, Call::end }));

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (host.calls[(size_t) i + 1].normalised, (2.0f + (float) i) / 10.0f);

    EXPECT_GE (host.calls.back().atMs - lastChange, 400u);
    EXPECT_LE (host.calls.back().atMs - lastChange, 460u);
    EXPECT_FALSE (coalescer->getState()->isTimerRunning());
}

TEST_F (GestureCoalescerTest, QuietTimeCountsTouchesAndAcrossTheCounterWrap)
{
    // Starts 100 ms below the counter's maximum, so the 32-bit clock wraps during the first
    // advance.
    host.nowMs = std::numeric_limits<juce::uint32>::max() - 100;
    coalescer->setValue (3.0f);
    advance (300);
    // The touch restarts the quiet time: 360 ms later there is still no end, and the end follows
    // on the first tick at or after 400 ms.
    coalescer->touch();
    const auto touchedAt = host.nowMs;
    advance (360);
    EXPECT_EQ (host.count (Call::end), 0);

    advance (200);
    ASSERT_EQ (host.count (Call::end), 1);
    EXPECT_GE (host.calls.back().atMs - touchedAt, 400u);
    EXPECT_LE (host.calls.back().atMs - touchedAt, 460u);

    // A touch without an open gesture opens nothing.
    coalescer->touch();
    EXPECT_FALSE (coalescer->getState()->isTimerRunning());
}

TEST_F (GestureCoalescerTest, ValuesAreSnappedAndNonFiniteOnesIgnored)
{
    // Non-finite values send nothing at all, not even a begin.
    coalescer->setValue (std::numeric_limits<float>::quiet_NaN());
    coalescer->setValue (std::numeric_limits<float>::infinity());
    EXPECT_TRUE (host.calls.empty());

    coalescer->setValue (3.3f); // the parameter's interval is 0.5
    ASSERT_EQ (host.count (Call::value), 1);
    EXPECT_FLOAT_EQ (host.parameter->get(), 3.5f);

    coalescer->setValue (42.0f);
    EXPECT_FLOAT_EQ (host.parameter->get(), 10.0f);
}

TEST_F (GestureCoalescerTest, ParameterChangesEndTheGestureOfThePreviousOne)
{
    HostStandIn other;
    coalescer->setValue (1.0f);
    // Setting the same parameter again keeps the gesture open.
    coalescer->setParameter (host.parameter);
    EXPECT_EQ (host.count (Call::end), 0);

    coalescer->setParameter (other.parameter);
    EXPECT_EQ (host.count (Call::end), 1);

    coalescer->setValue (4.0f);
    EXPECT_EQ (other.count (Call::begin), 1);
    EXPECT_FLOAT_EQ (other.parameter->get(), 4.0f);

    coalescer->setParameter (nullptr);
    EXPECT_EQ (other.count (Call::end), 1);
    coalescer->setValue (1.0f);
    coalescer->stepBy (1, spec (1, 1.0), false);
    EXPECT_EQ (host.calls.size() + other.calls.size(), 6u);
}

TEST_F (GestureCoalescerTest, EndRequestedFromInsideHostCalls)
{
    // From the begin: the gesture ends right after it, and that value is not sent.
    host.onBegin = [this]
    { coalescer->endGesture(); };
    // An end asked for during the begin suppresses the value that caused the gesture.
    coalescer->setValue (1.0f);
    EXPECT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::end }));

    // From the value: the end follows the value.
    host.calls.clear();
    host.onBegin = nullptr;
    host.onValue = [this]
    { coalescer->endGesture(); };
    coalescer->setValue (2.0f);
    EXPECT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::value, Call::end }));

    // From the end itself: nothing more to end, and later changes still go through.
    host.calls.clear();
    host.onValue = nullptr;
    host.onEnd = [this]
    { coalescer->endGesture(); };
    coalescer->setValue (3.0f);
    // This second end finds nothing open. The next setValue still opens a fresh gesture.
    coalescer->endGesture();
    host.onEnd = nullptr;
    coalescer->setValue (4.0f);
    coalescer->endGesture();
    EXPECT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::value, Call::end, Call::begin, Call::value, Call::end }));
}

TEST_F (GestureCoalescerTest, ChangesFromInsideHostCallsAreDropped)
{
    // A change made while the host is handling a value is neither sent nor applied, so the
    // parameter keeps 1.0.
    host.onValue = [this]
    {
        coalescer->setValue (9.0f);
        coalescer->stepBy (1, spec (1, 1.0), false);
    };
    coalescer->setValue (1.0f);
    host.onValue = nullptr;

    EXPECT_EQ (host.count (Call::value), 1);
    EXPECT_FLOAT_EQ (host.parameter->get(), 1.0f);
}

TEST_F (GestureCoalescerTest, AGestureOnceBegunAlwaysEnds)
{
    // The owner is destroyed by the host's reaction to a value.
    host.onValue = [this]
    { coalescer.reset(); };
    coalescer->setValue (1.0f);
    EXPECT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::value, Call::end }));

    // The owner goes away with a gesture open.
    host.calls.clear();
    host.onValue = nullptr;
    coalescer = std::make_unique<GestureCoalescer> ([this]
                                                    { return host.nowMs; });
    coalescer->setParameter (host.parameter);
    coalescer->setValue (2.0f);
    coalescer.reset();
    EXPECT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::value, Call::end }));
}

TEST_F (GestureCoalescerTest, DetachedCoalescerIgnoresEverything)
{
    // After detach, values, steps and touches produce no host calls.
    coalescer->detach();
    coalescer->setValue (1.0f);
    coalescer->stepBy (2, spec (0, 0.05), false);
    coalescer->touch();
    EXPECT_TRUE (host.calls.empty());
}

// Travel steps work in normalised units: from 5 (0.5), a 0.05 step gives 5.5 and a 0.3 step gives
// 6.0. A fine 0.01 step is 0.1 in value, which the 0.5 interval snaps back to 5. The linear grid
// with anchor 0.5 goes from 5 up through 5.5 and 6.5 to 7.5. The ratio grid 1, 2, 4, 8 goes from 5
// down to 4 and then 2, or up to 8.
TEST_F (GestureCoalescerTest, StepsFromTheCurrentValue)
{
    struct Case
    {
        const char* what;
        FeelSpec spec;
        int count;
        bool fine;
        float start;
        float expected;
    };
    const Case cases[] {
        { "travel, coarse", spec (0, 0.05), 1, false, 5.0f, 5.5f },
        { "travel, three down", spec (0, 0.05), -3, false, 5.0f, 3.5f },
        { "travel, fine steps below the interval stay put", spec (0, 0.05), 1, true, 5.0f, 5.0f },
        { "travel, off the grid first reaches it", spec (0, 0.3), 1, false, 5.0f, 6.0f },
        { "travel, step 0 sends the value unchanged", spec (0, 0.0), 4, false, 5.0f, 5.0f },
        { "travel, clamped at the end", spec (0, 0.25), 9, false, 5.0f, 10.0f },
        { "linear grid", spec (1, 1.0, 0.5), 3, false, 5.0f, 7.5f },
        { "linear grid, fine", spec (1, 2.5), -1, true, 5.0f, 4.5f },
        { "ratio grid", spec (2, 2.0, 1.0), -2, false, 5.0f, 2.0f },
        { "ratio grid up", spec (2, 2.0, 1.0), 1, false, 5.0f, 8.0f },
    };

    for (const auto& c : cases)
    {
        host.calls.clear();
        host.parameter->setValueNotifyingHost (host.parameter->convertTo0to1 (c.start));
        // Cleared a second time because setting the start value is itself recorded as a value
        // call.
        host.calls.clear();

        coalescer->stepBy (c.count, c.spec, c.fine);
        coalescer->endGesture();

        EXPECT_EQ (kinds(), (std::vector<Call::Kind> { Call::begin, Call::value, Call::end })) << c.what;
        EXPECT_FLOAT_EQ (host.parameter->get(), c.expected) << c.what;
    }

    host.calls.clear();
    // A count of zero opens no gesture.
    coalescer->stepBy (0, spec (0, 0.05), false);
    EXPECT_TRUE (host.calls.empty());
}
