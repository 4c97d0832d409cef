#include "updates/CheckerTestSupport.h"

#include <filesystem>
#include <future>

namespace tessan::updates
{
    namespace
    {
        constexpr const char* newerAnswer = R"({"latest":"1.2.0","page":"https://example.test/r","download":{"linux":"https://example.test/d"}})";

        struct ChangeCounter : juce::ChangeListener
        {
            int changes = 0;
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        };

    } // namespace

    TEST_F (CheckerTest, AsksTheEndpointAndStoresAndAnnouncesTheAnswer)
    {
        LoopbackHttpServer server (answering (200, newerAnswer));
        auto checker = makeChecker (server);
        ChangeCounter listener;
        checker->addChangeListener (&listener);

        ASSERT_TRUE (checker->startIfDue());
        EXPECT_FALSE (checker->startIfDue()); // one check at a time
        ASSERT_TRUE (finishes (*checker));

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "GET");
        EXPECT_EQ (requests[0].target, "/api/updates?product=Nrv1&platform=linux&version=1.1.11");
        EXPECT_NE (requests[0].headers.find ("Accept: application/json\r\n"), std::string::npos);

        const auto result = checker->getResult();
        EXPECT_EQ (result.productCode, "Nrv1");
        EXPECT_EQ (result.currentVersion, "1.1.11");
        EXPECT_EQ (result.latestVersion, "1.2.0");
        EXPECT_EQ (result.pageUrl, "https://example.test/r");
        EXPECT_EQ (result.downloadUrl, "https://example.test/d");
        EXPECT_EQ (result.checkedAtMs, clock.wallMs.load());

        nerio::test::dispatchPendingMessages();
        EXPECT_EQ (listener.changes, 1);
        checker->removeChangeListener (&listener);
        checker.reset();

        // Saved at once, and restored by the next checker of the process.
        auto settings = kit::SharedSettingsFile::getShared();
        EXPECT_EQ (kit::readTextSetting (settings, key ("latest"), {}), "1.2.0");
        EXPECT_EQ (kit::readTextSetting (settings, key ("checkedAt"), {}), juce::String (clock.wallMs.load()));

        auto next = makeChecker (server);
        const auto restored = next->getResult();
        EXPECT_EQ (restored.latestVersion, "1.2.0");
        EXPECT_EQ (restored.pageUrl, "https://example.test/r");
        EXPECT_EQ (restored.downloadUrl, "https://example.test/d");
        EXPECT_EQ (restored.checkedAtMs, clock.wallMs.load());
    }

    TEST_F (CheckerTest, AnyVersionIsAnAnswerButABadAnswerIsAFailure)
    {
        struct Case
        {
            const char* name;
            int status;
            std::string body;
            const char* latest; ///< nullptr: the attempt fails
        };

        const auto padded = [] (size_t bytes)
        {
            const std::string head = R"({"latest":"1.2.0","pad":")";
            return head + std::string (bytes - head.size() - 2, 'x') + "\"}";
        };

        const Case cases[] = {
            { "newer", 200, newerAnswer, "1.2.0" },
            { "equal", 200, R"({"latest":"1.1.11"})", "1.1.11" },
            { "older", 200, R"({"latest":"1.0"})", "1.0" },
            { "largest accepted body", 200, padded (16384), "1.2.0" },
            { "malformed JSON", 200, R"({"latest":"1.2.0")", nullptr },
            { "not an object", 200, R"(["1.2.0"])", nullptr },
            { "no version", 200, R"({"page":"https://example.test/r"})", nullptr },
            { "empty body", 200, "", nullptr },
            { "server error", 500, newerAnswer, nullptr },
            { "not found", 404, newerAnswer, nullptr },
            { "oversized body, cut after the read past 16384 bytes", 200, padded (17408), nullptr },
            // Small enough to be read whole, deep enough to be refused unparsed.
            { "deeply nested", 200, R"({"latest":"1.2.0","x":)" + std::string (5000, '[') + std::string (5000, ']') + "}", nullptr },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            settingsFile().deleteFile();

            LoopbackHttpServer server (answering (c.status, c.body));
            auto checker = makeChecker (server);
            ASSERT_TRUE (checker->startIfDue());
            ASSERT_TRUE (finishes (*checker));

            const auto result = checker->getResult();
            EXPECT_EQ (result.latestVersion, juce::String (c.latest == nullptr ? "" : c.latest));
            EXPECT_EQ (result.checkedAtMs, c.latest == nullptr ? 0 : clock.wallMs.load());

            // A failure waits for the back-off; a success for the next day.
            EXPECT_FALSE (checker->startIfDue());
        }
    }

    TEST_F (CheckerTest, AnEditorConfiguringWhileTheAnswerIsSavedKeepsTheNewestAnswer)
    {
        // Two days ago an older release was the latest: a check is due.
        auto settings = kit::SharedSettingsFile::getShared();
        kit::writeSetting (settings, key ("latest"), "1.1.12");
        kit::writeSetting (settings, key ("checkedAt"), juce::String (clock.wallMs.load() - 2 * 86'400'000LL));

        LoopbackHttpServer server (answering (200, newerAnswer));
        auto checker = makeChecker (server); // the first editor
        ASSERT_EQ (checker->getResult().latestVersion, "1.1.12");

        // The worker stops between taking the answer and saving it, until the
        // second editor has configured the checker on the message thread.
        std::promise<void> saving, configured;
        auto configuredFuture = configured.get_future();
        checker->setTestHooks ({ workerStackBytes, [&]
                                 {
                                     saving.set_value();
                                     configuredFuture.wait_for (std::chrono::seconds (20));
                                 } });

        ASSERT_TRUE (checker->startIfDue());
        ASSERT_EQ (saving.get_future().wait_for (std::chrono::seconds (20)), std::future_status::ready);

        auto second = Checker::getShared();
        second->configure (productCode, runningVersion, server.url ("/api/updates"));
        EXPECT_EQ (second->getResult().latestVersion, "1.2.0");
        configured.set_value();
        ASSERT_TRUE (finishes (*checker));

        EXPECT_EQ (checker->getResult().latestVersion, "1.2.0");
        EXPECT_EQ (checker->getResult().checkedAtMs, clock.wallMs.load());
        EXPECT_EQ (kit::readTextSetting (settings, key ("latest"), {}), "1.2.0");

        // An editor opened afterwards reads the same answer.
        Checker::getShared()->configure (productCode, runningVersion, server.url ("/api/updates"));
        EXPECT_EQ (checker->getResult().latestVersion, "1.2.0");
        EXPECT_EQ (checker->getResult().pageUrl, "https://example.test/r");
    }

    TEST_F (CheckerTest, RedirectsAreFollowedOnlyToHttps)
    {
        // To plain http, absolute or as a path on an http origin: refused, the
        // second address is never asked.
        for (const std::string location : { "http://127.0.0.1:{port}/elsewhere", "/elsewhere" })
        {
            SCOPED_TRACE (location);
            std::atomic<int> port { 0 };
            LoopbackHttpServer toHttp ([&] (const LoopbackHttpServer::Request& request, LoopbackHttpServer::Exchange& exchange)
                                       {
                if (request.target.rfind ("/api/updates", 0) == 0)
                    exchange.respond (302, "", "Location: " + juce::String (location).replace ("{port}", juce::String (port.load())).toStdString() + "\r\n");
                else
                    exchange.respond (200, newerAnswer); });
            port = toHttp.port();

            auto checker = makeChecker (toHttp);
            ASSERT_TRUE (checker->startIfDue());
            ASSERT_TRUE (finishes (*checker));
            EXPECT_TRUE (checker->getResult().latestVersion.isEmpty());
            EXPECT_EQ (toHttp.requests().size(), 1u);
        }

        // To https: followed, so the named port is connected to and whatever
        // arrives there is a TLS hello. The server cannot finish the handshake
        // (and a slow machine may not even start it within the connection
        // timeout), so the attempt still fails. The interim answers before
        // the redirect are passed over: the redirect is the answer.
        LoopbackHttpServer toHttps ([] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange&) {});
        const auto httpsAddress = "https://127.0.0.1:" + std::to_string (toHttps.port()) + "/next";
        LoopbackHttpServer redirecting ([&] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange& exchange)
                                        {
            if (sendFirst (exchange, interimAnswers))
                exchange.respond (307, "", "Location: " + httpsAddress + "\r\n"); });

        auto checker = makeChecker (redirecting);
        ASSERT_TRUE (checker->startIfDue());
        ASSERT_TRUE (finishes (*checker));
        EXPECT_EQ (toHttps.acceptedConnections(), 1u);

        for (const auto& request : toHttps.requests())
            EXPECT_TRUE (request.tlsHandshake);
        EXPECT_TRUE (checker->getResult().latestVersion.isEmpty());
    }
} // namespace tessan::updates
