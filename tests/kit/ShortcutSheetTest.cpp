/*
 * Tests the keyboard shortcut sheet. Pure layout functions give the list's height, the card's
 * rectangle inside the editor, key tokens and the key column width. The registry builds rows under
 * a current section with key text made from key presses. The sheet itself is placed by its owner's
 * size and hidden by Escape or a click outside the card, calling onDismiss each time.
 */
#include "kit/ShortcutSheet.h"
#include "kit/ShortcutSheetLayout.h"

#include <gtest/gtest.h>

namespace layout = loom5::ui::shortcutSheetLayout;
using loom5::ui::ShortcutEntry;
using loom5::ui::ShortcutRegistry;
using loom5::ui::ShortcutSheet;

namespace
{
    // Builds rows from section and key text alone; the description is the same filler for each.
    std::vector<ShortcutEntry> rows (std::initializer_list<std::pair<const char*, const char*>> sectionAndKeys)
    {
        std::vector<ShortcutEntry> result;
        for (const auto& [section, keys] : sectionAndKeys)
            result.push_back ({ keys, "does something", section, {}, {} });
        return result;
    }

    ShortcutRegistry controlsOnly()
    {
        ShortcutRegistry registry;
        registry.addControlsSection();
        return registry;
    }
} // namespace

// Each row is 25 px, the first heading 24, a heading that follows rows 34, and 4 px sit at the
// bottom. Rows with an empty section get no heading. Example: ONE, A, TWO, B, C gives 24 + 25 + 34
// + 2 × 25 + 4 = 137.
TEST (ShortcutSheetLayout, ContentHeightCountsHeadingsAndRows)
{
    struct Case
    {
        std::vector<ShortcutEntry> entries;
        int expected;
    };

    const Case cases[] = {
        { {}, 4 },
        { rows ({ { "", "A" }, { "", "B" } }), 2 * 25 + 4 }, // no heading before any section
        { controlsOnly().entries, 24 + 7 * 25 + 4 },
        { rows ({ { "", "A" }, { "PRESETS", "B" } }), 25 + 34 + 25 + 4 }, // a section after rows
        { rows ({ { "ONE", "A" }, { "TWO", "B" }, { "TWO", "C" } }), 24 + 25 + 34 + 50 + 4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (layout::contentHeight (c.entries), c.expected);
}

TEST (ShortcutSheetLayout, CardIsCentredAndHeldBetweenItsLimits)
{
    struct Case
    {
        int width, height, listHeight;
        juce::Rectangle<int> expected;
    };

    // The card is centred: (1100 - 620) / 2 = 240 across. Its height is the list plus 72 (203 + 72
    // = 275), but it is held at 80 % of the editor (592 of 740) and never below 97. When it is
    // wider than the editor, centring makes x negative.
    const Case cases[] = {
        { 1100, 740, 203, { 240, 232, 620, 275 } }, // the controls rows in a full-size editor
        { 200, 100, 203, { -40, 1, 280, 97 } },     // tiny editor: the card overhangs it
        { 1100, 740, 2000, { 240, 74, 620, 592 } }, // tall list: 80 % of the height, the list scrolls
        { 500, 741, 10, { 30, 322, 440, 97 } },     // a short list: never below 97 high
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        EXPECT_EQ (layout::cardBounds (c.width, c.height, c.listHeight), c.expected);
    }

    // The viewport sits 22 px in from each side and 40 px down from the top of the card, as tall
    // as the list.
    EXPECT_EQ (layout::viewportBounds ({ 240, 232, 620, 275 }), juce::Rectangle<int> (262, 272, 576, 203));
    EXPECT_EQ (layout::listWidth ({ 240, 232, 620, 275 }), 620 - 44 - 8 - 2);
    // 280 - 54 = 226; for a 90 px card, 90 - 54 would be 36, so the width is held at 50.
    EXPECT_EQ (layout::listWidth ({ -40, 1, 280, 97 }), 226);
    EXPECT_EQ (layout::listWidth ({ 0, 0, 90, 97 }), 50);
}

TEST (ShortcutSheetLayout, TokensAreWordsOrKeyCaps)
{
    EXPECT_EQ (layout::keyTokens ("SHIFT + wheel"), juce::StringArray ({ "SHIFT", "+", "wheel" }));
    EXPECT_EQ (layout::keyTokens ("LEFT / RIGHT"), juce::StringArray ({ "LEFT", "/", "RIGHT" }));
    // Splitting is on each single space, so a double space leaves an empty token.
    EXPECT_EQ (layout::keyTokens ("A  B"), juce::StringArray ({ "A", "", "B" }));

    // "+" counts as a word, while "/" and "?" are drawn as key caps like the upper-case names.
    for (const auto* word : { "", "+", "wheel", "Double-click", "node", "x2" })
        EXPECT_TRUE (layout::isWordToken (word)) << word;
    for (const auto* cap : { "SHIFT", "A", "ESC", "/", "?", "ARROWS", "F1" })
        EXPECT_FALSE (layout::isWordToken (cap)) << cap;
}

TEST (ShortcutSheetLayout, KeyColumnFitsTheWidestKeyTextWithin110To240)
{
    EXPECT_EQ (layout::keyColumnWidth (rows ({ { "", "A" } })), 110);
    EXPECT_EQ (layout::keyColumnWidth (rows ({ { "", "CTRL ALT SHIFT LEFT / RIGHT + UP / DOWN" } })), 240);

    const auto middle = rows ({ { "", "A" }, { "", "SHIFT + drag on a node" } });
    // Taken from keyTextWidth itself, so the check holds whatever the fonts measure.
    const auto expected = static_cast<int> (std::ceil (layout::keyTextWidth ("SHIFT + drag on a node")));
    ASSERT_GT (expected, 110);
    ASSERT_LT (expected, 240);
    EXPECT_EQ (layout::keyColumnWidth (middle), expected);

    // A key cap is its text plus 12 px, every token is followed by 4 px.
    EXPECT_FLOAT_EQ (layout::keyTextWidth ("SHIFT +"),
                     layout::keyCapWidth ("SHIFT") + 4.0f + layout::wordFont().getStringWidthFloat ("+") + 4.0f);
    EXPECT_FLOAT_EQ (layout::keyCapWidth ("ESC"), layout::keyCapFont().getStringWidthFloat ("ESC") + 12.0f);
}

TEST (ShortcutRegistry, KeyTextsAndRowsInOrderUnderTheCurrentSection)
{
    ShortcutRegistry registry;
    registry.addControlsSection();
    registry.section = "EDITOR";
    int called = 0;
    registry.addKeyShortcut (juce::KeyPress ('a'), "Toggle A/B", [&]
                             { ++called; });
    registry.addKeyShortcut (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), "Both", {});
    registry.addEntry ({}, "Double-click node", "Type a ratio", {});

    // Seven control rows (0 to 6) plus two key shortcuts and one plain entry make 10.
    ASSERT_EQ (registry.entries.size(), 10u);
    EXPECT_EQ (registry.entries[0].keyText, "Drag");
    EXPECT_EQ (registry.entries[0].section, "CONTROLS");
    EXPECT_EQ (registry.entries[1].keyText, "SHIFT + drag"); // not Pro Tools
    // The reset click is the framework's command modifier: Ctrl on Linux,
    // where no key is labelled Cmd.
    EXPECT_EQ (registry.entries[5].keyText, "CTRL + click");
    EXPECT_EQ (registry.entries[6].description, "Nudge one grid step; SHIFT = fine");

    EXPECT_EQ (registry.entries[7].keyText, "A");
    EXPECT_EQ (registry.entries[7].section, "EDITOR");
    ASSERT_EQ (registry.entries[7].keys.size(), 1);
    EXPECT_EQ (registry.entries[7].keys[0], juce::KeyPress ('a'));
    // The stored action is the lambda passed in, so calling it counts once.
    registry.entries[7].action();
    EXPECT_EQ (called, 1);
    EXPECT_EQ (registry.entries[8].keyText, "CTRL SHIFT A");
    // addEntry with no key presses stores an empty key list, only its text.
    EXPECT_TRUE (registry.entries[9].keys.isEmpty());

    // Passing true swaps the gesture modifiers, giving CTRL for drag and ALT for click.
    EXPECT_EQ (loom5::ui::controlGestureRows (true)[1].first, "CTRL + drag");
    EXPECT_EQ (loom5::ui::controlGestureRows (true)[5].first, "ALT + click");
    EXPECT_EQ (loom5::ui::modifierKeyName (juce::ModifierKeys::commandModifier), "CTRL");
}

TEST (ShortcutRegistry, KeyNames)
{
    using juce::KeyPress;
    const auto alt = juce::ModifierKeys::altModifier;

    const std::pair<KeyPress, const char*> cases[] = {
        { KeyPress (KeyPress::backspaceKey), "DELETE" },
        { KeyPress (KeyPress::deleteKey), "DELETE" },
        { KeyPress (KeyPress::tabKey), "TAB" },
        { KeyPress (KeyPress::returnKey), "ENTER" },
        { KeyPress (KeyPress::escapeKey), "ESC" },
        { KeyPress (KeyPress::spaceKey), "SPACE" },
        { KeyPress (KeyPress::leftKey), "LEFT" },
        { KeyPress (KeyPress::downKey, alt, 0), "ALT DOWN" },
        { KeyPress ('/', 0, '?'), "?" }, // the character typed wins over the key
        { KeyPress ('f'), "F" },
        { KeyPress (KeyPress::F1Key), "F1" }, // outside the printable range: the framework's name
    };

    for (const auto& [key, expected] : cases)
        EXPECT_EQ (loom5::ui::shortcutKeyText (key), expected);
}

TEST (ShortcutSheet, EscapeOrAClickOutsideTheCardHidesItAndTellsTheOwner)
{
    juce::Component owner;
    owner.setSize (1100, 740);
    ShortcutSheet sheet;
    owner.addChildComponent (sheet);
    sheet.setEntries (controlsOnly().entries);
    // Sizes the sheet to fill the owner and lays out the card for that size.
    sheet.parentSizeChanged();

    EXPECT_EQ (sheet.getBounds(), owner.getLocalBounds());
    EXPECT_EQ (sheet.getCardBounds(), juce::Rectangle<int> (240, 232, 620, 275));
    EXPECT_EQ (sheet.getList().getHeight(), 203);
    // 620 - 44 - 8 - 2 = 566, as in the layout test.
    EXPECT_EQ (sheet.getList().getWidth(), 566);
    EXPECT_GE (sheet.getList().keyColumnWidth, 110);

    int dismissed = 0;
    sheet.onDismiss = [&]
    { ++dismissed; };

    // Builds a mouse event and calls mouseDown directly, so no window is needed. The sheet is made
    // visible first each time, since a press may hide it.
    auto press = [&] (juce::Point<float> where)
    {
        sheet.setVisible (true);
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), where, {}, 1.0f, 0, 0, 0, 0, &sheet, &sheet, juce::Time::getCurrentTime(), where, juce::Time::getCurrentTime(), 1, false);
        sheet.mouseDown (event);
    };

    press ({ 300.0f, 250.0f }); // the card's heading
    EXPECT_TRUE (sheet.isVisible());
    press ({ 20.0f, 20.0f }); // the dimmed area
    EXPECT_FALSE (sheet.isVisible());
    EXPECT_EQ (dismissed, 1);

    sheet.setVisible (true);
    // Escape with Shift, and any other key, is not consumed and leaves the sheet shown.
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_TRUE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (sheet.isVisible());
    EXPECT_EQ (dismissed, 2);
}
