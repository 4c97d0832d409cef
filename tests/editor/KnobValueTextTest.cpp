// The exact knob's value texts and typed values, per unit, as pure functions.
#include "editor/KnobValueText.h"

#include <gtest/gtest.h>

using nerio::ui::formatKnobValue;
using nerio::ui::parseKnobValue;

// Each row is formatted and compared as text. With an interval of 0, up to three decimals remain:
// 12.3456 gives 12.346. An interval of 0.1 rounds 25.04 to 25 and −0.04 to 0 without a minus sign.
TEST (KnobValueText, FormatsPerUnitWithoutTrailingZerosOrNegativeZero)
{
    struct Case
    {
        double value;
        const char* unit;
        double interval, displayMaximum;
        const char* expected;
    };
    // A display maximum of 0 leaves the value uncapped. 999.997 Hz is under 1000, so it stays in
    // Hz and only then rounds to 1000.
    const Case cases[] = {
        { 440.0, "Hz", 0.0, 0.0, "440 Hz" },
        { 1500.0, "Hz", 0.0, 0.0, "1.5 kHz" },
        { 20000.0, "Hz", 0.0, 0.0, "20 kHz" },
        { 999.997, "Hz", 0.0, 0.0, "1000 Hz" }, // the kilohertz switch comes before the rounding
        { 150.25, "Hz", 0.0, 0.0, "150.25 Hz" },
        { 20.0, "ms", 0.0, 0.0, "20 ms" },
        { 12.3456, "ms", 0.0, 0.0, "12.346 ms" },
        { 2.5, "s", 0.0, 0.0, "2.5 s" },
        { 5.0, "s", 0.0, 1.2, "1.2 s" }, // the display maximum caps what is shown
        { 100.0, "%", 1.0, 0.0, "100 %" },
        { 25.04, "%", 0.1, 0.0, "25 %" },
        { -0.04, "dB", 0.1, 0.0, "0 dB" },
        { -0.0004, "dB", 0.0, 0.0, "0 dB" },
        { -6.5, "dB", 0.1, 0.0, "-6.5 dB" },
        { -35.5, "", 0.5, 0.0, "-35.5" },
        { 0.0, "", 0.5, 0.0, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatKnobValue (c.value, c.unit, c.interval, c.displayMaximum), juce::String (c.expected)) << c.value << " " << c.unit;
}

TEST (KnobValueText, ParsesUnitsAndTheirNeighbours)
{
    struct Case
    {
        const char* text;
        const char* unit;
        std::optional<float> expected;
    };
    // Suffixes of the same family are converted: 0.25 s on a millisecond knob gives 250. A suffix
    // on a unitless knob is refused, and 1e38 times 1000 overflows a float.
    const Case cases[] = {
        { "1.5k", "Hz", 1500.0f },
        { "1.5 K", "Hz", 1500.0f },
        { "1.5kHz", "Hz", 1500.0f },
        { "2 khz", "Hz", 2000.0f },
        { "440", "Hz", 440.0f },
        { " 440 hz ", "Hz", 440.0f },
        { "k", "Hz", std::nullopt },
        { "1e38k", "Hz", std::nullopt }, // beyond a float once multiplied
        { "0.25 s", "ms", 250.0f },
        { "0.25S", "ms", 250.0f },
        { "250ms", "ms", 250.0f },
        { "250", "ms", 250.0f },
        { "x s", "ms", std::nullopt },
        { "250ms", "s", 0.25f },
        { "5 s", "s", 5.0f },
        { "5", "s", 5.0f },
        { "12 %", "%", 12.0f },
        { "-3 dB", "dB", -3.0f },
        { "-35.5", "", -35.5f },
        { "12 dB", "", std::nullopt },
        { "", "dB", std::nullopt },
        { "abc", "%", std::nullopt },
    };
    for (const auto& c : cases)
    {
        // A display maximum of 0 sets no cap, and a range end of 1e9 refuses nothing in these
        // rows.
        const auto parsed = parseKnobValue (c.text, c.unit, 0.0, 1.0e9);
        // The presence check stops the test, so the value check below only runs on a parsed
        // result.
        ASSERT_EQ (parsed.has_value(), c.expected.has_value()) << c.text << " " << c.unit;
        if (parsed.has_value())
        {
            EXPECT_FLOAT_EQ (*parsed, *c.expected) << c.text << " " << c.unit;
        }
    }
}

// With a cap of 1.2 and a range end of 60, values up to 1.2 are accepted. Values above 1.2 up to
// 60, such as 3, 3000 ms and 60, are refused. A cap of 0 accepts 3.
TEST (KnobValueText, DisplayMaximumRefusesOnlyTheHiddenPartOfTheRange)
{
    EXPECT_EQ (parseKnobValue ("1.2", "s", 1.2, 60.0), 1.2f);
    EXPECT_EQ (parseKnobValue ("0.5", "s", 1.2, 60.0), 0.5f);
    EXPECT_FALSE (parseKnobValue ("3", "s", 1.2, 60.0).has_value());
    EXPECT_FALSE (parseKnobValue ("3000 ms", "s", 1.2, 60.0).has_value());
    EXPECT_FALSE (parseKnobValue ("60", "s", 1.2, 60.0).has_value());
    // Beyond the range's end the value passes, for the range check to name the limits.
    EXPECT_EQ (parseKnobValue ("100", "s", 1.2, 60.0), 100.0f);
    EXPECT_EQ (parseKnobValue ("3", "s", 0.0, 60.0), 3.0f);
}
