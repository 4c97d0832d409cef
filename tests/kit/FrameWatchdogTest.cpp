#include "kit/FrameWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

using loom5::ui::FrameWatchdog;

namespace
{
    /** A watchdog on a fake clock, ticked by hand as its timer would tick. */
    struct FrameWatchdogTest : ::testing::Test
    {
        FrameWatchdog watchdog;
        double now = 100.0;
        bool active = true;
        std::vector<std::pair<double, float>> frames; // time, reported dt

        void SetUp() override
        {
            watchdog.clock = [this]
            { return now; };
            watchdog.isActive = [this]
            { return active; };
            watchdog.onFrame = [this] (float dt)
            { frames.emplace_back (now, dt); };
        }

        void tick (double after = 0.033)
        {
            now += after;
            watchdog.timerCallback();
        }
    };
} // namespace

TEST_F (FrameWatchdogTest, DrivesFramesOnceVerticalBlanksStall)
{
    const auto becameActive = now + 0.033;

    for (int i = 0; i < 12; ++i)
        tick();

    ASSERT_FALSE (frames.empty());
    EXPECT_GE (frames.front().first - becameActive, 0.25);
    EXPECT_LT (frames.front().first - becameActive, 0.25 + 0.033);
    EXPECT_NEAR (frames.front().second, 1000.0f / 30.0f, 1e-3);

    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR (frames[i].second, 33.0f, 1e-3);

    // A long gap between ticks is reported as at most 100 ms.
    tick (0.5);
    EXPECT_FLOAT_EQ (frames.back().second, 100.0f);
}

TEST_F (FrameWatchdogTest, AVerticalBlankStopsTheFallbackWithinOneTick)
{
    for (int i = 0; i < 12; ++i)
        tick();

    const auto before = frames.size();
    ASSERT_GT (before, 0u);

    // Vertical blanks arrive for a while: no fallback frames.
    for (int i = 0; i < 10; ++i)
    {
        now += 0.016;
        watchdog.lastVBlankSeconds = now;
        tick (0.017);
    }

    EXPECT_EQ (frames.size(), before);

    // They stop again: the next stall starts from the last one, and its first
    // frame again reports a whole frame period.
    const auto lastVBlank = watchdog.lastVBlankSeconds;

    for (int i = 0; i < 10; ++i)
        tick();

    ASSERT_GT (frames.size(), before);
    EXPECT_GE (frames[before].first - lastVBlank, 0.25);
    EXPECT_NEAR (frames[before].second, 1000.0f / 30.0f, 1e-3);
}

TEST_F (FrameWatchdogTest, NothingWhileInactiveAndTheCountRestartsOnShow)
{
    active = false;

    for (int i = 0; i < 20; ++i)
        tick();

    EXPECT_TRUE (frames.empty());

    active = true;
    const auto shownAt = now + 0.033;

    for (int i = 0; i < 7; ++i)
        tick();

    EXPECT_TRUE (frames.empty());

    for (int i = 0; i < 2; ++i)
        tick();

    ASSERT_EQ (frames.size(), 1u);
    EXPECT_GE (frames.front().first - shownAt, 0.25);

    // Hidden mid-stall: the stall's frame time is forgotten.
    active = false;
    tick();
    EXPECT_EQ (watchdog.lastFallbackSeconds, -1.0);
    EXPECT_EQ (watchdog.activeSinceSeconds, -1.0);
}

TEST_F (FrameWatchdogTest, StartsAtItsRate)
{
    watchdog.start();
    EXPECT_TRUE (watchdog.isTimerRunning());
    EXPECT_EQ (watchdog.getTimerInterval(), 33);

    watchdog.rateHz = 0;
    watchdog.start();
    EXPECT_FALSE (watchdog.isTimerRunning());

    // Without an isActive function it counts as always active.
    watchdog.isActive = nullptr;
    watchdog.rateHz = 30;

    for (int i = 0; i < 10; ++i)
        tick();

    EXPECT_FALSE (frames.empty());
}
