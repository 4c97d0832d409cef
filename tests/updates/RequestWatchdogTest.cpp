/*
 * Tests that RequestWatchdog calls its callback once at its deadline and never after stop(), and
 * that stop() returns without waiting out the deadline. Also checks that NamedWorkerThread runs
 * one task under its thread name, refuses a second start, and finishes the task by the end of the
 * worker's scope.
 */
#include "updates/RequestWatchdog.h"
#include "updates/NamedWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <string>
#include <thread>

namespace tessan::updates
{
    TEST (RequestWatchdog, FiresOnceAtTheDeadlineUnlessStoppedFirst)
    {
        std::atomic<int> calls { 0 };
        {
            // A 20 ms deadline inside a 200 ms sleep leaves a wide margin; leaving the block must
            // not call the callback a second time.
            RequestWatchdog watchdog (20, [&]
                                      { ++calls; });
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
        }
        EXPECT_EQ (calls.load(), 1);

        // Stopping well before a distant deadline returns at once and never calls.
        const auto start = std::chrono::steady_clock::now();
        {
            // With a 60 s deadline, the 5 s bound shows stop() does not wait out the deadline.
            RequestWatchdog watchdog (60000, [&]
                                      { ++calls; });
            watchdog.stop();
        }
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
        // The count still holds the 1 from the first watchdog, so the stopped one never called.
        EXPECT_EQ (calls.load(), 1);
    }

    TEST (NamedWorkerThread, RunsOnceUnderItsNameAndIsJoined)
    {
        std::atomic<int> runs { 0 };
        std::string seenName;
        {
            NamedWorkerThread worker ("Tessan update check");
            EXPECT_TRUE (worker.start ([&]
                                       {
                // The 16-byte buffer holds at most 15 characters plus the terminator, the limit a
                // thread name has on Linux.
                char name[16] = {};
                ::pthread_getname_np (::pthread_self(), name, sizeof (name));
                seenName = name;
                ++runs; }));
            // A second start on the same worker is refused, so its task never runs.
            EXPECT_FALSE (worker.start ([&]
                                        { ++runs; }));
        }
        EXPECT_EQ (runs.load(), 1);
        EXPECT_EQ (seenName, "Tessan update c"); // as much of the name as Linux keeps
    }
} // namespace tessan::updates
