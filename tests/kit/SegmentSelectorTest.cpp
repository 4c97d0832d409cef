/*
 * Tests the segment selector: a pure hit test mapping a point to a cell, and the selector bound to
 * a choice parameter. It starts on the parameter's index and glides to host changes over about
 * twenty frames. It takes accessible names from its caption and labels. On screen, it turns
 * clicks, wheel notches and arrow keys into one gesture each while leaving modified arrows to its
 * parent.
 */
#include "kit/SegmentSelector.h"

#include "support/ParameterHost.h"
#include "support/RealInput.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using loom5::glass::SegmentSelector;
using loom5::glass::selectorSegmentAt;
using nerio::test::GestureLog;

namespace
{
    // Five labels, so a 500 px wide selector has 100 px cells.
    const juce::StringArray spaces { "Hall", "Chamber", "Plate", "Room", "Ambience" };

    struct SelectorFixture : ::testing::Test
    {
        nerio::test::ParameterHost host;
        // Starts on index 3 of the five spaces.
        juce::AudioParameterChoice& choice = host.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "space", 1 }, "Space", spaces, 3));

        /** The host moves the parameter, as automation or a preset load would. */
        void hostSets (int index) { choice.setValueNotifyingHost (choice.convertTo0to1 ((float) index)); }
    };
} // namespace

// In a 200 px row of 4 cells, each cell is 50 px. x 50 falls in cell 1, and x 200 is outside
// because the right edge is exclusive. With a caption, y 16 is still caption and y 17 is cell 0,
// so the caption row is 17 px. Vertically, 117 - 17 leaves 100 px for 5 cells of 20: y 37 is (37 -
// 17) / 20 = cell 1. With no labels the whole area counts as cell 0.
TEST (SegmentSelectorHitTest, CellsByEqualDivisionOutsideAndCaptionGiveMinusOne)
{
    struct Case
    {
        const char* what;
        int x, y, width, height, count;
        bool vertical, caption;
        int expected;
    };
    const Case cases[] = {
        { "first cell", 0, 10, 200, 30, 4, false, false, 0 },
        { "last pixel", 199, 10, 200, 30, 4, false, false, 3 },
        { "cell border", 50, 10, 200, 30, 4, false, false, 1 },
        { "right edge", 200, 10, 200, 30, 4, false, false, -1 },
        { "left of it", -1, 10, 200, 30, 4, false, false, -1 },
        { "below it", 10, 30, 200, 30, 4, false, false, -1 },
        { "caption row", 10, 16, 200, 47, 4, false, true, -1 },
        { "just below the caption", 10, 17, 200, 47, 4, false, true, 0 },
        { "vertical, below the caption", 10, 17, 60, 117, 5, true, true, 0 },
        { "vertical, last cell", 10, 116, 60, 117, 5, true, true, 4 },
        { "vertical, second cell", 10, 37, 60, 117, 5, true, true, 1 },
        { "no labels, inside", 150, 10, 200, 30, 0, false, false, 0 },
        { "no labels, outside", 200, 10, 200, 30, 0, false, false, -1 },
        { "caption taller than the control", 10, 12, 200, 14, 4, false, true, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (selectorSegmentAt (c.x, c.y, c.width, c.height, c.count, c.vertical, c.caption), c.expected) << c.what;
}

TEST_F (SelectorFixture, StartsOnTheParameterAndGlidesAfterAHostChange)
{
    // Set before construction, so the selector opens on 3 with no glide.
    hostSets (3);
    SegmentSelector selector (choice, spaces, false, {});
    EXPECT_EQ (selector.getSelected(), 3);
    EXPECT_EQ (selector.getShownPosition(), 3.0f);

    hostSets (0);
    // Forty frames are enough to settle within 0.002 of cell 0.
    for (int i = 0; i < 40; ++i)
        selector.advanceAnimation();
    ASSERT_LT (std::abs (selector.getShownPosition()), 0.002f);

    hostSets (4);
    EXPECT_EQ (selector.getSelected(), 4); // the labels follow at once
    int frames = 0;
    // Counts frames until the shown position stops changing, capped at 100.
    for (auto last = selector.getShownPosition(); frames < 100; ++frames)
    {
        selector.advanceAnimation();
        if (selector.getShownPosition() == last)
            break;
        last = selector.getShownPosition();
    }
    EXPECT_GE (frames, 18);
    EXPECT_LE (frames, 22);
    EXPECT_NEAR (selector.getShownPosition(), 4.0f, 0.002f);
    EXPECT_NE (selector.getShownPosition(), 4.0f); // it stops near, not on the cell
}

TEST_F (SelectorFixture, AccessibleNamesFromCaptionAndLabels)
{
    // With no caption the title falls back to "Selector" and the description lists the labels.
    SegmentSelector untitled (choice, { "A", "B" }, false, {});
    EXPECT_EQ (untitled.getTitle(), "Selector");
    EXPECT_EQ (untitled.getDescription(), "A, B");
    EXPECT_TRUE (untitled.getWantsKeyboardFocus());

    // A caption becomes the title; no labels leaves the description empty.
    SegmentSelector titled (choice, {}, true, "ERA");
    EXPECT_EQ (titled.getTitle(), "ERA");
    EXPECT_EQ (titled.getDescription(), "");
}

using SelectorOnScreen = SelectorFixture;

TEST_F (SelectorOnScreen, ClicksWheelAndArrowKeysSetTheParameterAsOneGestureEach)
{
    nerio::test::RealInput input;
    if (! input.isAvailable())
        GTEST_SKIP() << "needs an X display with the test extension";

    hostSets (1);
    SegmentSelector selector (choice, spaces, false, "SPACE");
    // A 500 x 47 window: five 100 px cells below the 17 px caption row.
    nerio::test::DesktopWindow window (selector, { 700, 500, 500, 47 });
    ASSERT_TRUE (window.isReady());
    GestureLog log (choice);

    const auto at = [&] (int x, int y)
    { return selector.localPointToGlobal (juce::Point<int> (x, y)); };

    // Cell 3 of five 100 px cells, below the caption.
    input.click (at (350, 30));
    EXPECT_EQ (choice.getIndex(), 3);
    EXPECT_EQ (selector.getSelected(), 3);
    // For five choices, index 3 maps to 3 / 4 = 0.75.
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", "value 0.7500", "end" }));
    EXPECT_EQ (selector.getHovered(), 3);

    // The caption row and the same cell set nothing.
    log.clear();
    // y 5 is in the caption row, so the click hits no cell.
    input.click (at (50, 5));
    input.click (at (350, 30));
    EXPECT_TRUE (log.events.empty());

    // Wheel up selects the previous segment, down the next one.
    input.wheel (true);
    EXPECT_EQ (choice.getIndex(), 2);
    input.wheel (false);
    input.wheel (false);
    EXPECT_EQ (choice.getIndex(), 4);
    // Each wheel notch is its own begin and end; notches are not merged into one gesture.
    EXPECT_EQ (log.count ("begin"), 3);
    EXPECT_EQ (log.count ("end"), 3);

    // At the last segment a further step down sets nothing.
    log.clear();
    input.wheel (false);
    EXPECT_TRUE (log.events.empty());

    // The click gave the selector the keyboard focus.
    ASSERT_TRUE (selector.hasKeyboardFocus (false));
    input.key (XK_Right);
    EXPECT_TRUE (log.events.empty()); // the end: handled, nothing set
    input.key (XK_Left);
    // Left moves 4 to 3 and Up moves 3 to 2, so Up steps back the same way Left does.
    input.key (XK_Up);
    EXPECT_EQ (choice.getIndex(), 2);
    input.key (XK_Down);
    EXPECT_EQ (choice.getIndex(), 3);
    // Left, Up and Down each made one gesture; the Right at the end made none.
    EXPECT_EQ (log.count ("begin"), 3);

    // With Shift, Ctrl or Alt the arrows go to the parent.
    log.clear();
    for (const unsigned long modifier : { XK_Shift_L, XK_Control_L, XK_Alt_L })
        input.key (XK_Left, { modifier });
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (choice.getIndex(), 3);

    // y 200 is below the 47 px window, so no cell is hovered.
    input.moveTo (at (250, 200));
    EXPECT_EQ (selector.getHovered(), -1);
}
