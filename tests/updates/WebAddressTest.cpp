/*
 * Tests three functions. isSecureWebAddress is run against a table and against each forbidden
 * character placed in the host, the path and the query. redirectTarget resolves a redirect's
 * location against the current address and gives an empty text for anything but an https target.
 * followRedirects is driven by a scripted fetch function that records every address it is asked
 * for.
 */
#include "updates/WebAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessan::updates
{
    TEST (WebAddress, OnlyAbsoluteHttpsMadeOfAddressCharactersIsSecure)
    {
        const std::pair<juce::String, bool> cases[] = {
            // Good addresses, every mark an address may hold included.
            { "https://example.test/releases/1.2", true },
            { "HTTPS://example.test", true },
            { "https://example.test:8443/x?y=1#z", true },
            { "https://user@example.test/a-b.c_d~e", true },
            { "https://[::1]:8443/", true },
            { "https://example.test/!$&'()*+,;=:@/?#", true },
            { "https://example.test/caf%C3%A9?q=%2f%2F", true },
            // Schemes and forms that are not an absolute https address.
            { "http://example.test/", false },
            { "ftp://example.test/", false },
            { "file:///etc/passwd", false },
            { "javascript:alert(1)", false },
            { "https:example.test", false },
            { "https:/example.test", false },
            { "//example.test/x", false },
            { "/downloads", false },
            { "", false },
            { "https://", false },
            { "https:///path", false },
            { "https://:443/", false },
            { " https://example.test/", false },
            { "-https://example.test/", false },
            // A percent sign that does not start two hex digits.
            { "https://example.test/%", false },
            { "https://example.test/%4", false },
            { "https://example.test/%4g", false },
            { "https://example.test/%%41", false },
            // Beyond ASCII, even where it would be harmless.
            { juce::String::fromUTF8 ("https://example.test/caf\xc3\xa9"), false },
            { "https://ex" + juce::String::charToString (0xa0) + "ample.test/", false },
            { juce::String::fromUTF8 ("https://example.test/\xe2\x80\xae"), false },
        };

        for (const auto& [address, secure] : cases)
        {
            SCOPED_TRACE (address.quoted());
            EXPECT_EQ (isSecureWebAddress (address), secure);
        }

        // Every character outside the address characters, in the host, the
        // path and the query alike.
        std::vector<juce::juce_wchar> forbidden { ' ', '"', '<', '>', '\\', '^', '`', '{', '|', '}', 0x7f, 0x85, 0x9f };

        // Adds the control characters 1 to 0x1f to the list; character 0 is not tried.
        for (juce::juce_wchar c = 1; c < 0x20; ++c)
            forbidden.push_back (c);

        for (const auto c : forbidden)
        {
            const auto character = juce::String::charToString (c);

            // Each forbidden character is tried in three places, so a check that looks at only one
            // part of the address fails here.
            for (const auto& address : { "https://exa" + character + "mple.test/", "https://example.test/a" + character + "b", "https://example.test/?q=" + character })
            {
                // The hex code in the trace names the failing character, which may not print.
                SCOPED_TRACE (address.quoted() + " with " + juce::String::toHexString (static_cast<int> (c)));
                EXPECT_FALSE (isSecureWebAddress (address));
            }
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
                    // The nth fetch gets the nth scripted answer, since asked has just grown by
                    // one.
                    return answers[asked.size() - 1]; });
            }
        };

        Script direct { { { 200, {} } } };
        EXPECT_EQ (direct.run (2), 200);
        EXPECT_EQ (direct.asked.size(), 1u);

        Script two { { { 302, "https://a.test/1" }, { 307, "/2" }, { 200, {} } } };
        EXPECT_EQ (two.run (2), 200);
        EXPECT_EQ (two.asked, (std::vector<juce::String> { "https://a.test/0", "https://a.test/1", "https://a.test/2" }));

        // With a limit of 2 the third redirect is not followed: three addresses are asked and the
        // result is 0.
        Script three { { { 301, "https://a.test/1" }, { 302, "https://a.test/2" }, { 303, "https://a.test/3" }, { 200, {} } } };
        EXPECT_EQ (three.run (2), 0);
        EXPECT_EQ (three.asked.size(), 3u);

        // A redirect to http ends the chain at once with 0, without asking the http address.
        Script toHttp { { { 302, "http://a.test/1" }, { 200, {} } } };
        EXPECT_EQ (toHttp.run (2), 0);
        EXPECT_EQ (toHttp.asked.size(), 1u);

        // A redirect status without a location gives 0 rather than the 308.
        Script noLocation { { { 308, {} }, { 200, {} } } };
        EXPECT_EQ (noLocation.run (2), 0);

        // A status that is not a redirect is returned as it is, and its location is ignored.
        Script error { { { 404, "https://a.test/1" } } };
        EXPECT_EQ (error.run (2), 404);

        // A failed fetch, status 0, stays 0.
        Script failed { { { 0, {} } } };
        EXPECT_EQ (failed.run (2), 0);
    }
} // namespace tessan::updates
