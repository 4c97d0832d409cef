/*
 * Checks the rules that turn a typed preset name into something storable. `validatePresetName`
 * trims outer spaces and either accepts the name or returns a fixed message with code 1.
 * `presetFileStem` maps an accepted name to a file name stem of at most 96 bytes.
 * `hasPresetExtension` recognises preset files by their ending. `presetFolderCandidates` derives
 * the standard folder from APPDATA, XDG_CONFIG_HOME or HOME. The helpers build long inputs and the
 * hash suffix that `presetFileStem` appends when it has to shorten a stem.
 */
#include "presets/PresetFolders.h"
#include "presets/PresetFormat.h"
#include "presets/PresetNames.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tessan::presets;

namespace
{
    // Concatenates s n times; n of zero or less gives an empty string.
    std::string repeat (const std::string& s, int n)
    {
        std::string out;

        for (int i = 0; i < n; ++i)
            out += s;

        return out;
    }

    std::string hashSuffix (const std::string& name)
    {
        char text[16];
        // Gives "-" plus eight lowercase hex digits of the low 32 bits of the reference hash, so 9
        // characters, which fits the 16-byte buffer with its terminator. A cut stem of 87 bytes
        // plus this suffix is exactly 96 bytes.
        std::snprintf (text, sizeof (text), "-%08x", static_cast<unsigned> (nerio::test::referenceFnv1a (name) & 0xffffffffu));
        return text;
    }
}

TEST (PresetNames, NameRuleAcceptsTrimsOrRefuses)
{
    const std::string needsName = "A preset needs a name.";
    const std::string control = "Preset names cannot contain control characters.";
    const std::string notText = "That name is not valid text.";
    const std::string dots = "Please use letters or numbers in the name.";
    const std::string tooLong = "Preset names can be up to 64 characters.";

    // `trimmed` is what the function should write back, and an empty message means the name is
    // accepted.
    struct Case { const char* what; std::string raw; std::string trimmed; std::string message; };

    // The 64-character limit counts code points, not bytes. 64 four-byte code points (256 bytes)
    // pass, while 65 two-byte code points (130 bytes) fail. Only spaces are trimmed, so a leading
    // tab is refused as a control character.
    const std::vector<Case> cases {
        { "inner spaces kept, outer trimmed", "  Warm Hall  ", "Warm Hall", "" },
        { "spaces only", "   ", "", needsName },
        { "empty", "", "", needsName },
        { "leading TAB is not trimmed", "\tHall", "", control },
        { "LF", "a\nb", "", control },
        { "DEL", "a\x7f", "", control },
        { "C1 control U+0085", "a\xc2\x85", "", control },
        { "right-to-left override U+202E", "a\xe2\x80\xae" "b", "", control },
        { "byte-order mark U+FEFF", "\xef\xbb\xbf" "a", "", control },
        { "Arabic letter mark U+061C", "a\xd8\x9c", "", control },
        { "isolate U+2066", "a\xe2\x81\xa6", "", control },
        { "no-break space is a character", "a\xc2\xa0" "b", "a\xc2\xa0" "b", "" },
        { "emoji", "\xf0\x9f\x8e\xb9 Keys", "\xf0\x9f\x8e\xb9 Keys", "" },
        { "one dot", ".", "", dots },
        { "three dots", "...", "", dots },
        { "four dots, spaced out", " .... ", "", dots },
        { "dot then letter", ".a", ".a", "" },
        { "letter then dot", "a.", "a.", "" },
        { "dot dot", "..", "", dots },
        { "separators are allowed in names", "a/b\\c", "a/b\\c", "" },
        { "64 code points", repeat ("x", 64), repeat ("x", 64), "" },
        { "65 code points", repeat ("x", 65), "", tooLong },
        { "64 four-byte code points", repeat ("\xf0\x9f\x8e\xb9", 64), repeat ("\xf0\x9f\x8e\xb9", 64), "" },
        { "65 two-byte code points", repeat ("\xc3\xa9", 65), "", tooLong },
        { "invalid byte inside", "a\xff" "b", "", notText },
        { "invalid byte in trimmed spaces", "Hall \xc3", "", notText },
        { "overlong slash", "a\xc0\xaf", "", notText },
        { "surrogate", "a\xed\xa0\x80", "", notText },
        { "beyond U+10FFFF", "a\xf4\x90\x80\x80", "", notText },
        { "stray continuation byte", "\x80" "a", "", notText },
    };

    for (const auto& c : cases)
    {
        // Starts non-empty so a refusal is seen to overwrite it with "" rather than leave it
        // alone.
        std::string trimmed = "left over";
        const auto outcome = validatePresetName (c.raw, trimmed);
        EXPECT_EQ (outcome.message, c.message) << c.what;
        // Every refusal in this table uses code 1, and acceptance uses 0.
        EXPECT_EQ (outcome.code, c.message.empty() ? 0 : 1) << c.what;
        EXPECT_EQ (trimmed, c.trimmed) << c.what;
    }
}

TEST (PresetNames, StemsAreSafeFileNames)
{
    // 97 bytes is one over the limit, so the stem becomes the first 87 'a's plus the 9-byte
    // suffix, 96 bytes in all.
    const auto long97 = repeat ("a", 97);
    const auto long96 = repeat ("b", 96);
    // 86 ASCII bytes, then a three-byte code point across the 87-byte cut.
    const auto splitCut = repeat ("c", 86) + repeat ("\xe2\x82\xac", 5);
    // The first 87 bytes end in ". ", which is stripped after the cut, leaving 85 'd's plus the
    // suffix (94 bytes).
    const auto dotsAtCut = repeat ("d", 85) + ". " + repeat ("e", 20);
    // 104 bytes. The underscore for the device name makes it 105, so the 87-byte cut keeps "_con."
    // and 82 'f's. The suffix still hashes the name as typed, not the prefixed one.
    const auto longDevice = "con." + repeat ("f", 100);

    struct Case { const char* what; std::string name; std::string stem; };

    const std::vector<Case> cases {
        { "reserved characters", "a/b:c", "a_b_c" },
        { "every reserved character", "\"*/:<>?\\|", "_________" },
        { "allowed marks", "!#$%&'()+,-.;=@[]^_`{}~", "!#$%&'()+,-.;=@[]^_`{}~" },
        { "leading dot", ".hidden", "_hidden" },
        { "trailing dots removed", "x...", "x" },
        { "trailing dots and spaces removed", "x . .", "x" },
        { "non-ASCII kept", "Caf\xc3\xa9 \xf0\x9f\x8e\xb9", "Caf\xc3\xa9 \xf0\x9f\x8e\xb9" },
        { "C1 control replaced", "a\xc2\x85", "a_" },
        { "device con", "con", "_con" },
        { "device with extension", "Con.fig", "_Con.fig" },
        { "COM1", "COM1", "_COM1" },
        { "lpt9", "lpt9", "_lpt9" },
        { "com superscript two", "com\xc2\xb2", "_com\xc2\xb2" },
        { "com10 is not a device", "com10", "com10" },
        { "console is not a device", "console", "console" },
        { "lpt is not a device", "lpt", "lpt" },
        { "96 bytes stay whole", long96, long96 },
        { "97 bytes are cut", long97, repeat ("a", 87) + hashSuffix (long97) },
        { "the cut never splits a code point", splitCut, repeat ("c", 86) + hashSuffix (splitCut) },
        { "dots and spaces before the cut go", dotsAtCut, repeat ("d", 85) + hashSuffix (dotsAtCut) },
        { "long device name keeps its underscore", longDevice, "_con." + repeat ("f", 82) + hashSuffix (longDevice) },
    };

    for (const auto& c : cases)
    {
        const auto stem = presetFileStem (c.name);
        EXPECT_EQ (stem, c.stem) << c.what;
        // Holds for every case, including the cut ones, which is why 87 + 9 is the cut point.
        EXPECT_LE (stem.size(), 96u) << c.what;
    }

    // Reserved characters become '_', so distinct names can map to the same file stem.
    EXPECT_EQ (presetFileStem ("a/b"), presetFileStem ("a_b")) << "these two names share one file";
}

TEST (PresetNames, PresetExtension)
{
    EXPECT_TRUE (hasPresetExtension ("Hall.tspreset"));
    EXPECT_TRUE (hasPresetExtension ("Hall.TSPRESET"));
    EXPECT_TRUE (hasPresetExtension ("x.TsPreset"));
    // A bare extension with nothing before it is not a preset file.
    EXPECT_FALSE (hasPresetExtension (".tspreset"));
    // The extension must end the name, so a temporary file made from a preset does not count.
    EXPECT_FALSE (hasPresetExtension ("Hall.tspreset.tmp-1-0"));
    EXPECT_FALSE (hasPresetExtension ("Hall.tsp"));
    EXPECT_FALSE (hasPresetExtension (""));
}

TEST (PresetFolders, StandardFolderFollowsTheEnvironment)
{
    using nerio::test::ScopedEnvironment;
    // The expectations below treat this root as HOME, since the fallback is root + "/.config".
    const auto root = nerio::test::isolateUserFolders();
    const std::string tail = "/Tessan Audio/Presets/Nerio Reverb";

    {
        // Each `ScopedEnvironment` restores or unsets its variable at the closing brace, so every
        // block starts from the same environment.
        ScopedEnvironment appData ("APPDATA", (root + "/appdata").c_str());
        EXPECT_EQ (presetFolderCandidates ("Nerio Reverb"), std::vector<std::string> { root + "/appdata" + tail });
    }
    {
        // A relative APPDATA is ignored and the next variable is tried.
        ScopedEnvironment appData ("APPDATA", "relative/appdata");
        ScopedEnvironment config ("XDG_CONFIG_HOME", (root + "/config").c_str());
        EXPECT_EQ (presetFolderCandidates ("Nerio Reverb"), std::vector<std::string> { root + "/config" + tail });
    }
    {
        ScopedEnvironment appData ("APPDATA", nullptr);
        // An empty XDG_CONFIG_HOME counts as unset, so HOME/.config is used.
        ScopedEnvironment config ("XDG_CONFIG_HOME", "");
        EXPECT_EQ (presetFolderCandidates ("Nerio Reverb"), std::vector<std::string> { root + "/.config" + tail });
    }
    {
        ScopedEnvironment appData ("APPDATA", nullptr);
        ScopedEnvironment config ("XDG_CONFIG_HOME", nullptr);
        ScopedEnvironment home ("HOME", nullptr);
        // With none of the three variables there is no candidate, and the result is empty rather
        // than an error.
        EXPECT_TRUE (presetFolderCandidates ("Nerio Reverb").empty());
    }
    {
        // An APPDATA value that is not valid UTF-8 is skipped like a relative one.
        ScopedEnvironment appData ("APPDATA", (root + "/not-text-\xff").c_str());
        ScopedEnvironment config ("XDG_CONFIG_HOME", (root + "/config").c_str());
        EXPECT_EQ (presetFolderCandidates ("Nerio Reverb"), std::vector<std::string> { root + "/config" + tail });
    }

    // The plugin folder name itself must be a usable path component: not empty, not a dot name, no
    // trailing space or dot, and no separators, colons or control characters.
    for (const char* unusable : { "", ".", "..", "Nerio ", "Nerio.", "Ne:rio", "Ne/rio", "Ne\\rio", "Ne\x7frio", "Ne\trio" })
        EXPECT_TRUE (presetFolderCandidates (unusable).empty()) << unusable;

    // 120 characters is the longest folder name still accepted.
    EXPECT_TRUE (presetFolderCandidates (std::string (121, 'n')).empty());
    EXPECT_EQ (presetFolderCandidates (std::string (120, 'n')).size(), 1u);
}
