/*
 * Checks the text preset format through parsePresetText, writePresetText, readPresetHeader and
 * presetChecksum. A hand-written file is the reference: parsing it must give exact float bits and
 * unescaped extras, and writing the parsed preset must reproduce it byte for byte, end line
 * included. Table-driven cases pin the outcome code and message for each way a file or a preset is
 * refused. They also require that a refused parse leaves the output preset empty and a refused
 * write leaves the output text empty.
 */
#include "presets/PresetFormat.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace tessan::presets;
using nerio::test::withEndLine;

namespace
{
    const std::string handWrittenBody =
        "TESSAN-PRESET 1\n"
        "product Nrv1\n"
        "name Warm Hall\n"
        "params 3\n"
        "p decay 3f000000\n"
        "p mix 3e800001\n"
        "p size 00000001\n"
        "extras 1\n"
        "x note a\\x09b\\\\c\\nd\n";

    // Replaces only the first match and fails the calling test when from is absent, so a case
    // built on a mistyped substring cannot pass unnoticed.
    std::string replaced (std::string text, const std::string& from, const std::string& to)
    {
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return text.replace (at, from.size(), to);
    }
}

TEST (PresetFormat, HandWrittenFileParsesToExactValuesAndTheWriterReproducesIt)
{
    const auto file = withEndLine (handWrittenBody);

    Preset preset;
    // The expected product is passed in; a file naming another product is refused.
    const auto outcome = parsePresetText (file, "Nrv1", preset);
    ASSERT_EQ (outcome.code, 0) << outcome.message;
    EXPECT_EQ (outcome.message, "");

    EXPECT_EQ (preset.product, "Nrv1");
    EXPECT_EQ (preset.name, "Warm Hall");
    ASSERT_EQ (preset.parameters.size(), 3u);
    EXPECT_EQ (preset.parameters[0].id, "decay");
    EXPECT_EQ (std::bit_cast<std::uint32_t> (preset.parameters[0].value), 0x3f000000u);
    EXPECT_EQ (preset.parameters[1].id, "mix");
    EXPECT_EQ (std::bit_cast<std::uint32_t> (preset.parameters[1].value), 0x3e800001u);
    EXPECT_EQ (std::bit_cast<std::uint32_t> (preset.parameters[2].value), 1u);  // a denormal survives
    ASSERT_EQ (preset.extras.size(), 1u);
    EXPECT_EQ (preset.extras[0].key, "note");
    // The escapes decode to a tab, a backslash and a newline.
    EXPECT_EQ (preset.extras[0].value, "a\tb\\c\nd");

    // The checksum covers only the body, without the end line, and must equal the reference
    // FNV-1a.
    EXPECT_EQ (presetChecksum (handWrittenBody), nerio::test::referenceFnv1a (handWrittenBody));

    std::string written;
    ASSERT_EQ (writePresetText (preset, written).code, 0);
    // Round trip: writing the parsed preset gives back the exact input, end line included.
    EXPECT_EQ (written, file);
}

TEST (PresetFormat, EmptyPresetIsSixLinesAndParsesBack)
{
    // With no parameters and no extras, both count lines are still written: header, product, name,
    // two counts and the end line make six lines.
    const Preset empty { "Nrv1", "Empty", {}, {} };
    std::string text;
    ASSERT_EQ (writePresetText (empty, text).code, 0);

    EXPECT_EQ (text, withEndLine ("TESSAN-PRESET 1\nproduct Nrv1\nname Empty\nparams 0\nextras 0\n"));
    EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 6);

    Preset back;
    ASSERT_EQ (parsePresetText (text, "Nrv1", back).code, 0);
    EXPECT_TRUE (back.parameters.empty());
    EXPECT_TRUE (back.extras.empty());
}

TEST (PresetFormat, HarmlessVariationsAreAccepted)
{
    // Leading zeros are tolerated up to six digits, so "params 000003" passes, while the
    // seven-digit forms in the next test are refused; a raw tab inside a value is accepted as
    // well.
    const std::vector<std::string> accepted {
        withEndLine (replaced (handWrittenBody, "TESSAN-PRESET 1", "TESSAN-PRESET 001")),
        withEndLine (replaced (handWrittenBody, "params 3", "params 000003")),
        withEndLine (replaced (handWrittenBody, "a\\x09b", "a\tb")),   // a raw TAB in an extra value
    };

    for (const auto& text : accepted)
    {
        Preset preset;
        EXPECT_EQ (parsePresetText (text, "Nrv1", preset).code, 0) << text;
    }
}

TEST (PresetFormat, DamagedFilesAreRefusedWithTheirOutcome)
{
    const auto good = withEndLine (handWrittenBody);
    const std::string damaged = "The preset file is damaged.";
    const std::string notPreset = "This is not a Tessan preset.";

    struct Case { const char* what; std::string text; int code; std::string message; };

    // Flipping bit 0x20 changes the case of the W, a change that only the checksum can catch.
    auto flipped = good;
    flipped[good.find ("Warm")] ^= 0x20;

    // Code 8 covers both damage and "not a preset", told apart by the message; 7 is size, 9
    // product and 10 a newer version. Among the version cases, 0, an empty version and seven
    // digits count as not a preset, while 2 counts as newer.
    const std::vector<Case> cases {
        { "flipped byte", flipped, 8, damaged },
        { "truncated in the middle", good.substr (0, good.size() / 2), 8, damaged },
        { "end line without its LF", good.substr (0, good.size() - 1), 8, damaged },
        { "bytes after the end line", good + "x", 8, damaged },
        { "blank line after the end line", good + "\n", 8, damaged },
        { "CR LF line ends", withEndLine (replaced (replaced (handWrittenBody, "Nrv1\n", "Nrv1\r\n"), "params 3\n", "params 3\r\n")), 8, damaged },
        { "NUL byte", withEndLine (replaced (handWrittenBody, "a\\x09b", std::string ("a\0b", 3))), 8, damaged },
        { "oversized", good + std::string (1048577 - good.size(), 'x'), 7, "That file is too large to be a preset." },
        { "other product", withEndLine (replaced (handWrittenBody, "product Nrv1", "product Other2")), 9, "This preset belongs to a different plugin." },
        { "newer version", withEndLine (replaced (handWrittenBody, "PRESET 1", "PRESET 2")), 10, "This preset was saved by a newer version of the plugin." },
        { "version 0", withEndLine (replaced (handWrittenBody, "PRESET 1", "PRESET 0")), 8, notPreset },
        { "no version", withEndLine (replaced (handWrittenBody, "PRESET 1", "PRESET ")), 8, notPreset },
        { "seven-digit version", withEndLine (replaced (handWrittenBody, "PRESET 1", "PRESET 0000001")), 8, notPreset },
        { "byte-order mark", withEndLine ("\xef\xbb\xbf" + handWrittenBody), 8, notPreset },
        { "empty", "", 8, notPreset },
        { "bad product code", withEndLine (replaced (handWrittenBody, "product Nrv1", "product Nrv 1")), 8, damaged },
        { "untrimmed name", withEndLine (replaced (handWrittenBody, "Warm Hall", "Warm Hall ")), 8, damaged },
        { "infinite value", withEndLine (replaced (handWrittenBody, "3f000000", "7f800000")), 8, damaged },
        { "NaN value", withEndLine (replaced (handWrittenBody, "3f000000", "ffc00000")), 8, damaged },
        { "upper-case hex", withEndLine (replaced (handWrittenBody, "3f000000", "3F000000")), 8, damaged },
        { "seven hex digits", withEndLine (replaced (handWrittenBody, "3f000000", "3f00000")), 8, damaged },
        { "nine hex digits", withEndLine (replaced (handWrittenBody, "3f000000", "3f0000000")), 8, damaged },
        { "two spaces before the value", withEndLine (replaced (handWrittenBody, "decay 3f", "decay  3f")), 8, damaged },
        { "parameter line without value", withEndLine (replaced (handWrittenBody, "p decay 3f000000", "p decay")), 8, damaged },
        { "repeated identifier", withEndLine (replaced (handWrittenBody, "p mix", "p decay")), 8, damaged },
        { "count larger than the lines", withEndLine (replaced (handWrittenBody, "params 3", "params 4")), 8, damaged },
        { "count smaller than the lines", withEndLine (replaced (handWrittenBody, "params 3", "params 2")), 8, damaged },
        { "seven-digit count", withEndLine (replaced (handWrittenBody, "params 3", "params 0000003")), 8, damaged },
        { "too many parameters", withEndLine (replaced (handWrittenBody, "params 3", "params 4097")), 8, damaged },
        { "too many extras", withEndLine (replaced (handWrittenBody, "extras 1", "extras 17")), 8, damaged },
        { "unknown escape", withEndLine (replaced (handWrittenBody, "\\x09", "\\t")), 8, damaged },
        { "upper-case escape", withEndLine (replaced (handWrittenBody, "\\x09", "\\x0A")), 8, damaged },
        { "backslash at the end", withEndLine (replaced (handWrittenBody, "\\nd\n", "\\nd\\\n")), 8, damaged },
        { "end line in capitals", replaced (good, "end ", "END "), 8, damaged },
    };

    for (const auto& c : cases)
    {
        // The output starts filled in, so the last check proves a refusal clears it rather than
        // leaving it untouched.
        Preset preset { "x", "x", { { "x", 1.0f } }, {} };
        const auto outcome = parsePresetText (c.text, "Nrv1", preset);
        EXPECT_EQ (outcome.code, c.code) << c.what;
        EXPECT_EQ (outcome.message, c.message) << c.what;
        EXPECT_TRUE (preset.parameters.empty() && preset.name.empty()) << c.what << ": output must stay empty";
    }
}

TEST (PresetFormat, HeaderReaderStopsAfterTheNameAndDoesNotJudgeTheProduct)
{
    // Only the product is changed; the header reader still succeeds, because judging the product
    // is left to the full parser.
    const auto text = withEndLine (replaced (handWrittenBody, "product Nrv1", "product Other2"));
    std::size_t pos = 0;
    std::string product, name;

    ASSERT_EQ (readPresetHeader (text, pos, product, name).code, 0);
    EXPECT_EQ (product, "Other2");
    EXPECT_EQ (name, "Warm Hall");
    // pos is left at the start of the params line.
    EXPECT_EQ (text.substr (pos, 9), "params 3\n");
}

TEST (PresetFormat, ExtraValuesKeepEveryByteUpToTheLimit)
{
    std::string allBytes;

    // Every byte value from 0 to 255 goes into one extra, so each escape is exercised.
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char> (b);

    // A backslash is written as two bytes, so 524288 of them make the file too large, while 524288
    // plain bytes beside all 256 byte values still fit.
    const Preset preset { "Nrv1", "Bytes", {}, { { "all", allBytes }, { "big", std::string (524288, '\\') } } };
    std::string text;
    ASSERT_EQ (writePresetText (preset, text).code, 7) << "two maximal escaped values exceed a file";

    const Preset fits { "Nrv1", "Bytes", {}, { { "all", allBytes }, { "max", std::string (524288, 'v') } } };
    ASSERT_EQ (writePresetText (fits, text).code, 0);

    Preset back;
    ASSERT_EQ (parsePresetText (text, "Nrv1", back).code, 0);
    ASSERT_EQ (back.extras.size(), 2u);
    EXPECT_EQ (back.extras[0].value, allBytes);
    EXPECT_EQ (back.extras[1].value.size(), 524288u);

    // One byte more is refused by the writer and, in a file, by the parser.
    const Preset over { "Nrv1", "Bytes", {}, { { "max", std::string (524289, 'v') } } };
    const auto refused = writePresetText (over, text);
    EXPECT_EQ (refused.code, 7);
    EXPECT_EQ (refused.message, "An extra could not be saved: max");
    EXPECT_EQ (text, "");

    const auto overFile = withEndLine ("TESSAN-PRESET 1\nproduct Nrv1\nname Bytes\nparams 0\nextras 1\nx max " + std::string (524289, 'v') + "\n");
    EXPECT_EQ (parsePresetText (overFile, "Nrv1", back).message, "The preset file is damaged.");
}

TEST (PresetFormat, WriterRefusesWhatAFileCannotHold)
{
    struct Case { const char* what; Preset preset; int code; std::string message; };

    const auto infinity = std::numeric_limits<float>::infinity();
    // Name problems give code 1, count and size limits 7, a malformed product or parameter 8; a
    // bad extra key gives 7 with the key in the message.
    const std::vector<Case> cases {
        { "bad product code", { "Nrv 1", "A", {}, {} }, 8, "Bad product code." },
        { "product code too long", { std::string (17, 'N'), "A", {}, {} }, 8, "Bad product code." },
        { "empty name", { "Nrv1", "", {}, {} }, 1, "A preset needs a name." },
        { "untrimmed name", { "Nrv1", " A", {}, {} }, 1, "The name must be trimmed before saving." },
        { "too many parameters", { "Nrv1", "A", std::vector<ParameterValue> (4097, { "p", 0.0f }), {} }, 7, "Too many settings to save." },
        { "too many extras", { "Nrv1", "A", {}, std::vector<Extra> (17, { "k", "" }) }, 7, "Too many settings to save." },
        { "identifier with a space", { "Nrv1", "A", { { "a b", 0.5f } }, {} }, 8, "A parameter could not be saved: a b" },
        { "identifier too long", { "Nrv1", "A", { { std::string (129, 'i'), 0.5f } }, {} }, 8, "A parameter could not be saved: " + std::string (129, 'i') },
        { "infinite value", { "Nrv1", "A", { { "decay", infinity } }, {} }, 8, "A parameter could not be saved: decay" },
        { "NaN value", { "Nrv1", "A", { { "decay", std::nanf ("") } }, {} }, 8, "A parameter could not be saved: decay" },
        { "bad extra key", { "Nrv1", "A", {}, { { "a/b", "" } } }, 7, "An extra could not be saved: a/b" },
        { "file too large", { "Nrv1", "A", {}, { { "a", std::string (524288, 'v') }, { "b", std::string (524288, 'v') } } }, 7, "The preset is too large to save." },
    };

    for (const auto& c : cases)
    {
        // The text starts out non-empty, so each case proves the writer clears it on refusal.
        std::string text = "left over";
        const auto outcome = writePresetText (c.preset, text);
        EXPECT_EQ (outcome.code, c.code) << c.what;
        EXPECT_EQ (outcome.message, c.message) << c.what;
        EXPECT_EQ (text, "") << c.what;
    }
}
