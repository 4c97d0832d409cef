// Answers an endpoint (or whatever sits in its place) could send to hurt or
// fool the check, through the real checker and its worker on a small stack.

#include "presets/PresetTestSupport.h"
#include "updates/CheckerTestSupport.h"

namespace tessan::updates
{
    namespace
    {
        constexpr const char* plainAnswer = R"({"latest":"1.2.0"})";

        /** A body just inside the size cap whose brackets the parser would
            follow one call deeper each, behind the given opening. */
        std::string deepBehind (const std::string& opening)
        {
            return opening + std::string (static_cast<size_t> (Checker::bodyLimitBytes) - opening.size(), '[');
        }
    } // namespace

    TEST_F (CheckerTest, HostileAnswersAreRefusedOrReadCorrectly)
    {
        struct Case
        {
            const char* name;
            std::string interim; ///< sent before the answer's own header
            int status;
            std::string body;
            const char* latest; ///< nullptr: the attempt fails
        };

        const Case cases[] = {
            // A single-quoted string is a string to the parser: no quote in it
            // may hide the brackets after it.
            { "double quote in single quotes", {}, 200, deepBehind (R"({"latest":"1.2.0","a":'"',"b":)"), nullptr },
            { "escaped double quote in single quotes", {}, 200, deepBehind (R"({"latest":"1.2.0","a":'\"',"b":)"), nullptr },
            { "escaped single quote before a double quote", {}, 200, deepBehind (R"({"latest":"1.2.0","a":'\'"',"b":)"), nullptr },
            { "single quotes in an array", {}, 200, deepBehind (R"(['"',)"), nullptr },
            { "deep nesting at the size cap", {}, 200, deepBehind ({}), nullptr },
            { "single-quoted version", {}, 200, R"({"latest":'1.2.0'})", "1.2.0" },
            // A lead byte that reads as a blank: the parser would step past the end.
            { "truncated UTF-8", {}, 200, "{\"latest\":\"1.2.0\",\"a\":\xc9", nullptr },
            // A version is text of a version's form, or a number.
            { "object version", {}, 200, R"({"latest":{}})", nullptr },
            { "array version", {}, 200, R"({"latest":["1.2.0"]})", nullptr },
            { "number version", {}, 200, R"({"latest":2})", "2" },
            { "boolean version", {}, 200, R"({"latest":true})", nullptr },
            { "null version", {}, 200, R"({"latest":null})", nullptr },
            { "version with markup", {}, 200, R"({"latest":"<b>1.2.0</b>"})", nullptr },
            // Interim answers come before the real one and are passed over.
            { "103 then 200", earlyHints, 200, plainAnswer, "1.2.0" },
            { "100, 103, then 200", interimAnswers, 200, plainAnswer, "1.2.0" },
            { "103 then 500", earlyHints, 500, plainAnswer, nullptr },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            settingsFile().deleteFile();

            LoopbackHttpServer server ([&c] (const LoopbackHttpServer::Request&, LoopbackHttpServer::Exchange& exchange)
                                       {
                if (sendFirst (exchange, c.interim))
                    exchange.respond (c.status, c.body); });
            auto checker = makeChecker (server);
            ASSERT_TRUE (checker->startIfDue());
            ASSERT_TRUE (finishes (*checker));

            EXPECT_EQ (checker->getResult().latestVersion, juce::String (c.latest == nullptr ? "" : c.latest));
            EXPECT_EQ (kit::readTextSetting (kit::SharedSettingsFile::getShared(), key ("latest"), {}),
                       juce::String (c.latest == nullptr ? "" : c.latest));
            EXPECT_FALSE (checker->startIfDue()) << "after a failure the back-off, after a success the next day";
        }
    }

    TEST_F (CheckerTest, AProxysReplyToTheTunnelIsNotTheAnswer)
    {
        struct Case
        {
            const char* name;
            std::string tunnelReply; ///< the proxy's reply to CONNECT
            std::string interim;     ///< then, through the tunnel, before the answer
            int status;
            const char* latest; ///< nullptr: the attempt fails
        };

        const Case cases[] = {
            { "tunnel, then the answer", "HTTP/1.1 200 Connection established\r\n\r\n", {}, 200, "1.2.0" },
            { "tunnel with headers, then an early hint and the answer", "HTTP/1.1 200 Connection established\r\nProxy-Agent: loopback\r\n\r\n", earlyHints, 200, "1.2.0" },
            { "tunnel, then a server error", "HTTP/1.1 200 Connection established\r\n\r\n", {}, 503, nullptr },
            { "tunnel, then not found", "HTTP/1.0 200 OK\r\n\r\n", {}, 404, nullptr },
            { "tunnel refused", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", {}, 200, nullptr },
        };

        const nerio::test::ScopedEnvironment noExceptions ("no_proxy", nullptr), noExceptionsEither ("NO_PROXY", nullptr);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            settingsFile().deleteFile();

            // One loopback server plays the proxy and, inside the tunnel, the endpoint.
            std::atomic<bool> tunnelled { false };
            LoopbackHttpServer proxy ([&] (const LoopbackHttpServer::Request& request, LoopbackHttpServer::Exchange& exchange)
                                      {
                if (request.method != "CONNECT" || ! exchange.send (c.tunnelReply))
                    return;

                LoopbackHttpServer::Request inner;

                if (! exchange.nextRequest (inner) || inner.method != "GET" || inner.target.rfind ("/api/updates?", 0) != 0)
                    return;

                tunnelled = true;

                if (exchange.pause (std::chrono::milliseconds (100)) && sendFirst (exchange, c.interim))
                    exchange.respond (c.status, plainAnswer); });

            const nerio::test::ScopedEnvironment viaProxy ("http_proxy", proxy.url ("").c_str());

            auto checker = makeChecker (proxy);
            ASSERT_TRUE (checker->startIfDue());
            ASSERT_TRUE (finishes (*checker));

            const auto requests = proxy.requests();
            ASSERT_FALSE (requests.empty());
            EXPECT_EQ (requests[0].method, "CONNECT") << "a proxy only ever gets to relay the request";
            EXPECT_EQ (requests[0].target, "127.0.0.1:" + std::to_string (proxy.port()));
            EXPECT_EQ (tunnelled.load(), c.tunnelReply.find (" 200 ") != std::string::npos);
            EXPECT_EQ (checker->getResult().latestVersion, juce::String (c.latest == nullptr ? "" : c.latest));
        }
    }
} // namespace tessan::updates
