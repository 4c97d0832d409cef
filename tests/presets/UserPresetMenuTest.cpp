/*
 * Exercises `UserPresetMenu` against a real `NerioReverbAudioProcessor`. The fixture points the
 * menu's adapter at a temporary folder, counts `onPresetsChanged` calls and records names passed
 * to `onPresetLoaded`. Tests either write preset files by hand with `withEndLine` or save them
 * through the menu. They then check loads by exact float bits, and check save, rename, delete and
 * show-folder by result code, message, folder contents and callback counts. Failure codes seen
 * here are: 1 bad name, 2 no folder, 3 write failure, 6 not a preset of this menu's folder, 8
 * damaged file, 9 other product, 11 name taken, and 13 wrong thread.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetTestSupport.h"
#include "presets/UserPresetMenu.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <future>
#include <random>
#include <thread>

using namespace tessan::presets;
using nerio::test::folderContents;
using nerio::test::readBytes;
using nerio::test::TemporaryFolder;
using nerio::test::withEndLine;
using nerio::test::writeBytes;

namespace
{
    // Compares floats by bit pattern so any rounding in a load or save shows up as a failure.
    std::uint32_t bits (float f) { return std::bit_cast<std::uint32_t> (f); }

    juce::RangedAudioParameter& parameter (NerioReverbAudioProcessor& p, const char* id)
    {
        // `EXPECT_NE` names the missing ID in the failure output.
        auto* found = p.apvts.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    /** A processor and a menu whose presets live in a folder of their own. */
    struct MenuOnScreen : ::testing::Test
    {
        // Members are destroyed in reverse order, so the menu goes first and the folder is removed
        // last, after nothing refers to it.
        TemporaryFolder folder;
        NerioReverbAudioProcessor processor;
        juce::Component editor;
        std::unique_ptr<UserPresetMenu> menu;
        // Tests reset this after their setup saves so only the operations under test are counted.
        int changes = 0;
        juce::StringArray loadedNames;

        void SetUp() override
        {
            auto adapter = processor.makeUserPresetAdapter();
            // Replaces the adapter's folders with only the temporary one, so these tests never
            // touch the standard presets folder.
            adapter.folderOverrides = { folder.path };
            menu = std::make_unique<UserPresetMenu> (std::move (adapter), editor);
            menu->onPresetsChanged = [this] { ++changes; };
            menu->onPresetLoaded = [this] (const juce::String& name) { loadedNames.add (name); };
        }

        Entry entryFor (const std::string& name)
        {
            Entry entry;
            // Each call builds a fresh library, so it sees files written since the last lookup. On
            // failure it returns a default `Entry`.
            EXPECT_TRUE (menu->makeLibrary().findByName (name, entry)) << name;
            return entry;
        }

        std::string nameInFile (const std::string& path)
        {
            std::string head, product, name;
            std::size_t pos = 0;
            // Returns the name stored inside the file, which can differ in case from the file name
            // after a case-only save or rename.
            EXPECT_TRUE (readFileHead (path, head));
            readPresetHeader (head, pos, product, name);
            return name;
        }
    };
}

TEST_F (MenuOnScreen, HandWrittenPresetLoadsExactValuesAndIgnoresUnknownIdsAndBypass)
{
    // Layout: magic line, product, name, parameter count, one "p id hexbits" line each, extras
    // count. `withEndLine` then appends the "end" line carrying the body's hash.
    const auto file = withEndLine (
        "TESSAN-PRESET 1\n"
        "product Nrv1\n"
        "name Warm Hall\n"
        "params 7\n"
        "p space 3edb6db7\n"     // 3/7: the fourth space
        "p decay 3e96ce34\n"    // reported exactly only when set through a neighbouring float
        "p size 3f000000\n"
        "p wobble 3f000000\n"    // no such parameter
        "p freeze 3f800000\n"
        "p bypass 3f800000\n"    // a host's bypass is never a preset's business
        "p mix 3e800000\n"
        "extras 0\n");
    writeBytes (folder / "Warm Hall.tspreset", file);

    const auto outcome = menu->loadEntry (entryFor ("Warm Hall"));
    ASSERT_EQ (outcome.code, 0) << outcome.message;

    // `space` is a choice parameter, and the stored bits survive untouched while still selecting
    // index 3.
    EXPECT_EQ (bits (parameter (processor, "space").getValue()), 0x3edb6db7u);
    EXPECT_EQ (static_cast<juce::AudioParameterChoice&> (parameter (processor, "space")).getIndex(), 3);
    // Converting this value through `normalisedRoundTrip` changes its bits, while the next line
    // shows the loaded parameter holds the file's bits, so the load does not round the value that
    // way.
    EXPECT_NE (bits (normalisedRoundTrip (parameter (processor, "decay"), std::bit_cast<float> (0x3e96ce34u))), 0x3e96ce34u);
    EXPECT_EQ (bits (parameter (processor, "decay").getValue()), 0x3e96ce34u);
    EXPECT_EQ (bits (parameter (processor, "size").getValue()), 0x3f000000u);
    EXPECT_EQ (parameter (processor, "size").convertFrom0to1 (0.5f), 125.0f);
    EXPECT_EQ (bits (parameter (processor, "freeze").getValue()), 0x3f800000u);
    EXPECT_EQ (bits (parameter (processor, "mix").getValue()), 0x3e800000u);
    // Stays 0 even though the file sets bypass to 1.
    EXPECT_EQ (parameter (processor, "bypass").getValue(), 0.0f);

    EXPECT_EQ (menu->getCurrentPresetName(), "Warm Hall");
    // Exactly one load notification, carrying the name from the file.
    EXPECT_EQ (loadedNames, juce::StringArray { "Warm Hall" });
}

TEST_F (MenuOnScreen, LoadClampsDefaultsMissingValuesAndKeepsMixUnderTheLock)
{
    // Every parameter starts at 0.9 so a reset to default is distinguishable from a value left
    // alone.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (0.9f);

    processor.mixLock = true;
    // The file sets only width (above the normalised range) and mix.
    writeBytes (folder / "Sparse.tspreset", withEndLine (
        "TESSAN-PRESET 1\nproduct Nrv1\nname Sparse\nparams 2\np width 3fc00000\np mix 00000000\nextras 0\n"));

    ASSERT_EQ (menu->loadEntry (entryFor ("Sparse")).code, 0);

    EXPECT_EQ (parameter (processor, "width").getValue(), 1.0f) << "1.5 is clamped";
    EXPECT_EQ (parameter (processor, "mix").getValue(), 0.9f) << "the mix lock keeps mix";
    // Bypass keeps 0.9: it is neither loaded nor reset to default.
    EXPECT_EQ (parameter (processor, "bypass").getValue(), 0.9f) << "bypass is never loaded";

    // Parameters missing from the file are reset to their defaults rather than left at 0.9.
    for (const char* id : { "decay", "space", "freeze", "decayBand3", "outTrim" })
        EXPECT_EQ (parameter (processor, id).getValue(), parameter (processor, id).getDefaultValue()) << id;

    processor.mixLock = false;
    ASSERT_EQ (menu->loadEntry (entryFor ("Sparse")).code, 0);
    // With the lock off, the same file now sets mix to 0.
    EXPECT_EQ (parameter (processor, "mix").getValue(), 0.0f) << "the lock is read at load time";
}

TEST_F (MenuOnScreen, LoadFailuresChangeNothing)
{
    writeBytes (folder / "Hall.tspreset", withEndLine (
        "TESSAN-PRESET 1\nproduct Nrv1\nname Hall\nparams 1\np decay 3f000000\nextras 0\n"));
    writeBytes (folder / "Other.tspreset", withEndLine (
        "TESSAN-PRESET 1\nproduct Nrv2\nname Other\nparams 1\np decay 3f000000\nextras 0\n"));

    const auto before = parameter (processor, "decay").getValue();

    // Off the message thread: refused before any parameter is set.
    auto offThread = std::async (std::launch::async, [&] { return menu->loadEntry (entryFor ("Hall")); }).get();
    // `std::async` with `launch::async` runs the load on another thread, which is refused with
    // code 13.
    EXPECT_EQ (offThread.code, 13);
    EXPECT_EQ (offThread.message, "Presets must be loaded from the plugin window.");

    // An `Entry` built directly, bypassing the library; the product line Nrv2 does not match,
    // giving 9.
    const auto other = menu->loadEntry ({ "Other", folder / "Other.tspreset" });
    EXPECT_EQ (other.code, 9);
    EXPECT_EQ (other.message, "This preset belongs to a different plugin.");

    // The name exists, but the path lies outside the menu's folder, so code 6.
    const auto outside = menu->loadEntry ({ "Hall", nerio::test::isolateUserFolders() + "/Hall.tspreset" });
    EXPECT_EQ (outside.code, 6);

    // None of the three failures changed a value, the current name or the load callbacks.
    EXPECT_EQ (parameter (processor, "decay").getValue(), before);
    EXPECT_TRUE (menu->getCurrentPresetName().isEmpty());
    EXPECT_TRUE (loadedNames.isEmpty());
}

TEST_F (MenuOnScreen, SaveAsksBeforeReplacingAndNamesAreCaseInsensitive)
{
    // The name is trimmed before it names the file, and a successful save becomes the current
    // preset and notifies once.
    ASSERT_EQ (menu->savePreset ("  Warm Hall ", false).code, 0);
    EXPECT_EQ (folderContents (folder.path), std::vector<std::string> { "Warm Hall.tspreset" });
    EXPECT_EQ (menu->getCurrentPresetName(), "Warm Hall");
    EXPECT_EQ (changes, 1);

    const auto original = readBytes (folder / "Warm Hall.tspreset");
    // Changes state so that an overwrite would change the file's bytes, which the check below
    // rules out.
    parameter (processor, "decay").setValueNotifyingHost (0.125f);

    for (const char* typed : { "Warm Hall", "warm hall" })
    {
        const auto taken = menu->savePreset (typed, false);
        EXPECT_EQ (taken.code, 11) << typed;
        // Names match case-insensitively, and the message quotes the existing preset's name, not
        // what was typed.
        EXPECT_EQ (taken.message, "A preset called \"Warm Hall\" already exists.") << typed;
    }

    EXPECT_EQ (readBytes (folder / "Warm Hall.tspreset"), original);
    EXPECT_EQ (changes, 1);

    // Cleared so the check below shows the replacing save itself sets the current name.
    menu->clearCurrentPresetName();
    // With replace allowed, the existing file is reused: its file name keeps "Warm Hall" while the
    // name inside becomes "warm hall".
    ASSERT_EQ (menu->savePreset ("warm hall", true).code, 0);
    EXPECT_EQ (folderContents (folder.path), std::vector<std::string> { "Warm Hall.tspreset" }) << "one preset, one file";
    EXPECT_EQ (nameInFile (folder / "Warm Hall.tspreset"), "warm hall");
    EXPECT_EQ (menu->getCurrentPresetName(), "warm hall");

    Preset saved;
    ASSERT_EQ (menu->makeLibrary().loadPreset (folder / "Warm Hall.tspreset", saved).code, 0);
    // The replacing save stored the current decay value of 0.125.
    EXPECT_EQ (std::find_if (saved.parameters.begin(), saved.parameters.end(),
                             [] (auto& p) { return p.id == "decay"; })->value,
               parameter (processor, "decay").getValue());
    // Only the two successful saves notified.
    EXPECT_EQ (changes, 2);
}

TEST_F (MenuOnScreen, SaveFailuresAreReported)
{
    struct Case { juce::String name; int code; std::string message; };

    const std::vector<Case> cases {
        { "   ", 1, "A preset needs a name." },
        { "....", 1, "Please use letters or numbers in the name." },
        { juce::String::fromUTF8 ("a\xe2\x80\xae" "b"), 1, "Preset names cannot contain control characters." },
        { juce::String::repeatedString ("x", 65), 1, "Preset names can be up to 64 characters." },
    };

    for (const auto& c : cases)
    {
        const auto outcome = menu->savePreset (c.name, false);
        EXPECT_EQ (outcome.code, c.code) << c.name;
        EXPECT_EQ (outcome.message, c.message) << c.name;
    }

    // A folder that cannot be created.
    writeBytes (folder / "blocker", "a file where a folder should be");
    auto blocked = processor.makeUserPresetAdapter();
    // A path under a regular file, so creating the folder fails with code 3.
    blocked.folderOverrides = { folder / "blocker/presets" };
    UserPresetMenu blockedMenu (std::move (blocked), editor);
    const auto unwritable = blockedMenu.savePreset ("Hall", false);
    EXPECT_EQ (unwritable.code, 3);
    EXPECT_EQ (unwritable.message, "Could not write the preset. Check the presets folder and free space.");

    // No standard folder at all.
    nerio::test::ScopedEnvironment noAppData ("APPDATA", nullptr), noConfig ("XDG_CONFIG_HOME", nullptr), noHome ("HOME", nullptr);
    // No overrides, so the folder comes from the environment, which now has none, giving code 2.
    UserPresetMenu homeless (processor.makeUserPresetAdapter(), editor);
    const auto nowhere = homeless.savePreset ("Hall", false);
    EXPECT_EQ (nowhere.code, 2);
    EXPECT_EQ (nowhere.message, "Could not find a place to keep presets.");

    // No failure notified, set a current name or left a file behind.
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (menu->getCurrentPresetName().isEmpty());
    EXPECT_EQ (folderContents (folder.path), std::vector<std::string> { "blocker" });
}

TEST_F (MenuOnScreen, RenameMovesThePresetAndNeverReplacesAnother)
{
    ASSERT_EQ (menu->savePreset ("Hall", false).code, 0);
    ASSERT_EQ (menu->savePreset ("Room", false).code, 0);
    // Loading makes "Hall" the current preset, so the rename below can be seen to carry it along.
    ASSERT_EQ (menu->loadEntry (entryFor ("Hall")).code, 0);
    const auto roomBytes = readBytes (folder / "Room.tspreset");
    changes = 0;

    // The new name is trimmed and the file is moved, not copied.
    ASSERT_EQ (menu->renameEntry (entryFor ("Hall"), " Cave ").code, 0);
    EXPECT_EQ (folderContents (folder.path), (std::vector<std::string> { "Cave.tspreset", "Room.tspreset" }));
    EXPECT_EQ (nameInFile (folder / "Cave.tspreset"), "Cave");
    EXPECT_EQ (menu->getCurrentPresetName(), "Cave") << "the current preset follows its rename";

    // Case only: the same preset, still one file.
    ASSERT_EQ (menu->renameEntry (entryFor ("Cave"), "cave").code, 0);
    EXPECT_EQ (folderContents (folder.path), (std::vector<std::string> { "Cave.tspreset", "Room.tspreset" }));
    EXPECT_EQ (nameInFile (folder / "Cave.tspreset"), "cave");
    EXPECT_EQ (menu->getCurrentPresetName(), "cave");

    for (const char* taken : { "Room", "ROOM" })
    {
        const auto refused = menu->renameEntry (entryFor ("cave"), taken);
        EXPECT_EQ (refused.code, 11) << taken;
        // Both spellings are refused against the existing "Room", and that file is left unchanged.
        EXPECT_EQ (refused.message, "A preset called \"Room\" already exists.") << taken;
    }

    EXPECT_EQ (readBytes (folder / "Room.tspreset"), roomBytes);

    // A tab fails the name rules with code 1 before any file is touched.
    const auto badName = menu->renameEntry (entryFor ("cave"), "a\tb");
    EXPECT_EQ (badName.code, 1);

    // Renaming another preset leaves the current name alone.
    ASSERT_EQ (menu->renameEntry (entryFor ("Room"), "Chamber").code, 0);
    EXPECT_EQ (menu->getCurrentPresetName(), "cave");
    // Three successful renames (Cave, cave, Chamber); refused ones did not notify.
    EXPECT_EQ (changes, 3);
}

TEST_F (MenuOnScreen, AFolderThatCannotBeFlushedStillTakesSavesAndRenames)
{
    // Some file systems refuse to flush a folder; the preset is written all the same.
    auto ops = tessan::platform::posixFileOperations();
    int folderFlushes = 0;
    // Every folder flush is counted and fails with EINVAL.
    ops.flushFolder = [&] (const std::string&)
    {
        ++folderFlushes;
        errno = EINVAL;
        return -1;
    };
    // While `scope` lives, the menu uses these operations, as the flush count below confirms.
    tessan::platform::ScopedFileOperations scope (ops);

    const auto saved = menu->savePreset ("Hall", false);
    EXPECT_EQ (saved.code, 0) << saved.message;
    EXPECT_EQ (menu->getCurrentPresetName(), "Hall");

    // Saving again asks before replacing, as it does for any written preset.
    EXPECT_EQ (menu->savePreset ("Hall", false).code, 11);
    EXPECT_EQ (menu->savePreset ("Hall", true).code, 0);

    const auto renamed = menu->renameEntry (entryFor ("Hall"), "Cave");
    EXPECT_EQ (renamed.code, 0) << renamed.message;
    EXPECT_EQ (menu->getCurrentPresetName(), "Cave");

    // One flush per successful save or rename; the refused save with code 11 did not reach it.
    EXPECT_EQ (folderFlushes, 3);
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (folderContents (folder.path), std::vector<std::string> { "Cave.tspreset" });

    // A fresh listing sees the renamed preset under its new name.
    const auto listed = menu->makeLibrary().listPresets();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].name, "Cave");
}

TEST_F (MenuOnScreen, RenameOfDamagedOrVanishedPresetsFails)
{
    // Extra bytes after the end line make the file damaged, so the rename fails with 8 and leaves
    // it as it was.
    const auto damaged = withEndLine ("TESSAN-PRESET 1\nproduct Nrv1\nname Broken\nparams 0\nextras 0\n") + "junk";
    writeBytes (folder / "Broken.tspreset", damaged);

    const auto refused = menu->renameEntry ({ "Broken", folder / "Broken.tspreset" }, "Fixed");
    EXPECT_EQ (refused.code, 8);
    EXPECT_EQ (refused.message, "The preset file is damaged.");
    EXPECT_EQ (readBytes (folder / "Broken.tspreset"), damaged);

    const auto vanished = menu->renameEntry ({ "Gone", folder / "Gone.tspreset" }, "Here");
    // A missing file gets the same code and message as a path outside the folder.
    EXPECT_EQ (vanished.code, 6);
    EXPECT_EQ (vanished.message, "That is not one of this plugin's presets.");
    EXPECT_EQ (folderContents (folder.path), std::vector<std::string> { "Broken.tspreset" });
    EXPECT_EQ (changes, 0);
}

TEST_F (MenuOnScreen, DeleteRemovesOnlyItsOwnPresets)
{
    ASSERT_EQ (menu->savePreset ("Hall", false).code, 0);
    ASSERT_EQ (menu->savePreset ("Room", false).code, 0);
    // The last successful save is the current preset.
    EXPECT_EQ (menu->getCurrentPresetName(), "Room");
    changes = 0;

    // Deleting another preset leaves the current name alone.
    ASSERT_EQ (menu->deleteEntry (entryFor ("Hall")).code, 0);
    EXPECT_EQ (menu->getCurrentPresetName(), "Room");
    ASSERT_EQ (menu->deleteEntry (entryFor ("Room")).code, 0);
    EXPECT_TRUE (menu->getCurrentPresetName().isEmpty()) << "deleting the current preset forgets it";
    EXPECT_TRUE (folderContents (folder.path).empty());

    const auto missing = menu->deleteEntry ({ "Hall", folder / "Hall.tspreset" });
    // Deleting an already removed file fails with 6.
    EXPECT_EQ (missing.code, 6);

    TemporaryFolder outside;
    writeBytes (outside / "Keep.tspreset", "keep");
    // A preset-named file outside the menu's folder is refused and kept.
    const auto foreign = menu->deleteEntry ({ "Keep", outside / "Keep.tspreset" });
    EXPECT_EQ (foreign.code, 6);
    EXPECT_EQ (foreign.message, "That is not one of this plugin's presets.");
    EXPECT_EQ (readBytes (outside / "Keep.tspreset"), "keep");
    // Only the two successful deletes notified.
    EXPECT_EQ (changes, 2);
}

TEST (UserPresetMenu, PresetSavedThroughTheAdapterLoadsBitExactIntoAFreshProcessor)
{
    juce::Component editor;
    NerioReverbAudioProcessor source;
    // Fixed seed so the random parameter values are the same on every run.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (auto* p : source.getParameters())
        p->setValueNotifyingHost (unit (random));

    source.mixLock = true;   // saving stores mix all the same
    UserPresetMenu saving (source.makeUserPresetAdapter(), editor);
    ASSERT_EQ (saving.savePreset ("Round Trip", false).code, 0);

    // Through the standard folder, which the test environment keeps in its own home.
    const auto folders = saving.makeLibrary().getFolders();
    ASSERT_EQ (folders.size(), 1u);
    const auto path = folders[0] + "/Round Trip.tspreset";
    const auto text = readBytes (path);
    ASSERT_TRUE (text.has_value());
    // The saved file omits bypass but includes mix even though the mix lock was on.
    EXPECT_EQ (text->find ("\np bypass "), std::string::npos);
    EXPECT_NE (text->find ("\np mix "), std::string::npos);

    NerioReverbAudioProcessor fresh;
    UserPresetMenu loading (fresh.makeUserPresetAdapter(), editor);
    const auto listed = loading.makeLibrary().listPresets();
    ASSERT_EQ (listed.size(), 1u);
    ASSERT_EQ (loading.loadEntry (listed[0]).code, 0);

    // Every parameter except bypass matches bit for bit, and bypass stays at its default.
    for (auto* p : source.getParameters())
    {
        const auto id = static_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
        auto& loaded = *fresh.apvts.getParameter (id);

        if (id == "bypass")
            EXPECT_EQ (loaded.getValue(), loaded.getDefaultValue());
        else
            EXPECT_EQ (bits (loaded.getValue()), bits (p->getValue())) << id;
    }

    // Saving the loaded state again reproduces the file byte for byte.
    ASSERT_EQ (loading.savePreset ("Round Trip", true).code, 0);
    // Same values and same name give the same bytes, so the format has no run-dependent content.
    EXPECT_EQ (readBytes (path), text);
    // This file is in the standard folder, not a `TemporaryFolder`, so it is removed here.
    std::filesystem::remove (path);
}

TEST_F (MenuOnScreen, ShowFolderCreatesItAndStartsTheOpenerWithoutAShell)
{
    // Puts its own xdg-open first on PATH for the test's lifetime; it records its argument count
    // and arguments in a file.
    const nerio::test::StandInOpener opener;

    // A folder name full of quotes, command substitutions and an ampersand, which a shell would
    // act on.
    const auto tricky = folder / "it's $(touch pwned); `touch pwned` \"q\" & x";
    auto adapter = processor.makeUserPresetAdapter();
    adapter.folderOverrides = { tricky };
    UserPresetMenu trickyMenu (std::move (adapter), editor);

    trickyMenu.showPresetFolder();
    // Showing the folder creates it first when it does not exist.
    EXPECT_TRUE (std::filesystem::is_directory (tricky));

    // Exactly one argument, equal to the whole path, so the path reached the opener as a single
    // argument.
    EXPECT_EQ (opener.waitForArguments(), "1\n" + tricky + "\n");
    // Neither command substitution ran, in the folder or in the working directory.
    EXPECT_FALSE (std::filesystem::exists (folder / "pwned"));
    EXPECT_FALSE (std::filesystem::exists ("pwned"));
}
