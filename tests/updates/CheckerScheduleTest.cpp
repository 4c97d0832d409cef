/*
 * Drives the checker's timing with the fixture's manual clock and a loopback server: each test
 * moves wall or steady time, or writes settings or the environment, then asks startIfDue whether a
 * check may begin and, when one does, waits for it with finishes before going on.
 */
#include "updates/CheckerTestSupport.h"

namespace tessan::updates
{
    namespace
    {
        // Milliseconds in 24 hours.
        constexpr juce::int64 day = 86'400'000;

        /** Fails every request until told to answer. */
        struct SwitchableEndpoint
        {
            // Read by the handler and set by the test, so kept atomic.
            std::atomic<bool> answer { false };

            LoopbackHttpServer::Handler handler()
            {
                return [this] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange& exchange)
                {
                    if (answer.load())
                        exchange.respond (200, R"({"latest":"1.2.0"})");
                    else
                        exchange.respond (500, "");
                };
            }
        };
    } // namespace

    TEST_F (CheckerTest, BacksOffFromOneMinuteToSixHoursAndWaitsADayAfterSuccess)
    {
        SwitchableEndpoint endpoint;
        LoopbackHttpServer server (endpoint.handler());
        auto checker = makeChecker (server);

        ASSERT_TRUE (checker->startIfDue());

        // 1, 2, 4 ... 256 minutes, then 6 hours from the tenth failure on,
        // each plus up to a quarter.
        for (int failures = 1; failures <= 12; ++failures)
        {
            SCOPED_TRACE (failures);
            ASSERT_TRUE (finishes (*checker));

            // A failures value of 1 gives 60'000 ms and 9 gives 60'000 << 8 = 15'360'000 (256
            // minutes); from 10 on the shift stops at 9, giving 30'720'000, which the cap brings
            // down to 21'600'000 (6 hours).
            const auto wait = std::min<juce::int64> (60'000LL << std::min (failures - 1, 9), 21'600'000);
            // One millisecond short of the least back-off must still be refused.
            clock.steadyMs += wait - 1;
            EXPECT_FALSE (checker->startIfDue());

            // Switched on before the retry below starts, so that thirteenth request succeeds.
            if (failures == 12)
                endpoint.answer = true;

            // Lands at wait plus a quarter, the longest jittered wait: for failures 1, 59'999 +
            // 15'001 = 75'000 ms.
            clock.steadyMs += wait / 4 + 1;
            ASSERT_TRUE (checker->startIfDue());
        }

        ASSERT_TRUE (finishes (*checker));
        // Twelve failures and the one success.
        EXPECT_EQ (server.requests().size(), 13u);
        EXPECT_EQ (checker->getResult().latestVersion, "1.2.0");

        // After the success: no back-off any more, but nothing for 24 hours of
        // wall-clock time, however the monotonic clock moves.
        clock.steadyMs += 7 * day;
        // One millisecond short of a wall-clock day is still held.
        clock.wallMs += day - 1;
        EXPECT_FALSE (checker->startIfDue());
        clock.wallMs += 1;
        ASSERT_TRUE (checker->startIfDue());
        ASSERT_TRUE (finishes (*checker));
        EXPECT_EQ (server.requests().size(), 14u);
    }

    TEST_F (CheckerTest, TheRememberedCheckTimeHoldsTheNextCheckForADay)
    {
        LoopbackHttpServer server (answering (200, R"({"latest":"1.2.0"})"));

        struct Case
        {
            const char* name;
            juce::String storedAt;
            juce::int64 firstDueAfter; ///< ms of wall-clock time from now
        };

        const auto now = clock.wallMs.load();
        // firstDueAfter is the stored time plus a day minus now: now - day + 1 gives 1, now - day
        // gives 0 and now + 5000 gives day + 5000, while a missing or non-numeric value is due at
        // once.
        const Case cases[] = {
            { "never checked", {}, 0 },
            { "checked almost a day ago", juce::String (now - day + 1), 1 },
            { "checked a day ago", juce::String (now - day), 0 },
            { "clock set back since", juce::String (now + 5000), day + 5000 },
            { "not a number", "soon", 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each case starts from the same wall time, since the previous case moved it.
            clock.wallMs = now;
            {
                auto settings = kit::SharedSettingsFile::getShared();
                kit::writeSetting (settings, key ("checkedAt"), c.storedAt);
            }

            auto checker = makeChecker (server);

            if (c.firstDueAfter > 0)
            {
                // One millisecond early is refused, and the exact due time is allowed.
                clock.wallMs = now + c.firstDueAfter - 1;
                EXPECT_FALSE (checker->startIfDue());
                clock.wallMs = now + c.firstDueAfter;
            }

            EXPECT_TRUE (checker->startIfDue());
            EXPECT_TRUE (finishes (*checker));
        }
    }

    TEST_F (CheckerTest, TheVariableOrTheSettingSwitchesTheCheckOff)
    {
        LoopbackHttpServer server (answering (200, R"({"latest":"1.2.0"})"));
        auto checker = makeChecker (server);
        auto settings = kit::SharedSettingsFile::getShared();

        // Defined at all, even as 0 or empty, means off.
        for (const char* value : { "0", "", "1" })
        {
            ::setenv ("TESSAN_NO_UPDATE_CHECK", value, 1);
            EXPECT_FALSE (checker->startIfDue());
        }
        ::unsetenv ("TESSAN_NO_UPDATE_CHECK");

        kit::writeSetting (settings, kit::settingsKeys::checkForUpdates, false);
        EXPECT_FALSE (checker->startIfDue());
        // Neither switch let a request reach the server.
        EXPECT_TRUE (server.requests().empty());

        // Switched back on: the next due test starts a check, no restart needed.
        kit::writeSetting (settings, kit::settingsKeys::checkForUpdates, true);
        ASSERT_TRUE (checker->startIfDue());
        ASSERT_TRUE (finishes (*checker));
        EXPECT_EQ (server.requests().size(), 1u);
    }

    TEST_F (CheckerTest, NothingIsAskedBeforeTheProductIsNamed)
    {
        LoopbackHttpServer server (answering (200, R"({"latest":"1.2.0"})"));

        auto checker = Checker::getShared();
        checker->setClock (clock.get());
        // Before configure, and with an empty product code or an empty version, startIfDue refuses
        // and no request reaches the server.
        EXPECT_FALSE (checker->startIfDue());
        checker->configure ("", runningVersion, server.url ("/api/updates"));
        EXPECT_FALSE (checker->startIfDue());
        checker->configure (productCode, "", server.url ("/api/updates"));
        EXPECT_FALSE (checker->startIfDue());
        EXPECT_TRUE (server.requests().empty());
    }
} // namespace tessan::updates
