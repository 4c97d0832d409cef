#include "presets/PresetBoxOnScreen.h"

// An X header of its own: the batched build compiles this source alone, away
// from the sources the X macros would break.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace nerio::test;

namespace
{
    using Lines = std::vector<std::string>;

    /** One operation carried out through its dialog, typed on the keyboard,
        and what the box must show the moment the dialog closed. */
    struct DialogCase
    {
        const char* name;
        Lines saved;         // presets on disk first
        const char* loaded;  // chosen in the box before, or none
        const char* subMenu; // or none: a row of the popup itself
        const char* row;
        std::vector<juce::String> answers; // typed into each dialog in turn, then Return
        std::string shown;
        int selectedId;
        Lines files;
    };
} // namespace

// The box names the current preset once an operation is done, not at the next
// choice: a saved or renamed preset by its new name; after the current one is
// deleted, the box's first item ("Default" here), never the name of a file
// that is gone. Presets other than the current one leave it alone.
TEST_F (PresetBoxOnScreen, ShowsTheCurrentPresetAsSoonAsADialogIsDone)
{
    RealInput input;
    ASSERT_TRUE (input.isAvailable());

    const std::vector<DialogCase> cases {
        { "save", {}, nullptr, nullptr, "Save preset...", { "Second One" }, "Second One", 0, { "Second One.tspreset" } },
        { "save over an existing one", { "Taken" }, nullptr, nullptr, "Save preset...", { "taken", "" }, "taken", 0, { "Taken.tspreset" } },
        { "rename the current", { "Second One" }, "Second One", "Rename preset", "Second One", { "Renamed" }, "Renamed", 0, { "Renamed.tspreset" } },
        { "delete the current", { "Renamed" }, "Renamed", "Delete preset", "Renamed", { "" }, "Default", 1, {} },
        { "delete the current, named as a program", { "Big Hall" }, "Big Hall", "Delete preset", "Big Hall", { "" }, "Default", 1, {} },
        { "rename another", { "Mine", "Other" }, "Mine", "Rename preset", "Other", { "Else" }, "Mine", 0, { "Else.tspreset", "Mine.tspreset" } },
        { "delete another", { "Mine", "Other" }, "Mine", "Delete preset", "Other", { "" }, "Mine", 0, { "Mine.tspreset" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openOwner();
        changes = 0;

        for (const auto& file : std::filesystem::directory_iterator (folder.path))
            std::filesystem::remove (file.path());

        for (const auto& name : c.saved)
            ASSERT_EQ (menu->savePreset (name, false).code, 0);

        menu->clearCurrentPresetName();

        if (c.loaded != nullptr)
        {
            // The user's row, below a program of the box's own of that name.
            box->showPopup();
            const auto rows = popupRowTexts();
            pressPopupRow (c.loaded, rows.indexOf (c.loaded, false, rows.indexOf (c.loaded) + 1) >= 0 ? 1 : 0);
            pumpMessages();
            ASSERT_EQ (box->getText(), c.loaded);
        }

        if (c.subMenu != nullptr)
            chooseIn (c.subMenu, c.row);
        else
            choose (c.row);

        for (const auto& answer : c.answers)
            typeAndAccept (input, answer);

        EXPECT_EQ (frontModal(), nullptr);
        EXPECT_EQ (folderContents (folder.path), c.files);
        EXPECT_EQ (box->getText().toStdString(), c.shown);
        EXPECT_EQ (box->getSelectedId(), c.selectedId);

        pumpMessages (100);
        EXPECT_EQ (changes, 0) << "the box tells its owner nothing";
    }
}
