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

    TEST (UpdateResponse, RefusesDeepNestingBeforeParsing)
    {
        // Deep enough to overflow the parser's recursion on a small worker stack.
        const auto hostile = juce::String::repeatedString ("[", 200000);
        EXPECT_TRUE (exceedsJsonNesting (hostile, maxJsonNesting));
        EXPECT_TRUE (parseUpdateResponse (hostile, "Nrv1", "1.1.11").latestVersion.isEmpty());

        const auto nested = [] (int depth)
        {
            return R"({"latest":"1.2","x":)" + juce::String::repeatedString ("[", depth - 1)
                   + juce::String::repeatedString ("]", depth - 1) + "}";
        };

        EXPECT_EQ (parseUpdateResponse (nested (maxJsonNesting), "Nrv1", "1.1.11").latestVersion, "1.2");
        EXPECT_TRUE (parseUpdateResponse (nested (maxJsonNesting + 1), "Nrv1", "1.1.11").latestVersion.isEmpty());

        // Brackets inside strings, escaped quotes included, are text, not nesting.
        const auto inText = R"({"latest":"1.2","note":"\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})";
        EXPECT_EQ (parseUpdateResponse (inText, "Nrv1", "1.1.11").latestVersion, "1.2");
    }
} // namespace tessan::updates
