#include "updates/CheckerTestSupport.h"

#include <filesystem>

namespace tessan::updates
{
    namespace
    {
        using namespace std::chrono_literals;

        size_t threadsOfThisProcess()
        {
            size_t count = 0;

            for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
                ++count;

            return count;
        }
    } // namespace

    TEST_F (CheckerTest, TheWatchdogEndsAnAnswerThatNeverFinishes)
    {
        // Fast enough that the transport's own low-speed limit never trips,
        // far too slow to reach the end of the body within the watchdog's time.
        LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange& exchange)
                                   {
            if (! exchange.send ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n"
                                 R"({"latest":"1.2.0","pad":")"))
                return;

            while (exchange.send (std::string (40, 'x')) && exchange.pause (100ms))
            {
            } });

        auto checker = makeChecker (server);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE (checker->startIfDue());
        ASSERT_TRUE (finishes (*checker, 30s));
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_GE (took, std::chrono::milliseconds (Checker::watchdogMs));
        EXPECT_LT (took, std::chrono::milliseconds (Checker::watchdogMs) + 5s);
        EXPECT_TRUE (checker->getResult().latestVersion.isEmpty());

        // A failed attempt: the back-off holds the next one.
        EXPECT_FALSE (checker->startIfDue());
        clock.steadyMs += 75'000;
        EXPECT_TRUE (checker->startIfDue());
        checker->cancel();
        EXPECT_TRUE (finishes (*checker));
    }

    TEST_F (CheckerTest, LettingGoDuringARequestStopsItAtOnceAndLeavesNoThread)
    {
        // Accepts the connection and never answers a byte.
        LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange& exchange)
                                   { exchange.holdOpen(); });

        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (round);
            const auto threadsBefore = threadsOfThisProcess();

            auto checker = makeChecker (server);
            ASSERT_TRUE (checker->startIfDue());
            ASSERT_TRUE (server.waitForRequests (static_cast<size_t> (round + 1), 5s));
            std::this_thread::sleep_for (std::chrono::milliseconds (100 * round));

            const auto start = std::chrono::steady_clock::now();
            checker.reset();
            EXPECT_LT (std::chrono::steady_clock::now() - start, 1s);

            // The worker was joined; the server's side of the connection ends
            // on its own once it sees the close.
            const auto deadline = std::chrono::steady_clock::now() + 2s;

            while (threadsOfThisProcess() > threadsBefore && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (10ms);

            EXPECT_EQ (threadsOfThisProcess(), threadsBefore);
        }
    }
} // namespace tessan::updates
