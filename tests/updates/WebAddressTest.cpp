#include "updates/WebAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessan::updates
{
    TEST (WebAddress, OnlyAbsoluteHttpsWithoutControlCharactersIsSecure)
    {
        const std::pair<juce::String, bool> cases[] = {
            { "https://example.test/releases/1.2", true },
            { "HTTPS://example.test", true },
            { "https://example.test:8443/x?y=1#z", true },
            { "http://example.test/", false },
            { "ftp://example.test/", false },
            { "file:///etc/passwd", false },
            { "javascript:alert(1)", false },
            { "//example.test/x", false },
            { "/downloads", false },
            { "", false },
            { "https://", false },
            { "https:///path", false },
            { "https://:443/", false },
            { "https://example.test/a b", false },
            { "https://example.test/a\nb", false },
            { "https://example.test/\t", false },
            { "https://example.test\\evil.test/", false },
            { " https://example.test/", false },
            { "-https://example.test/", false },
            { juce::String ("https://example.test/") + juce::String::charToString (0x7f), false },
            { juce::String ("https://example.test/") + juce::String::charToString (0x85), false },
            { juce::String::fromUTF8 ("https://example.test/caf\xc3\xa9"), true },
        };

        for (const auto& [address, secure] : cases)
        {
            SCOPED_TRACE (address.quoted());
            EXPECT_EQ (isSecureWebAddress (address), secure);
        }
    }

    TEST (WebAddress, RedirectsLeadOnlyToHttps)
    {
        struct Case
        {
            const char* current;
            const char* location;
            const char* target;
        };

        const Case cases[] = {
            { "http://127.0.0.1:8080/api", "https://example.test/api", "https://example.test/api" },
            { "https://a.test/api?x=1", " https://b.test/next ", "https://b.test/next" },
            { "https://a.test/api?x=1", "/moved?y=2", "https://a.test/moved?y=2" },
            { "https://a.test:8443/api", "/moved", "https://a.test:8443/moved" },
            { "http://127.0.0.1:8080/api", "/moved", "" },
            { "https://a.test/api", "http://a.test/api", "" },
            { "https://a.test/api", "ftp://a.test/api", "" },
            { "https://a.test/api", "//b.test/api", "" },
            { "https://a.test/api", "moved", "" },
            { "https://a.test/api", "", "" },
            { "https://a.test/api", "/x\r\nSet-Cookie: y", "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.current) + " -> " + c.location);
            EXPECT_EQ (redirectTarget (c.current, c.location), c.target);
        }
    }

    TEST (WebAddress, FollowsAtMostTwoRedirects)
    {
        // A scripted chain: each address answers with the next entry.
        struct Script
        {
            std::vector<RedirectHop> answers;
            std::vector<juce::String> asked;

            int run (int maxRedirects)
            {
                return followRedirects ("https://a.test/0", maxRedirects, [this] (const juce::String& url)
                                        {
                    asked.push_back (url);
                    return answers[asked.size() - 1]; });
            }
        };

        Script direct { { { 200, {} } } };
        EXPECT_EQ (direct.run (2), 200);
        EXPECT_EQ (direct.asked.size(), 1u);

        Script two { { { 302, "https://a.test/1" }, { 307, "/2" }, { 200, {} } } };
        EXPECT_EQ (two.run (2), 200);
        EXPECT_EQ (two.asked, (std::vector<juce::String> { "https://a.test/0", "https://a.test/1", "https://a.test/2" }));

        Script three { { { 301, "https://a.test/1" }, { 302, "https://a.test/2" }, { 303, "https://a.test/3" }, { 200, {} } } };
        EXPECT_EQ (three.run (2), 0);
        EXPECT_EQ (three.asked.size(), 3u);

        Script toHttp { { { 302, "http://a.test/1" }, { 200, {} } } };
        EXPECT_EQ (toHttp.run (2), 0);
        EXPECT_EQ (toHttp.asked.size(), 1u);

        Script noLocation { { { 308, {} }, { 200, {} } } };
        EXPECT_EQ (noLocation.run (2), 0);

        Script error { { { 404, "https://a.test/1" } } };
        EXPECT_EQ (error.run (2), 404);

        Script failed { { { 0, {} } } };
        EXPECT_EQ (failed.run (2), 0);
    }
} // namespace tessan::updates
