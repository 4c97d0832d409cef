/*
 * Runs parseValueText over a table of inputs and suffixes. It accepts surrounding whitespace and a
 * unit matched without regard to case, and it returns nullopt for leftover characters, a missing
 * number, non-finite values, values beyond float range and decimal commas.
 */
#include "kit/ValueText.h"

#include <gtest/gtest.h>

using loom5::ui::parseValueText;

TEST (ValueText, ReadsNumbersWithAnOptionalUnitAndRefusesEverythingElse)
{
    struct Case
    {
        const char* text;
        const char* suffix;
        std::optional<float> expected;
    };

    // The last case is the largest finite float and must come back exactly, while 1e39, just above
    // it, is refused.
    const Case cases[] = {
        { "2.5", "", 2.5f },
        { "  -12.25\t", "", -12.25f },
        { "1e2", "", 100.0f },
        { "2.5 ms", "ms", 2.5f },
        { "2.5MS", "ms", 2.5f },
        { " 40 Hz ", "Hz", 40.0f },
        { "2.5 ms", "", std::nullopt }, // characters remain after the number
        { "2.5 s", "ms", std::nullopt },
        { "ms", "ms", std::nullopt },
        { "", "", std::nullopt },
        { "   ", "", std::nullopt },
        { "nan", "", std::nullopt },
        { "inf", "", std::nullopt },
        { "-infinity", "", std::nullopt },
        { "1e39", "", std::nullopt },  // finite as a double, too large for a float
        { "1e400", "", std::nullopt }, // range error
        { "3,5", "", std::nullopt },
        { "abc", "", std::nullopt },
        { "3.4028234663852886e38", "", 3.4028234663852886e38f },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the input text, because the table's rows carry no names.
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseValueText (c.text, c.suffix), c.expected);
    }
}
