/*
 * Drives the preset combo box through the on-screen fixture: it builds or opens the popup, picks
 * rows, types into the name dialogs and answers their questions. It then checks the preset folder,
 * the names loaded, the selected id and the count of change messages. describeMenu flattens a
 * PopupMenu into strings, so a whole expected layout can be compared at once, ids, ticks and
 * disabled rows included. Dialogs are always awaited with waitForDialog before they are answered,
 * and the fixture's box, menu, folder, loadedNames and changes carry the results.
 */
#include "presets/PresetBoxOnScreen.h"

// An X header of its own: the batched build compiles this source alone, away
// from the sources the X macros would break.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdio>

using namespace tessan::presets;
using namespace nerio::test;

namespace
{
    using Lines = std::vector<std::string>;

    /** One line per row: "id text", "# heading", "---", "> sub-menu" with its
        rows indented below; "(disabled)" and "(ticked)" where they apply. */
    Lines describeMenu (const juce::PopupMenu& menu, const std::string& indent = {})
    {
        Lines lines;

        // The iterator walks one level only; the recursive call below describes each sub-menu, so
        // its rows follow their heading line.
        for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
        {
            const auto& item = iterator.getItem();
            auto line = indent;

            // The order of these checks matters: separators and headings have no id worth
            // printing, and a sub-menu row prints an arrow instead of its id, which is how the
            // rename and delete entries appear as "> Rename preset".
            if (item.isSeparator)
                line += "---";
            else if (item.isSectionHeader)
                line += "# " + item.text.toStdString();
            else if (item.subMenu != nullptr)
                line += "> " + item.text.toStdString();
            else
                line += std::to_string (item.itemID) + " " + item.text.toStdString();

            // Separators and headings never report being disabled, so the mark appears only on
            // rows a user could pick, such as "10000 No saved presets yet (disabled)".
            if (! item.isEnabled && ! item.isSeparator && ! item.isSectionHeader)
                line += " (disabled)";

            if (item.isTicked)
                line += " (ticked)";

            lines.push_back (line);

            // Each sub-menu level adds two spaces of indent, which is how later checks tell rename
            // and delete rows such as "  10500 Alpha" from top-level rows.
            if (item.subMenu != nullptr)
                for (auto& row : describeMenu (*item.subMenu, indent + "  "))
                    lines.push_back (row);
        }

        return lines;
    }
} // namespace

TEST_F (PresetBoxOnScreen, PopupListsTheBoxItemsThenTheUserSection)
{
    // With no saved presets the user section holds one disabled placeholder, and both sub-menus
    // are disabled; the actions keep ids 10001 and 10002 whatever the list holds.
    EXPECT_EQ (describeMenu (box->buildPopupMenu()),
               (Lines { "1 Default (ticked)", "# Halls", "2 Warm Hall", "3 Big Hall", "---", "# User", "10000 No saved presets yet (disabled)", "---", "10001 Save preset...", "> Rename preset (disabled)", "> Delete preset (disabled)", "10002 Show preset folder" }));

    // Saved out of order and in mixed case, so the expected list shows sorting that ignores case:
    // Alpha, beta, Pad.
    for (const char* name : { "beta", "Alpha", "Pad" })
        ASSERT_EQ (menu->savePreset (name, false).code, 0) << name;

    // Selecting id 3 quietly ticks Big Hall, while Pad, the last preset saved, stays ticked among
    // the user rows.
    box->setSelectedId (3, juce::dontSendNotification);

    // User rows count from 10100, rename rows from 10500 and delete rows from 10900, all in the
    // same sorted order, so a row's offset from its base indexes the listed presets.
    EXPECT_EQ (describeMenu (box->buildPopupMenu()),
               (Lines { "1 Default", "# Halls", "2 Warm Hall", "3 Big Hall (ticked)", "---", "# User", "10100 Alpha", "10101 beta", "10102 Pad (ticked)", "---", "10001 Save preset...", "> Rename preset", "  10500 Alpha", "  10501 beta", "  10502 Pad", "> Delete preset", "  10900 Alpha", "  10901 beta", "  10902 Pad", "10002 Show preset folder" }));

    // A preset added behind the box's back shows at the next opening.
    writeBytes (folder / "Lead.tspreset", withEndLine ("TESSAN-PRESET 1\nproduct Nrv1\nname Lead\nparams 0\nextras 0\n"));
    // The folder is read again when the popup opens, so Lead, written straight to disk, shows up
    // between beta and Pad.
    box->showPopup();
    EXPECT_EQ (popupRowTexts(), (juce::StringArray { "Default", "Halls", "Warm Hall", "Big Hall", "User", "Alpha", "beta", "Lead", "Pad", "Save preset...", "Rename preset", "Delete preset", "Show preset folder" }));
    // The popup is dismissed and messages are pumped so the menu window does not outlive the test.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
}

TEST_F (PresetBoxOnScreen, OnlyTheFirst400PresetsAreListedAndTheLastOfThemLoads)
{
    // More files than the list holds are written straight to disk, to show the cap.
    for (int i = 0; i < 450; ++i)
    {
        char name[16];
        // Zero padding to three digits makes the names sort in numeric order, so the first 400 are
        // Preset 000 to Preset 399.
        std::snprintf (name, sizeof (name), "Preset %03d", i);
        writeBytes (folder / (std::string (name) + ".tspreset"),
                    withEndLine ("TESSAN-PRESET 1\nproduct Nrv1\nname " + std::string (name) + "\nparams 0\nextras 0\n"));
    }

    const auto lines = describeMenu (box->buildPopupMenu());
    const auto has = [&lines] (const std::string& line)
    { return std::find (lines.begin(), lines.end(), line) != lines.end(); };

    // Lines that start with two spaces are sub-menu rows.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const auto& l)
                              { return l.rfind ("  ", 0) == 0; }),
               800)
        << "400 each in the rename and delete sub-menus";
    // The 400th preset takes the last id of each range: 10100 + 399, 10500 + 399 and 10900 + 399.
    // With 400 rows the rename range ends just before the delete range begins.
    EXPECT_TRUE (has ("10499 Preset 399"));
    EXPECT_TRUE (has ("  10899 Preset 399"));
    EXPECT_TRUE (has ("  11299 Preset 399"));
    // Preset 400 would have needed 10500, which already starts the rename range, so it is not
    // listed.
    EXPECT_FALSE (has ("10500 Preset 400"));

    // Choosing the last listed row loads exactly that preset and puts its name in the box text.
    choose ("Preset 399");
    EXPECT_EQ (loadedNames, juce::StringArray { "Preset 399" });
    EXPECT_EQ (box->getText(), "Preset 399");
}

TEST_F (PresetBoxOnScreen, SaveDialogSavesOnReturnAndCancelsOnEscape)
{
    choose ("Save preset...");
    auto* dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    // The bracketed part is the name field, empty because no preset is current yet.
    EXPECT_EQ (describeDialog (*dialog), "Save preset | Name this preset: | [] | Save, Cancel");

    // 65 characters are typed but the field keeps 64, so the length limit is applied in the editor
    // itself.
    typeIntoField (*dialog, juce::String::repeatedString ("x", 65));
    EXPECT_EQ (dialog->getTextEditorContents ("name"), juce::String::repeatedString ("x", 64));
    // Escape cancels, and nothing is written.
    pressKey (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (folderContents (folder.path), Lines {});

    choose ("Save preset...");
    dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    // Spaces are typed around a non-ASCII name; the saved file and the current name are trimmed
    // and keep the UTF-8 bytes.
    typeIntoField (*dialog, juce::String::fromUTF8 ("  Warm Ca\xc3\xb1on  "));
    pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));

    const auto saved = juce::String::fromUTF8 ("Warm Ca\xc3\xb1on").toStdString();
    EXPECT_EQ (folderContents (folder.path), Lines { saved + ".tspreset" });
    EXPECT_EQ (menu->getCurrentPresetName().toStdString(), saved);
    // Return both saves and closes the dialog, leaving nothing modal in front.
    EXPECT_EQ (frontModal(), nullptr);

    // The next save offers the current name; a name the rule refuses is reported.
    choose ("Save preset...");
    dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (describeDialog (*dialog), "Save preset | Name this preset: | [" + saved + "] | Save, Cancel");
    // A name made only of dots breaks the name rule, so a report follows and the earlier file
    // stays the only one.
    typeIntoField (*dialog, "...");
    clickButton (dialog, "Save");

    dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (describeDialog (*dialog), "Could not save preset | Please use letters or numbers in the name. | OK");
    pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (folderContents (folder.path), Lines { saved + ".tspreset" });
}

// As a user types: the keys go to whatever holds the keyboard focus once the
// dialog's window is in front, so the name field must hold it, its text
// selected, and Return must accept what was typed.
TEST_F (PresetBoxOnScreen, NameDialogsTakeWhatIsTypedOnTheKeyboard)
{
    // Keys are sent as real input, so they go wherever the focus is; the test fails outright when
    // that input is not available.
    RealInput input;
    ASSERT_TRUE (input.isAvailable());

    choose ("Save preset...");
    // Return must accept the name typed into the save dialog.
    typeAndAccept (input, "Second One");
    EXPECT_EQ (folderContents (folder.path), Lines { "Second One.tspreset" });

    // The field opens with the old name selected: typing replaces it.
    chooseIn ("Rename preset", "Second One");
    typeAndAccept (input, "Third");
    EXPECT_EQ (folderContents (folder.path), Lines { "Third.tspreset" });
    // The rename moves the file and makes the new name current.
    EXPECT_EQ (menu->getCurrentPresetName(), "Third");
}

TEST_F (PresetBoxOnScreen, ReplaceQuestionCancelledKeepsTheFileAndConfirmedReplacesIt)
{
    // setSize returns the value it sets. The first save stores one size, and replacing records the
    // size a confirmed replace must store.
    setSize (0.25f);
    ASSERT_EQ (menu->savePreset ("Warm Hall", false).code, 0);
    const auto original = readBytes (folder / "Warm Hall.tspreset");
    const auto replacing = setSize (0.75f);

    // Cancel runs first, so the file must still match the original when Replace then overwrites
    // it; either answer must close every modal.
    for (const juce::String answer : { "Cancel", "Replace" })
    {
        choose ("Save preset...");
        auto* dialog = waitForDialog();
        ASSERT_NE (dialog, nullptr);
        // Typed in lower case, the name still matches the existing file, and the question quotes
        // the stored spelling.
        typeIntoField (*dialog, "warm hall");
        clickButton (dialog, "Save");

        auto* question = waitForDialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (describeDialog (*question), "Replace preset? | A preset called \"Warm Hall\" already exists. "
                                               "Replace it with the current settings? | Replace, Cancel");
        clickButton (question, answer);
        EXPECT_EQ (frontModal(), nullptr) << answer;
    }

    // One file remains under its old file name, while the current name becomes the spelling just
    // typed.
    EXPECT_EQ (folderContents (folder.path), Lines { "Warm Hall.tspreset" });
    EXPECT_NE (readBytes (folder / "Warm Hall.tspreset"), original);
    EXPECT_EQ (menu->getCurrentPresetName(), "warm hall");

    // Loading the replaced preset must restore the size from the confirmed replace, not the
    // original 0.25.
    setSize (0.0f);
    choose ("warm hall");
    EXPECT_EQ (size().getValue(), replacing);
}

TEST_F (PresetBoxOnScreen, RenameAndDeleteThroughTheirDialogs)
{
    ASSERT_EQ (menu->savePreset ("Alpha", false).code, 0);
    ASSERT_EQ (menu->savePreset ("Beta", false).code, 0);

    chooseIn ("Rename preset", "Beta");
    auto* dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (describeDialog (*dialog), "Rename preset | New name: | [Beta] | Rename, Cancel");
    typeIntoField (*dialog, "Gamma");
    clickButton (dialog, "Rename");
    // Renaming moves the file and makes the new name current.
    EXPECT_EQ (folderContents (folder.path), (Lines { "Alpha.tspreset", "Gamma.tspreset" }));
    EXPECT_EQ (menu->getCurrentPresetName(), "Gamma");

    // Renaming never replaces another preset.
    chooseIn ("Rename preset", "Gamma");
    dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    typeIntoField (*dialog, "alpha");
    clickButton (dialog, "Rename");
    dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    // The clash is found ignoring case, and the report quotes the existing preset's stored
    // spelling.
    EXPECT_EQ (describeDialog (*dialog), "Could not rename preset | A preset called \"Alpha\" already exists. | OK");
    clickButton (dialog, "OK");
    EXPECT_EQ (folderContents (folder.path), (Lines { "Alpha.tspreset", "Gamma.tspreset" }));

    // Cancel must leave Gamma in place; Delete then removes it and clears the current name, since
    // Gamma was current.
    for (const juce::String answer : { "Cancel", "Delete" })
    {
        chooseIn ("Delete preset", "Gamma");
        dialog = waitForDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (describeDialog (*dialog), "Delete preset? | Delete \"Gamma\"? This cannot be undone. | Delete, Cancel");
        clickButton (dialog, answer);
    }

    EXPECT_EQ (folderContents (folder.path), Lines { "Alpha.tspreset" });
    EXPECT_EQ (menu->getCurrentPresetName(), "");

    // Another program removed the file while the question was open.
    chooseIn ("Delete preset", "Alpha");
    dialog = waitForDialog();
    // The file is removed between the question and the answer, so Delete meets a missing file and
    // reports it as not one of this plugin's presets.
    std::filesystem::remove (folder / "Alpha.tspreset");
    clickButton (dialog, "Delete");
    dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (describeDialog (*dialog), "Could not delete preset | That is not one of this plugin's presets. | OK");
    clickButton (dialog, "OK");
}

TEST_F (PresetBoxOnScreen, ChoosingAUserPresetLoadsItAndADamagedOneIsReported)
{
    const auto warm = setSize (0.25f);
    ASSERT_EQ (menu->savePreset ("Warm Hall", false).code, 0);
    const auto bright = setSize (0.5f);
    ASSERT_EQ (menu->savePreset ("Bright", false).code, 0);
    // The lines of Broken look valid, but bytes follow its end line, which the parser treats as
    // damage.
    writeBytes (folder / "Broken.tspreset",
                withEndLine ("TESSAN-PRESET 1\nproduct Nrv1\nname Broken\nparams 1\np size 3f800000\nextras 0\n") + "junk");
    // Clearing the current name and moving the size away from both saved values makes each load
    // visible through size().
    menu->clearCurrentPresetName();
    setSize (0.9f);

    // The user preset, not the box's own "Warm Hall" above it. Its name is one
    // of the box's items, which becomes selected without a change message.
    choose ("Warm Hall", 1);
    EXPECT_EQ (size().getValue(), warm);
    EXPECT_EQ (loadedNames, juce::StringArray { "Warm Hall" });
    // The box item with the same name as the loaded preset is now selected, yet the change count
    // stays at zero.
    EXPECT_EQ (box->getSelectedId(), 2);
    EXPECT_EQ (changes, 0);

    choose ("Bright");
    EXPECT_EQ (size().getValue(), bright);
    EXPECT_EQ (box->getText(), "Bright");
    // Bright matches no box item, so nothing is selected and the text shows the preset name.
    EXPECT_EQ (box->getSelectedId(), 0);

    // A damaged preset leaves the settings and the box text as they were and sends no change
    // message.
    choose ("Broken");
    auto* dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (describeDialog (*dialog), "Could not load preset | The preset file is damaged. | OK");
    clickButton (dialog, "OK");
    EXPECT_EQ (size().getValue(), bright);
    EXPECT_EQ (box->getText(), "Bright");
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetBoxOnScreen, GuardStopsOnlyUserChoicesAndTheSelectedItemIsAppliedAgain)
{
    // The guard counts its calls and returns allow, so every user choice that reaches it shows up
    // in asked.
    int asked = 0;
    bool allow = false;
    box->guard = [&]
    { ++asked; return allow; };

    // Refused: no dialog opens and the selection stays on the first item.
    choose ("Save preset...");
    EXPECT_EQ (frontModal(), nullptr) << "the guard refused: no dialog";
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (box->getSelectedId(), 1);

    // Programs of the box's own list never ask the guard (the owner's change
    // handler does), and choosing the selected one again still reaches it.
    choose ("Big Hall");
    EXPECT_EQ (changes, 1);
    // Choosing the item that is already selected still sends a change message.
    choose ("Big Hall");
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_EQ (asked, 1);

    // Once allowed, a user preset loads and the guard is asked once more.
    allow = true;
    ASSERT_EQ (menu->savePreset ("Mine", false).code, 0);
    choose ("Mine");
    EXPECT_EQ (box->getText(), "Mine");
    EXPECT_EQ (asked, 2);

    // Choosing a box item after a user preset clears the current preset name, so Mine loses its
    // tick in the next menu.
    choose ("Big Hall");
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (menu->getCurrentPresetName(), "");
    const auto lines = describeMenu (box->buildPopupMenu());
    EXPECT_NE (std::find (lines.begin(), lines.end(), "10100 Mine"), lines.end()) << "no longer ticked";
}

TEST_F (PresetBoxOnScreen, WithoutAMenuItIsAPlainComboBoxAndDisabledItOpensNothing)
{
    // With no menu the popup is only the combo box's own list, without a user section or actions.
    box->menu = nullptr;
    box->showPopup();
    EXPECT_EQ (popupRowTexts(), (juce::StringArray { "Default", "Halls", "Warm Hall", "Big Hall" }));
    pressPopupRow ("Warm Hall");
    pumpMessages();
    EXPECT_EQ (box->getSelectedId(), 2);
    EXPECT_EQ (changes, 1);

    box->menu = menu.get();
    // While disabled, the box opens no popup, so nothing modal appears.
    box->setEnabled (false);
    box->showPopup();
    EXPECT_EQ (frontModal(), nullptr);
}

TEST_F (PresetBoxOnScreen, ShowPresetFolderStartsTheOpenerAtTheFolder)
{
    // The opener is set up before the choice so it can capture what the folder action starts: "1"
    // and then the folder path, each on its own line.
    const StandInOpener opener;
    choose ("Show preset folder");
    EXPECT_EQ (opener.waitForArguments(), "1\n" + folder.path + "\n");
}

TEST_F (PresetBoxOnScreen, ClosingTheOwnerWithADialogOrThePopupOpenClosesThemAndSavesNothing)
{
    // Taken is saved first so every case can check it survives byte for byte; the size is then
    // changed so any stray save would differ.
    ASSERT_EQ (menu->savePreset ("Taken", false).code, 0);
    const auto taken = readBytes (folder / "Taken.tspreset");
    setSize (0.75f);

    // Each case leaves a different modal in front: the save dialog holding an unsaved name, the
    // replace question for Taken, the report after a refused rename, and the popup.
    const std::vector<std::pair<std::string, std::function<void()>>> cases {
        { "save dialog", [this]
          {
              choose ("Save preset...");
              if (auto* dialog = waitForDialog())
                  typeIntoField (*dialog, "Never Saved");
          } },
        { "replace question", [this]
          {
              choose ("Save preset...");
              if (auto* dialog = waitForDialog())
              {
                  typeIntoField (*dialog, "Taken");
                  clickButton (dialog, "Save");
              }
          } },
        { "failure report", [this]
          { chooseIn ("Rename preset", "Taken");
                                     if (auto* dialog = waitForDialog())
                                     {
                                         typeIntoField (*dialog, "...");
                                         clickButton (dialog, "Rename");
                                     } } },
        { "popup", [this]
          { box->showPopup(); } },
    };

    for (const auto& [name, open] : cases)
    {
        SCOPED_TRACE (name);
        openOwner();
        open();
        ASSERT_NE (frontModal(), nullptr);

        // Standard error is captured while the owner closes, so a JUCE assertion printed during
        // teardown fails the test.
        StderrCapture capture (folder.path + "-stderr");
        closeOwner();
        // Messages are pumped so that closes done asynchronously finish before the checks.
        pumpMessages (100);
        const auto reported = capture.finish();

        EXPECT_EQ (frontModal(), nullptr);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0) << "no window is left behind";
        EXPECT_EQ (reported.find ("JUCE Assertion"), std::string::npos) << reported;
        EXPECT_EQ (folderContents (folder.path), Lines { "Taken.tspreset" });
        EXPECT_EQ (readBytes (folder / "Taken.tspreset"), taken);
    }
}
