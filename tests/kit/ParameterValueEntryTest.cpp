// The value box: its layout as a table, then typing, committing, cancelling,
// the reset click and wheel steps in a real window on the test display, with
// the host's view of the parameter recorded.

#include "kit/ParameterValueEntry.h"
#include "kit/ValueEntryLayout.h"
#include "kit/ValueText.h"

#include "kit/HostStandIn.h"
#include "support/RealInput.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using loom5::test::HostStandIn;
using loom5::ui::ParameterValueEntry;
using Call = HostStandIn::Call;
using nerio::test::RealInput;

// The table fixes every rectangle layoutFor returns. A caption pushes the editor down (y 18
// instead of 3). The invalid marker takes width from the caption row (102 to 86) when there is a
// caption, and from the editor and value row when there is none. An empty expected rectangle means
// that part is not laid out.
TEST (ValueEntryLayout, EditorAndTextRowsMakeRoomForCaptionAndMarker)
{
    namespace layout = loom5::ui::valueEntryLayout;

    struct Case
    {
        // Component size in pixels; scale multiplies every inset and row.
        int w, h;
        float scale;
        bool caption, invalid;
        juce::Rectangle<int> editor, captionRow, valueRow, marker;
    };

    // The 240 x 88 row at scale 2 is the second row with every figure doubled: editor
    // {5,18,110,23} becomes {10,36,220,46}, marker {97,4,14,14} becomes {194,8,28,28}. In the last
    // row the widths and heights clamp at 0 rather than going negative.
    const Case cases[] = {
        { 120, 44, 1.0f, true, false, { 5, 18, 110, 23 }, { 9, 4, 102, 14 }, { 9, 18, 102, 22 }, {} },
        { 120, 44, 1.0f, true, true, { 5, 18, 110, 23 }, { 9, 4, 86, 14 }, { 9, 18, 102, 22 }, { 97, 4, 14, 14 } },
        { 120, 24, 1.0f, false, false, { 5, 3, 110, 18 }, {}, { 9, 4, 102, 16 }, {} },
        { 120, 24, 1.0f, false, true, { 5, 3, 94, 18 }, {}, { 9, 4, 86, 16 }, { 97, 4, 14, 16 } },
        { 240, 88, 2.0f, true, true, { 10, 36, 220, 46 }, { 18, 8, 172, 28 }, { 18, 36, 204, 44 }, { 194, 8, 28, 28 } },
        { 8, 6, 1.0f, true, true, { 5, 18, 0, 0 }, { 9, 4, 0, 0 }, { 9, 4, 0, 0 }, { 9, 4, 0, 0 } }, // smaller than its insets
    };

    for (const auto& c : cases)
    {
        // All rows run in one test, so the trace names the size and flags of the row that failed.
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + (c.caption ? " caption" : "") + (c.invalid ? " invalid" : ""));
        const auto l = layout::layoutFor (c.w, c.h, c.scale, c.caption, c.invalid);
        EXPECT_EQ (l.editor, c.editor);
        EXPECT_EQ (l.caption, c.captionRow);
        EXPECT_EQ (l.value, c.valueRow);
        EXPECT_EQ (l.marker, c.marker);
    }

    // Halves round away from zero: 5 x 1.5 = 7.5 gives an 8 px inset.
    EXPECT_EQ (layout::layoutFor (100, 40, 1.5f, false, false).editor.getX(), 8);
}

namespace
{
    // Keeps only each call's kind, so sequences are compared without their values.
    std::vector<Call::Kind> kinds (const std::vector<Call>& calls)
    {
        std::vector<Call::Kind> result;
        for (const auto& c : calls)
            result.push_back (c.kind);
        return result;
    }

    // What a single committed change looks like to the host: begin, one value, end.
    const std::vector<Call::Kind> oneGesture { Call::begin, Call::value, Call::end };

    struct ValueEntryOnScreen : ::testing::Test
    {
        // The entry sits at (10, 10) and a focusable neighbour at (200, 10), both inside a window
        // placed at (100, 100). Clicking the neighbour takes the keyboard focus away from the
        // entry.
        ValueEntryOnScreen()
        {
            entry->setBounds (10, 10, 160, 44);
            other.setBounds (200, 10, 160, 44);
            other.setWantsKeyboardFocus (true);
            holder.addAndMakeVisible (*entry);
            holder.addAndMakeVisible (other);
            window = std::make_unique<nerio::test::DesktopWindow> (holder, juce::Rectangle<int> (100, 100, 400, 64));
            // Calls made while building and showing the window are dropped, so each test sees only
            // its own.
            host.calls.clear();
        }

        void SetUp() override
        {
            // The window is already built in the constructor; this only turns a missing display
            // into a skip instead of a failure.
            if (! input.isAvailable())
                GTEST_SKIP() << "needs an X display with the test extension (run under xvfb-run)";
        }

        // Screen point = window origin 100 + entry x 10 + half its width 80 = 190, and 100 + 10 +
        // half its height 22 = 132.
        juce::Point<int> entryCentre() const { return { 100 + 90, 100 + 32 }; }
        // 100 + 200 + 80 = 380 across, the neighbour's centre at the same height.
        juce::Point<int> otherCentre() const { return { 100 + 280, 100 + 32 }; }

        void type (const char* text)
        {
            // One key per character. The cast through unsigned char keeps bytes above 127 from
            // sign-extending into a huge keysym; for ASCII the X keysym equals the character code.
            for (auto* c = text; *c != '\0'; ++c)
                input.key (static_cast<unsigned long> (static_cast<unsigned char> (*c)));
        }

        void clickEntryAndType (const char* text)
        {
            input.click (entryCentre());
            // A failed ASSERT here returns only from this helper; the calling test goes on.
            ASSERT_TRUE (entry->isEditing());
            type (text);
        }

        float parameterValue() const { return host.parameter->get(); }

        // The tests below treat this as a 0 to 100 range whose reset value is 50.
        HostStandIn host { { 0.0f, 100.0f, 1.0f }, 50.0f };
        // Held by pointer so the host's onBegin callback can delete it mid-gesture.
        std::unique_ptr<ParameterValueEntry> entry = std::make_unique<ParameterValueEntry> (*host.parameter, "Decay", "Decay time");
        juce::Component other, holder;
        std::unique_ptr<nerio::test::DesktopWindow> window;
        RealInput input;
    };
} // namespace

TEST_F (ValueEntryOnScreen, OutOfRangeTextIsRefusedInPlaceAndAValidOneIsOneGesture)
{
    clickEntryAndType ("150");
    // 150 is above the 0 to 100 range, so Return leaves the box open with the text kept.
    input.key (XK_Return);

    EXPECT_TRUE (entry->isEditing());
    EXPECT_TRUE (entry->isInvalid());
    EXPECT_EQ (entry->getEditor().getText(), "150");
    EXPECT_EQ (entry->getDescription(), "Invalid value. Enter 0 to 100");
    EXPECT_EQ (entry->getEditor().getTooltip(), "Invalid value. Enter 0 to 100");
    // A refused commit reaches the host with no begin, value or end.
    EXPECT_TRUE (host.calls.empty());

    // One more character clears the marker; back to the refused text, it stays cleared.
    type ("0");
    EXPECT_FALSE (entry->isInvalid());
    input.key (XK_BackSpace);
    EXPECT_EQ (entry->getEditor().getText(), "150");
    EXPECT_FALSE (entry->isInvalid());
    EXPECT_EQ (entry->getEditor().getTooltip(), "Decay time");

    // Ctrl+A selects all the text, so the typed 100 replaces it.
    input.key (XK_a, { XK_Control_L });
    type ("100");
    input.key (XK_Return);

    EXPECT_FALSE (entry->isEditing());
    EXPECT_FLOAT_EQ (parameterValue(), 100.0f);
    EXPECT_FLOAT_EQ (entry->getValue(), 100.0f);
    EXPECT_EQ (kinds (host.calls), oneGesture);
}

TEST_F (ValueEntryOnScreen, LosingTheFocusCommitsAndEscapeOrAnUntouchedReturnChangesNothing)
{
    clickEntryAndType ("42");
    // Moving the focus to the neighbour commits the typed text, just as Return does.
    input.click (otherCentre());
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FLOAT_EQ (parameterValue(), 42.0f);
    EXPECT_EQ (kinds (host.calls), oneGesture);

    // A refused text is dropped when the focus leaves.
    host.calls.clear();
    clickEntryAndType ("x");
    input.key (XK_Return);
    ASSERT_TRUE (entry->isInvalid());
    input.click (otherCentre());
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (entry->isInvalid());

    clickEntryAndType ("7");
    input.key (XK_Escape);
    EXPECT_FALSE (entry->isEditing());

    // The text is untouched, so this Return closes the box without any host call.
    input.click (entryCentre());
    ASSERT_TRUE (entry->isEditing());
    input.key (XK_Return);
    EXPECT_FALSE (entry->isEditing());

    // Still the 42 from the first commit; every later attempt was refused, cancelled or unchanged.
    EXPECT_FLOAT_EQ (parameterValue(), 42.0f);
    EXPECT_TRUE (host.calls.empty());
}

TEST_F (ValueEntryOnScreen, ResetClickIsOneGestureToTheDefaultAndWheelStepsCoalesce)
{
    // Moves the value to 80 through the host, so the reset has a distance to cover; that call is
    // then cleared.
    host.parameter->setValueNotifyingHost (host.parameter->convertTo0to1 (80.0f));
    host.calls.clear();

    input.moveTo (entryCentre());
    // Ctrl held around press and release makes this the reset click, not the start of editing.
    input.keyDown (XK_Control_L);
    input.press();
    input.release();
    input.keyUp (XK_Control_L);
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FLOAT_EQ (parameterValue(), 50.0f);
    EXPECT_EQ (kinds (host.calls), oneGesture);

    // Two notches: one gesture, two steps of 5 % of the travel, ended after the quiet time.
    host.calls.clear();
    // Each notch is 5 % of the 0 to 100 travel: 50 + 5 + 5 = 60, sent as two value calls inside
    // one gesture.
    input.wheel (true);
    input.wheel (true);
    EXPECT_FLOAT_EQ (parameterValue(), 60.0f);
    // The end only comes once the wheel has been quiet, so the message loop is pumped for up to
    // 3000 ms until it arrives.
    ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                         { return host.count (Call::end) == 1; },
                                         3000));
    EXPECT_EQ (kinds (host.calls), (std::vector<Call::Kind> { Call::begin, Call::value, Call::value, Call::end }));

    // While the box is being typed into, the wheel does nothing.
    host.calls.clear();
    input.click (entryCentre());
    ASSERT_TRUE (entry->isEditing());
    input.wheel (true);
    EXPECT_FLOAT_EQ (parameterValue(), 60.0f);
    EXPECT_TRUE (host.calls.empty());
}

TEST_F (ValueEntryOnScreen, AGestureBegunIsEndedEvenWhenTheHostDeletesTheEntry)
{
    // Deletes the entry from inside the host's begin callback.
    host.onBegin = [this]
    { entry.reset(); };

    clickEntryAndType ("12");
    input.key (XK_Return);

    EXPECT_EQ (entry, nullptr);
    // No value call follows the deletion, but the begun gesture still gets its end; the parameter
    // keeps 50.
    EXPECT_EQ (kinds (host.calls), (std::vector<Call::Kind> { Call::begin, Call::end }));
    EXPECT_FLOAT_EQ (parameterValue(), 50.0f);
}

TEST_F (ValueEntryOnScreen, ConvertersDecideWhatTextMeans)
{
    // The parser is given the unit ms, so typed text carrying that unit is accepted.
    entry->setTextConversion ([] (float v)
                              { return juce::String (v, 1) + " ms"; },
                              [] (const juce::String& text)
                              { return loom5::ui::parseValueText (text, "ms"); });
    clickEntryAndType ("25 ms");
    input.key (XK_Return);
    EXPECT_FLOAT_EQ (parameterValue(), 25.0f);

    // With no unit given to the parser, 30 ms is refused and the earlier 25 stays.
    entry->setTextConversion ({ [] (float v)
                                { return juce::String (v); } },
                              { [] (const juce::String& t)
                                { return loom5::ui::parseValueText (t, {}); } });
    clickEntryAndType ("30 ms");
    input.key (XK_Return);
    EXPECT_TRUE (entry->isInvalid());
    EXPECT_FLOAT_EQ (parameterValue(), 25.0f);
}
