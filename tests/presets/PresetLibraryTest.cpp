/*
 * Checks PresetLibrary against real temporary folders: listing, lookup by name and loading.
 * presetText produces a valid one-parameter preset to use as file content, and names reduces a
 * listing to its names for comparison. The tests pin which directory entries count as presets, how
 * names from several folders are merged and ordered, the limits on a listing, and the outcome
 * codes loadPreset gives for the paths it refuses.
 */
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetNames.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessan::presets;
using nerio::test::TemporaryFolder;
using nerio::test::writeBytes;

namespace
{
    std::string presetText (const std::string& name, const std::string& product = "Nrv1")
    {
        std::string text;
        EXPECT_EQ (writePresetText ({ product, name, { { "decay", 0.5f } }, {} }, text).code, 0);
        return text;
    }

    std::vector<std::string> names (const std::vector<Entry>& entries)
    {
        std::vector<std::string> result;

        for (const auto& e : entries)
            result.push_back (e.name);

        return result;
    }
}

TEST (PresetLibrary, ListsThisProductsPresetsOncePerNameInCaseInsensitiveOrder)
{
    TemporaryFolder first, second;
    writeBytes (first / "gamma.tspreset", presetText ("gamma"));
    // The extension matches ignoring case, and the listed name is read from inside the file, not
    // taken from the file name.
    writeBytes (first / "b.TSPRESET", presetText ("Beta"));
    writeBytes (first / "file name differs.tspreset", presetText ("alpha"));
    // Each entry from here to the second folder is skipped for its own reason: another product,
    // empty, plain text, a newer version, the wrong extension, a directory, a symbolic link and a
    // named pipe.
    writeBytes (first / "other.tspreset", presetText ("Other", "Xyz1"));
    writeBytes (first / "empty.tspreset", "");
    writeBytes (first / "text.tspreset", "just some text\n");
    writeBytes (first / "notes.txt", presetText ("Notes"));
    writeBytes (first / "newer.tspreset", "TESSAN-PRESET 2\nproduct Nrv1\nname Newer\n");
    std::filesystem::create_directory (first / "dir.tspreset");
    std::filesystem::create_symlink (first / "gamma.tspreset", first / "link.tspreset");
    ::mkfifo ((first / "fifo.tspreset").c_str(), 0600);
    // ALPHA duplicates alpha ignoring case, so only the file from the earlier folder is listed.
    writeBytes (second / "ALPHA.tspreset", presetText ("ALPHA"));
    writeBytes (second / "delta.tspreset", presetText ("delta"));

    // The missing folder between the others is skipped without ending the listing.
    const PresetLibrary library ("Nrv1", { first.path, first / "missing", second.path });
    const auto listed = library.listPresets();

    EXPECT_EQ (names (listed), (std::vector<std::string> { "alpha", "Beta", "delta", "gamma" }));
    EXPECT_EQ (listed[0].path, first / "file name differs.tspreset") << "the first folder wins a name";
}

TEST (PresetLibrary, ListingIsBounded)
{
    TemporaryFolder many;

    for (int i = 0; i < 1200; ++i)
        writeBytes (many / ("p" + std::to_string (i) + ".tspreset"), presetText ("p" + std::to_string (i)));

    // 1200 valid presets are listed as 1000.
    EXPECT_EQ (PresetLibrary ("Nrv1", { many.path }).listPresets().size(), 1000u);

    // Only the first 2000 directory entries of a folder are looked at.
    TemporaryFolder crowded;

    // Every seventh file is a preset. How many of them fall among the first 2000 entries depends
    // on directory order, so the test counts them in that same order.
    for (int i = 0; i < 2100; ++i)
        writeBytes (crowded / ("f" + std::to_string (i) + (i % 7 == 0 ? ".tspreset" : ".txt")),
                    presetText ("f" + std::to_string (i)));

    std::size_t expected = 0, seen = 0;

    for (const auto& entry : std::filesystem::directory_iterator (crowded.path))
        if (++seen <= 2000 && hasPresetExtension (entry.path().filename().string()))
            ++expected;

    // The count stays well below the 1000 cap, so only the limit on entries can explain a
    // shortfall.
    EXPECT_LT (expected, 300u);
    EXPECT_EQ (PresetLibrary ("Nrv1", { crowded.path }).listPresets().size(), expected);
}

TEST (PresetLibrary, EntryOrderIsTotal)
{
    // Names compare ignoring ASCII case first, with the bytes as a tie break, so "Hall" sorts
    // before "hall" and no two distinct names are equal.
    EXPECT_TRUE (entryNameLess ({ "alpha", "" }, { "Beta", "" }));
    EXPECT_TRUE (entryNameLess ({ "Hall", "" }, { "hall", "" }));
    EXPECT_FALSE (entryNameLess ({ "hall", "" }, { "Hall", "" }));
    EXPECT_TRUE (entryNameLess ({ "Hal", "" }, { "hall", "" }));
    EXPECT_TRUE (entryNameLess ({ "z", "" }, { "\xc3\xa9", "" })) << "bytes compare unsigned";
}

TEST (PresetLibrary, FindByNameIgnoresAsciiCaseAndReportsTheNameInTheFile)
{
    TemporaryFolder folder;
    writeBytes (folder / "Warm Hall.tspreset", presetText ("Warm Hall"));
    writeBytes (folder / "a_b.tspreset", "damaged");
    const PresetLibrary library ("Nrv1", { folder.path });

    Entry found;
    // The name looked for is trimmed and matched ignoring ASCII case; found reports the spelling
    // stored in the file.
    ASSERT_TRUE (library.findByName ("  warm HALL ", found));
    EXPECT_EQ (found.name, "Warm Hall");
    EXPECT_EQ (found.path, folder / "Warm Hall.tspreset");

    ASSERT_TRUE (library.findByName ("a/b", found)) << "a/b shares the file of a_b";
    EXPECT_EQ (found.name, "a/b") << "an unreadable header keeps the name looked for";

    // An unknown name and a name of only spaces both find nothing.
    EXPECT_FALSE (library.findByName ("Cold Hall", found));
    EXPECT_FALSE (library.findByName ("   ", found));
}

TEST (PresetLibrary, LoadsOnlyItsOwnRegularPresetFiles)
{
    TemporaryFolder folder, outside;
    const auto presets = folder / "Presets";
    writeBytes (presets + "/Hall.tspreset", presetText ("Hall"));
    writeBytes (presets + "/Damaged.tspreset", presetText ("Damaged") + "x");
    writeBytes (presets + "/Other.tspreset", presetText ("Other", "Xyz1"));
    writeBytes (presets + "/Big.tspreset", std::string (1048577, 'x'));
    writeBytes (presets + "/Hall.txt", presetText ("Hall"));
    writeBytes (outside / "Hall.tspreset", presetText ("Hall"));
    std::filesystem::create_symlink (outside / "Hall.tspreset", presets + "/Link.tspreset");
    ::mkfifo ((presets + "/Fifo.tspreset").c_str(), 0600);

    // Written with a trailing separator, as an environment value may be.
    const PresetLibrary library ("Nrv1", { presets + "/" });

    struct Case { const char* what; std::string path; int code; std::string message; };
    const std::string notOurs = "That is not one of this plugin's presets.";

    // One code, 6, and one message cover every path the library will not open: parent components,
    // places outside the folders, another letter case, the wrong extension, missing files, links,
    // pipes and the folder itself.
    const std::vector<Case> cases {
        { "a preset", presets + "/Hall.tspreset", 0, "" },
        { "a preset through a dot folder", presets + "/./Hall.tspreset", 0, "" },
        { "damaged", presets + "/Damaged.tspreset", 8, "The preset file is damaged." },
        { "other product", presets + "/Other.tspreset", 9, "This preset belongs to a different plugin." },
        { "too large", presets + "/Big.tspreset", 7, "That file is too large to be a preset." },
        { "empty path", "", 6, notOurs },
        { "parent component", presets + "/../Presets/Hall.tspreset", 6, notOurs },
        { "backslash parent component", presets + "/..\\Hall.tspreset", 6, notOurs },
        { "outside the folders", outside / "Hall.tspreset", 6, notOurs },
        { "folder in another letter case", folder / "presets/Hall.tspreset", 6, notOurs },
        { "wrong extension", presets + "/Hall.txt", 6, notOurs },
        { "missing file", presets + "/Gone.tspreset", 6, notOurs },
        { "link", presets + "/Link.tspreset", 6, notOurs },
        { "named pipe", presets + "/Fifo.tspreset", 6, notOurs },
        { "the folder itself", presets + "/", 6, notOurs },
    };

    for (const auto& c : cases)
    {
        Preset preset;
        const auto outcome = library.loadPreset (c.path, preset);
        EXPECT_EQ (outcome.code, c.code) << c.what;
        EXPECT_EQ (outcome.message, c.message) << c.what;
        // A successful load fills in the name, and every refusal leaves it empty.
        EXPECT_EQ (preset.name, c.code == 0 ? "Hall" : "") << c.what;
    }
}

TEST (PresetLibrary, OverrideFoldersAreUsedEvenWhenMissing)
{
    TemporaryFolder folder;
    // The folder list is used as given, even when it names a folder that does not exist.
    const PresetLibrary library ("Nrv1", { folder / "nowhere" });
    EXPECT_TRUE (library.listPresets().empty());
    Entry found;
    EXPECT_FALSE (library.findByName ("Hall", found));
}
