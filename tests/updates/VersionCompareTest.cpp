/*
 * Runs compareVersions over a table of version pairs, each compared both ways, so every case also
 * checks that swapping the arguments negates the sign.
 */
#include "updates/VersionCompare.h"

#include <gtest/gtest.h>

namespace tessan::updates
{
    TEST (VersionCompare, ComparesComponentsAsNumbersOrText)
    {
        struct Case
        {
            const char* a;
            const char* b;
            int expected;
        };

        const Case cases[] = {
            { "1.1.11", "1.1.9", 1 },
            { "1.2", "1.2.0", 0 },
            { "1.10", "1.9", 1 },
            { "1.2.1", "1.2", 1 },
            { "2.0b", "2.0a", 1 },
            { "1.x", "1.2", 1 }, // a letter sorts after every digit
            { "v1.0", "9.9", 1 },
            { "1..2", "1.0.2", -1 }, // the empty component is less than 0
            { " 1.2 ", "1. 2", 0 },
            { "1.02", "1.2", 0 }, // equal numbers, different texts
            { "1.1.11", "1.1.11", 0 },
            { "0.9", "1.0", -1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
            const auto forward = compareVersions (c.a, c.b);
            const auto backward = compareVersions (c.b, c.a);
            // Only the sign is tested: (forward > 0) - (forward < 0) folds any result to -1, 0 or
            // 1, so a return of 5 counts as 1.
            EXPECT_EQ ((forward > 0) - (forward < 0), c.expected);
            EXPECT_EQ ((backward > 0) - (backward < 0), -c.expected);
        }
    }
} // namespace tessan::updates
