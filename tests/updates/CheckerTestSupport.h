#pragma once

#include "updates/Checker.h"
#include "updates/LoopbackHttpServer.h"

#include "kit/SharedSettingsFile.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace nerio::test
{
    /** A server script that gives every request the same answer. */
    inline LoopbackHttpServer::Handler answering (int status, std::string body, std::string headers = {})
    {
        return [=] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange& exchange)
        {
            exchange.respond (status, body, headers);
        };
    }

    /** Interim answers a server may send before its real answer. */
    constexpr const char* earlyHints = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
    constexpr const char* interimAnswers = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\n\r\n";

    /** Sends what comes before the answer, then leaves the client a moment
        to take it in on its own, so that it cannot be read together with
        the answer that follows. */
    inline bool sendFirst (LoopbackHttpServer::Exchange& exchange, const std::string& bytes)
    {
        return bytes.empty() || (exchange.send (bytes) && exchange.pause (std::chrono::milliseconds (100)));
    }

    /** Clocks that move only when the test moves them. */
    struct ManualClock
    {
        std::atomic<juce::int64> wallMs { 1'700'000'000'000 };
        std::atomic<juce::int64> steadyMs { 5'000'000 };

        tessan::updates::Checker::Clock get()
        {
            return { [this]
                     { return wallMs.load(); },
                     [this]
                     { return steadyMs.load(); } };
        }
    };

    /** Every test starts with the check allowed, an empty settings file and
        no live checker, and leaves the check switched off again, so nothing
        else in the process can reach any address. Checks only ever ask the
        test's own server on 127.0.0.1. */
    struct CheckerTest : ::testing::Test
    {
        static constexpr const char* productCode = "Nrv1";
        static constexpr const char* runningVersion = "1.1.11";

        void SetUp() override
        {
            settingsFile().deleteFile();
            ::unsetenv ("TESSAN_NO_UPDATE_CHECK");
        }

        void TearDown() override
        {
            ::setenv ("TESSAN_NO_UPDATE_CHECK", "1", 1);
            settingsFile().deleteFile();
        }

        static juce::File settingsFile()
        {
            return loom5::ui::detail::SharedSettingsFile::getSettingsFolder().getChildFile ("TessanUI.settings");
        }

        /** The worker runs on a small stack, so that a recursion the size of
            an answer overflows it at once instead of going unnoticed. */
        static constexpr std::size_t workerStackBytes = 256 * 1024;

        std::shared_ptr<tessan::updates::Checker> makeChecker (const LoopbackHttpServer& server)
        {
            auto checker = tessan::updates::Checker::getShared();
            checker->setClock (clock.get());
            checker->setTestHooks ({ workerStackBytes, {} });
            checker->configure (productCode, runningVersion, server.url ("/api/updates"));
            return checker;
        }

        static juce::String key (const char* name)
        {
            return tessan::updates::Checker::settingsKeyFor (productCode, name);
        }

        /** Waits for the running check to end. */
        static bool finishes (const tessan::updates::Checker& checker, std::chrono::seconds limit = std::chrono::seconds (20))
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;

            while (checker.isRunning())
            {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            return true;
        }

        ManualClock clock;
    };
} // namespace nerio::test

namespace tessan::updates
{
    // What the update tests name, in the namespace they test.
    using nerio::test::answering;
    using nerio::test::CheckerTest;
    using nerio::test::earlyHints;
    using nerio::test::interimAnswers;
    using nerio::test::LoopbackHttpServer;
    using nerio::test::sendFirst;
    namespace kit = loom5::ui::detail;
} // namespace tessan::updates
