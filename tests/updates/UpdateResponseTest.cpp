#include "updates/UpdateResponse.h"

#include <gtest/gtest.h>

namespace tessan::updates
{
    namespace
    {
        struct AnswerCase
        {
            const char* body;
            const char* latest;
            const char* page;
            const char* download;
        };

        // Member names and the "download" key follow the build's platform.
        const AnswerCase answerCases[] = {
            { R"({"latest":" 1.2.0 ","page":" https://example.test/r ","download":{"linux":" https://example.test/d "}})",
              "1.2.0",
              "https://example.test/r",
              "https://example.test/d" },
            { R"({"latest":"","version":"1.3"})", "1.3", "", "" },
            { R"({"latest":"   ","version":"1.3"})", "", "", "" },
            { R"({"linuxVersion":"1.2"})", "1.2", "", "" },
            { R"({"latest":"","linuxVersion":"1.4","version":"1.3"})", "1.4", "", "" },
            { R"({"latest":2})", "2", "", "" },
            // A version is text of a version's form, or a number; any other
            // kind fails the answer rather than being written out as text.
            { R"({"latest":{},"version":"1.3"})", "", "", "" },
            { R"({"latest":["1.2"]})", "", "", "" },
            { R"({"latest":true})", "", "", "" },
            { R"({"latest":null,"version":"1.3"})", "1.3", "", "" },
            { R"({"latest":null})", "", "", "" },
            { R"({"latest":"1.2 beta"})", "", "", "" },
            { R"({"latest":"1.2.0-beta.1+7_x"})", "1.2.0-beta.1+7_x", "", "" },
            { R"({"latest":"<b>9</b>"})", "", "", "" },
            { R"({"latest":2.5,"page":{},"download":{"linux":["https://example.test/d"]}})", "2.5", "", "" },
            { R"({"latest":'1.4',"page":'https://example.test/p'})", "1.4", "https://example.test/p", "" },
            { R"({"latest":"1.2","page":"https://example.test/p","download":"https://example.test/d"})",
              "1.2",
              "https://example.test/p",
              "" },
            { R"({"latest":"1.2","download":{"win":"https://example.test/w","mac":"https://example.test/m"}})", "1.2", "", "" },
            { R"({"winVersion":"1.2","macVersion":"1.3"})", "", "", "" },
            { R"(["1.2"])", "", "", "" },
            { R"("1.2")", "", "", "" },
            { R"({"latest":"1.2")", "", "", "" },
            { "", "", "", "" },
        };
    } // namespace

    TEST (UpdateResponse, ReadsTheVersionPageAndThisPlatformsDownload)
    {
        for (const auto& c : answerCases)
        {
            SCOPED_TRACE (c.body);
            const auto info = parseUpdateResponse (c.body, "Nrv1", "1.1.11");
            EXPECT_EQ (info.productCode, "Nrv1");
            EXPECT_EQ (info.currentVersion, "1.1.11");
            EXPECT_EQ (info.latestVersion, c.latest);
            EXPECT_EQ (info.pageUrl, c.page);
            EXPECT_EQ (info.downloadUrl, c.download);
            EXPECT_EQ (info.checkedAtMs, 0);
        }
    }

    TEST (UpdateResponse, AVersionHasAtMostSixtyFourCharacters)
    {
        const auto answer = [] (int length)
        { return R"({"latest":")" + juce::String::repeatedString ("1", length) + "\"}"; };

        EXPECT_EQ (parseUpdateResponse (answer (maxVersionLength), "Nrv1", "1.1.11").latestVersion.length(), maxVersionLength);
        EXPECT_TRUE (parseUpdateResponse (answer (maxVersionLength + 1), "Nrv1", "1.1.11").latestVersion.isEmpty());
    }

    namespace
    {
        juce::String brackets (int count) { return juce::String::repeatedString ("[", count); }

        /** How deep a parsed value nests (a scalar is 0). */
        int depthOf (const juce::var& value)
        {
            int deepest = 0;

            if (const auto* array = value.getArray())
                for (const auto& item : *array)
                    deepest = juce::jmax (deepest, depthOf (item));
            else if (auto* object = value.getDynamicObject())
                for (const auto& property : object->getProperties())
                    deepest = juce::jmax (deepest, depthOf (property.value));
            else
                return 0;

            return deepest + 1;
        }

        /** The text as the checker hands it over: its bytes as they came. */
        juce::String raw (const std::string& bytes)
        {
            juce::MemoryOutputStream out;
            out.write (bytes.data(), bytes.size());
            return out.toUTF8();
        }
    } // namespace

    TEST (UpdateResponse, TheNestingGuardReadsTheTextAsTheParserDoes)
    {
        const auto deep = brackets (maxJsonNesting);

        struct Case
        {
            const char* what;
            juce::String text;
            bool accepted;
        };

        const Case cases[] = {
            { "one level too deep", R"({"x":)" + deep + "}", false },
            { "closed at the limit", "{\"x\":" + brackets (maxJsonNesting - 1) + juce::String::repeatedString ("]", maxJsonNesting - 1) + "}", true },
            // A single-quoted string is a string: a double quote in it opens nothing.
            { "double quote in single quotes", R"({"a":'"',"b":)" + deep + "}", false },
            { "escaped double quote in single quotes", R"({"a":'\"',"b":)" + deep + "}", false },
            { "escaped single quote in single quotes", R"({"a":'\'"',"b":)" + deep + "}", false },
            { "hex-escaped quote in single quotes", R"({"a":'\u0027"',"b":)" + deep + "}", false },
            { "single quote in an array", R"(['"',)" + deep + "]", false },
            { "single quote in double quotes", R"({"a":"'","b":)" + deep + "}", false },
            // Brackets inside either kind of string are text.
            { "brackets in double quotes", R"({"a":"\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", true },
            { "brackets in single quotes", R"({"a":'"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[['})", true },
            { "hex-escaped quote in double quotes", R"({"a":"\u0022[[[[[[[[[[[[[[[[[[[[[[[[[["})", true },
            // The parser's other spellings.
            { "trailing commas", R"({"a":[1,2,],"b":{},})", true },
            { "anything after the outermost bracket", R"({"a":1} [[[[[[[[[[[[[[[[[[[[[[[[[)", true },
            { "numbers", R"([0,-1,- 2,3.5,-4e2,5E-3,6.,123456789012345678])", true },
            { "exponent with leading zeros", R"([1e-000000000123456789,2E+0])", true },
            { "keywords", R"([true,false,null])", true },
            { "any escape", R"(["\a\b\f\n\r\t\/\\\q\u00e9"])", true },
            { "white space everywhere", " \t\n{ \"a\" : [ 1 , 2 ] , \"b\" : 'c' } ", true },
            // What the parser refuses.
            { "unclosed", R"({"a":1)", false },
            { "unterminated string", R"({"a":"1})", false },
            { "key in single quotes", R"({'a':1})", false },
            { "short hex escape", R"(["\u12"])", false },
            { "zero character escape", R"(["\u0000"])", false },
            { "bare word", R"([nul])", false },
            { "not an object or array", R"("a")", false },
            { "nothing", "", false },
            { "number followed by a letter", R"([1x])", false },
            { "exponent without digits", R"([2e])", false },
            { "two decimal points", R"([1.2.3])", false },
            // What the guard refuses although the parser might not.
            { "minus at the end", "[-", false },
            { "minus without digits", R"([-x])", false },
            { "integer of 19 digits", R"([1234567890123456789])", false },
            { "exponent of 10 digits", R"([1e1234567890])", false },
            { "empty key", R"({"":1})", false },
            { "truncated UTF-8 after a bracket", raw ("[\xc9"), false },
            { "stray continuation byte", raw ("{\"a\":\"\x80\"}"), false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EXPECT_EQ (isShallowJson (c.text, maxJsonNesting), c.accepted);

            // Whatever the guard lets through, the parser reads without error
            // and no deeper than the limit.
            if (c.accepted)
            {
                juce::var parsed;
                EXPECT_TRUE (juce::JSON::parse (c.text, parsed).wasOk());
                EXPECT_LE (depthOf (parsed), maxJsonNesting);
            }
        }

        // Deep nesting of any length is refused without parsing.
        EXPECT_FALSE (isShallowJson (brackets (200000), maxJsonNesting));
        EXPECT_TRUE (parseUpdateResponse (R"({"latest":"1.2","a":'"',"b":)" + brackets (5000), "Nrv1", "1.1.11").latestVersion.isEmpty());
    }

    TEST (UpdateResponse, TheNestingGuardAgreesWithTheParserOnRandomText)
    {
        // Text made of the characters that matter to either of them; whatever
        // the guard accepts, the parser reads without error and no deeper than
        // the limit. Inputs the guard refuses are never given to the parser,
        // just as in the product.
        const char alphabet[] = "[[[]]]{{}}\"\"''\\,,::  01-.eEtrufalsn";
        juce::Random random (1234);
        int accepted = 0;

        for (int round = 0; round < 40000; ++round)
        {
            std::string text = random.nextBool() ? "{\"k\":" : "[";

            for (int length = random.nextInt (24); --length >= 0;)
                text += alphabet[random.nextInt (static_cast<int> (sizeof (alphabet) - 1))];

            const auto candidate = raw (text);

            if (! isShallowJson (candidate, 4))
                continue;

            ++accepted;
            juce::var parsed;
            ASSERT_TRUE (juce::JSON::parse (candidate, parsed).wasOk()) << text;
            ASSERT_LE (depthOf (parsed), 4) << text;
        }

        // The other way round: well-formed answers of random shape, quoting
        // and spacing, nested 1 to 10 deep, are accepted exactly when they
        // nest no deeper than the limit.
        for (int round = 0; round < 2000; ++round)
        {
            const int depth = 1 + round % 10;
            const auto space = [&]
            { return juce::String (random.nextBool() ? "" : " \n"); };

            // A value inside `level` brackets; the spine reaches the full depth,
            // the values beside it may nest as deep but no deeper.
            std::function<juce::String (int, bool)> value = [&] (int level, bool spine) -> juce::String
            {
                const bool container = level < depth && (spine || random.nextInt (3) == 0);

                if (! container)
                {
                    switch (random.nextInt (4))
                    {
                        case 0:
                            return "'s\\'[\"{'";
                        case 1:
                            return "\"d\\\"]'}\"";
                        case 2:
                            return "-" + space() + juce::String (random.nextInt (1000)) + ".5e1";
                        default:
                            return "null";
                    }
                }

                const bool isArray = random.nextBool();
                const int count = random.nextInt (3) + (spine ? 1 : 0);
                const int spineAt = spine ? random.nextInt (count) : -1;
                juce::String text = isArray ? "[" : "{";

                for (int i = 0; i < count; ++i)
                {
                    text << space();

                    if (! isArray)
                        text << "\"k'" << i << "\"" << space() << ":";

                    text << value (level + 1, i == spineAt) << space() << ",";
                }

                return text + space() + (isArray ? "]" : "}");
            };

            const auto text = "{\"v\":" + value (1, true) + "}";
            SCOPED_TRACE (text);
            juce::var parsed;
            ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk());
            ASSERT_EQ (depthOf (parsed), depth);
            ASSERT_EQ (isShallowJson (text, 6), depth <= 6);
        }

        EXPECT_GT (accepted, 0);
    }
} // namespace tessan::updates
