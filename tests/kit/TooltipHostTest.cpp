/*
 * Checks TooltipHost against the shared settings file: the defaults when no file exists, the menu
 * items it adds, how those items store and apply their state, how a second host reads that state,
 * and how a menu behaves once its editor is gone. The fixture deletes the settings file before and
 * after each test, so every test starts from the defaults. The helpers flatten a built PopupMenu
 * into plain records, and the tests call the items' actions directly instead of opening the menu.
 */
#include "kit/TooltipHost.h"

#include <gtest/gtest.h>

using loom5::ui::TooltipHost;
using loom5::ui::detail::readBoolSetting;
using loom5::ui::detail::SharedSettingsFile;

namespace
{
    // Copies each field the tests check, the action included, so the items can still be called
    // after the menu and its host are gone.
    struct MenuItem
    {
        juce::String text;
        bool header, enabled, ticked;
        std::function<void()> action;
    };

    // MenuItemIterator yields the items in the order they were added, so the returned indices
    // follow the order in which the menu was built.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.text, item.isSectionHeader, item.isEnabled, item.isTicked, item.action });
        }
        return items;
    }

    // The sections are added in a fixed order, and the tests rely on it: 0 is the header, 1 the
    // tooltips item, 2 the updates item, 3 reduce effects and 4 shortcuts.
    std::vector<MenuItem> fullMenu (TooltipHost& host, std::function<void (bool)> onReduce = {}, std::function<void()> show = {})
    {
        juce::PopupMenu menu;
        host.addOptionsSection (menu);
        host.addReduceEffectsOption (menu, std::move (onReduce));
        host.addShortcutsItem (menu, std::move (show));
        return itemsOf (menu);
    }

    // Tests that pass a fallback opposite to the value they expect make a key that was never
    // written fail the check.
    bool stored (const char* key, bool fallback)
    {
        return readBoolSetting (SharedSettingsFile::getShared(), key, fallback);
    }

    struct TooltipHostTest : ::testing::Test
    {
        // This must be the file the host writes, because one test parses it directly to prove the
        // value reached the disk.
        static juce::File settingsFile() { return SharedSettingsFile::getSettingsFolder().getChildFile ("TessanUI.settings"); }

        // Deleting the file in both SetUp and TearDown keeps a state saved by one test from
        // leaking into the next, or into a later run.
        void SetUp() override { settingsFile().deleteFile(); }
        void TearDown() override { settingsFile().deleteFile(); }

        // The parent component that each host in the tests is attached to.
        juce::Component editor;
    };
} // namespace

TEST_F (TooltipHostTest, WithoutASettingsFileTooltipsAreOnAndTheMenuShowsTheDefaults)
{
    TooltipHost host (editor);
    ASSERT_TRUE (host.areTooltipsEnabled());
    // The tooltip window must sit inside the editor rather than on the desktop.
    EXPECT_EQ (host.getTooltipWindow()->getParentComponent(), &editor);

    const auto items = fullMenu (host);
    // One header and four items; if the count differs, the indexed loop below would read past one
    // of the arrays.
    ASSERT_EQ (items.size(), 5u);

    struct Expected
    {
        juce::String text;
        bool header, ticked;
    };
    // With no file present, tooltips and update checks default to on and reduced effects default
    // to off.
    const Expected expected[] = {
        { "OPTIONS", true, false },
        { "Show tooltips", false, true },
        { "Check for updates", false, true },
        { "Reduce visual effects", false, false },
        { juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6"), false, false },
    };
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, expected[i].text);
        EXPECT_EQ (items[i].header, expected[i].header) << i;
        EXPECT_EQ (items[i].ticked, expected[i].ticked) << i;
        // A non-header item must be enabled, or the user could not choose it.
        EXPECT_TRUE (items[i].header || items[i].enabled) << i;
    }
    // Confirms the ending was decoded as one character rather than as separate bytes.
    EXPECT_EQ (items[4].text.getLastCharacter(), static_cast<juce::juce_wchar> (0x2026));
}

TEST_F (TooltipHostTest, ItemsStoreTheirNewStateAtOnceAndActOnTheStateWhenChosen)
{
    TooltipHost host (editor);
    int reducedCalls = 0, shown = 0;
    bool reducedTo = false;
    auto items = fullMenu (
        host, [&] (bool on)
        { ++reducedCalls; reducedTo = on; },
        [&]
        { ++shown; });

    // The action flips the host's state and writes it to the file at once, without waiting for the
    // menu to close.
    items[1].action(); // "Show tooltips", ticked: off
    EXPECT_FALSE (host.areTooltipsEnabled());
    EXPECT_FALSE (stored ("showTooltips", true));

    // Switched off already, the same (still ticked) item switches them on again.
    items[1].action();
    EXPECT_TRUE (host.areTooltipsEnabled());
    EXPECT_TRUE (stored ("showTooltips", false));

    // The reduce item both stores the new value and reports it to the callback exactly once, here
    // switching from the default off to on.
    items[3].action();
    EXPECT_EQ (reducedCalls, 1);
    EXPECT_TRUE (reducedTo);
    EXPECT_TRUE (stored ("reduceVisualEffects", false));

    items[4].action();
    EXPECT_EQ (shown, 1);

    // "Check for updates" stores the opposite of its own menu's tick, even when
    // another window changed the key since that menu was built.
    {
        TooltipHost other (editor);
        fullMenu (other)[2].action();
        EXPECT_FALSE (stored ("checkForUpdates", true));
    }
    // After the other menu's action the key is already false, so flipping the stored value would
    // write true; the expected false shows the item goes by the tick it had when its menu was
    // built.
    items[2].action();
    EXPECT_FALSE (stored ("checkForUpdates", true));

    // Saved on disk, not only in memory.
    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    // The boolean is written as the string "1" in the val attribute of the entry named after the
    // key.
    EXPECT_EQ (xml->getChildByAttribute ("name", "reduceVisualEffects")->getStringAttribute ("val"), "1");
}

TEST_F (TooltipHostTest, AnEditorCreatedAfterTooltipsWereSwitchedOffStartsWithoutThem)
{
    TooltipHost first (editor);
    fullMenu (first)[1].action();

    juce::Component secondEditor;
    TooltipHost second (secondEditor);
    // A new host reads the stored key when it is constructed, so it starts with tooltips off and
    // adds no tooltip window to its editor.
    EXPECT_FALSE (second.areTooltipsEnabled());
    EXPECT_EQ (secondEditor.getNumChildComponents(), 0);
}

TEST_F (TooltipHostTest, AMenuWhoseEditorClosedDoesNothing)
{
    auto owner = std::make_unique<juce::Component>();
    std::vector<MenuItem> items;
    int shown = 0;
    {
        TooltipHost host (*owner);
        items = fullMenu (host, {}, [&]
                          { ++shown; });
    }
    // Both the host and its editor are destroyed before any action runs.
    owner.reset();

    // Items without an action, such as the header, are skipped.
    for (auto& item : items)
        if (item.action != nullptr)
            item.action();

    EXPECT_EQ (shown, 0);
    // Every key is still at its default, so no action wrote anything, and the shortcuts callback
    // was never called.
    EXPECT_TRUE (stored ("showTooltips", true));
    EXPECT_TRUE (stored ("checkForUpdates", true));
    EXPECT_FALSE (stored ("reduceVisualEffects", false));
}
