/*
 * Drives a LightField directly with built mouse, wheel and key events against a real processor,
 * and checks two things: the decayBand ratios it writes, and the begin, value and end calls a
 * GestureRecorder counts. The fixture builds the processor, the recorder and the field in that
 * order and gives the field fixed bounds so its geometry is stable. Node positions come from the
 * field's own geometry and each band's current ratio, so presses land where the node is drawn. One
 * test moves the real pointer in a desktop window and is skipped when that is not possible.
 */
#include "GestureRecorder.h"
#include "editor/LightField.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

namespace
{
    using juce::ModifierKeys;

    const auto leftButton = ModifierKeys (ModifierKeys::leftButtonModifier);

    struct LightFieldInteractionTest : ::testing::Test
    {
        // Declared first so it is built before, and destroyed after, the recorder and the field
        // that hold on to it.
        NerioReverbAudioProcessor processor;
        nerio::test::GestureRecorder host { processor };
        // Held by pointer so tests can destroy the field in the middle of a gesture.
        std::unique_ptr<LightField> field = std::make_unique<LightField> (processor);

        // Every position and size the tests check depends on these 1100 x 740 bounds.
        LightFieldInteractionTest() { field->setBounds (0, 0, 1100, 740); }

        nerio::ui::LightFieldGeometry geometry() const { return field->getGeometry(); }
        // Follows the band's current ratio, so call it again after a ratio changes instead of
        // reusing an old point.
        juce::Point<float> node (int band) const { return geometry().nodePosition (band, field->getBandRatio (band)); }
        // Reads the plain, unnormalised ratio of parameter decayBand<n>.
        float ratio (int band) { return nerio::test::plainValue (processor, "decayBand" + juce::String (band)); }

        juce::MouseEvent event (juce::Point<float> position, ModifierKeys mods, int clicks = 1)
        {
            const auto now = juce::Time::getCurrentTime();
            // Event and mouse-down positions are the same point at the same time, with the field
            // as both event and originating component; clicks sets the click count the field sees.
            return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, field.get(), field.get(), now, position, now, clicks, false };
        }

        /** Presses on a node and drags it by dy in steps, then releases. */
        void drag (int band, float dy, ModifierKeys keys = {})
        {
            // The node is found once, before the press, so the drag starts exactly on it.
            auto position = node (band);
            const auto mods = keys.withFlags (ModifierKeys::leftButtonModifier);
            field->mouseDown (event (position, mods));
            for (int i = 0; i < 5; ++i)
                field->mouseDrag (event (position += juce::Point<float> (0.0f, dy / 5.0f), mods));
            // The release carries only the extra keys, without the left button.
            field->mouseUp (event (position, keys));
        }

        void wheelNotch (juce::Point<float> position, bool up)
        {
            juce::MouseWheelDetails wheel {};
            // One notch is a deltaY of 0.5 up or -0.5 down, with no modifier keys held.
            wheel.deltaY = up ? 0.5f : -0.5f;
            field->mouseWheelMove (event (position, {}), wheel);
        }

        // Returns whether the field consumed the key.
        bool key (int code, ModifierKeys mods = {}) { return field->keyPressed (juce::KeyPress (code, mods, 0)); }
    };
} // namespace

TEST_F (LightFieldInteractionTest, ADragIsOneGestureAndFineDragMovesATenthAsFar)
{
    // A drag of 0.18 of the plot height is expected to be one octave: 1 becomes 2, and with shift
    // held 2 becomes 2 * 2^0.1, about 2.144.
    const auto octave = 0.18f * geometry().plotArea.getHeight();

    drag (1, -octave);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.values, 5);
    EXPECT_EQ (host.ends, 1);
    EXPECT_NEAR (ratio (1), 2.0f, 0.001f);

    // Clears the counts only; band 1 keeps its ratio of 2 for the fine drag.
    host.reset();
    drag (1, -octave, ModifierKeys::shiftModifier);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_NEAR (ratio (1), 2.0f * std::exp2 (0.1f), 0.001f);

    // Far beyond the top and bottom of the plot: exactly the ends of the range.
    drag (3, -5000.0f);
    EXPECT_EQ (ratio (3), 4.0f);
    drag (3, 5000.0f);
    EXPECT_EQ (ratio (3), 0.25f);
    // Every gesture begun across the four drags must also have been ended.
    EXPECT_TRUE (host.balanced());
}

TEST_F (LightFieldInteractionTest, ResetClickAndDoubleClickSetOneAsOneGesture)
{
    nerio::test::setPlainValue (processor, "decayBand4", 3.0f);
    nerio::test::setPlainValue (processor, "decayBand5", 0.5f);
    // Clears the counts so the set-up writes above are not mistaken for gestures.
    host.reset();

    // A left press with the host's reset modifiers sets the ratio to 1 with no drag.
    const auto reset = ModifierKeys (loom5::ui::hostGestureModifiers().second | ModifierKeys::leftButtonModifier);
    field->mouseDown (event (node (4), reset));
    field->mouseUp (event (node (4), {}));
    EXPECT_FLOAT_EQ (ratio (4), 1.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    host.reset();
    field->mouseDoubleClick (event (node (5), leftButton, 2));
    EXPECT_FLOAT_EQ (ratio (5), 1.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    // A click away from every node clears the selection and changes nothing.
    host.reset();
    // At these bounds, (550, 60) is expected to lie away from every node.
    field->mouseDown (event ({ 550.0f, 60.0f }, leftButton));
    EXPECT_EQ (field->getSelectedBand(), -1);
    EXPECT_EQ (host.begins, 0);
}

TEST_F (LightFieldInteractionTest, SteppingFollowsTheRatioGridAndStopsAtTheEnds)
{
    // Coarse steps follow a grid of powers of 1.1 and fine steps powers of 1.02. The result is
    // clamped to 0.25..4, so 3.9 + 1 gives 4.0 and 4.0 + 5 stays 4.0.
    const struct
    {
        float from;
        int steps;
        bool fine;
        float to;
    } cases[] {
        { 1.0f, 1, false, 1.1f },
        { 1.0f, 2, false, 1.21f },
        { 1.05f, 1, false, 1.1f }, // off the grid: the first step only reaches it
        { 1.05f, -1, false, 1.0f },
        { 1.0f, 1, true, 1.02f },
        { 1.0f, -3, true, std::pow (1.02f, -3.0f) },
        { 3.9f, 1, false, 4.0f },
        { 0.26f, -1, false, 0.25f },
        { 4.0f, 5, false, 4.0f },
    };

    for (const auto& c : cases)
    {
        nerio::test::setPlainValue (processor, "decayBand2", c.from);
        field->stepBandRatio (2, c.steps, c.fine);
        EXPECT_NEAR (ratio (2), c.to, 1.0e-4f) << c.from << " by " << c.steps << (c.fine ? " fine" : "");
        // Closes any ratio entry between cases so each one starts from the same state.
        field->closeRatioEntries (true);
    }

    // Keys: up and down step band 0 with nothing selected; left and right select.
    field->closeRatioEntries (false);
    nerio::test::setPlainValue (processor, "decayBand0", 1.0f);
    EXPECT_TRUE (key (juce::KeyPress::upKey));
    EXPECT_NEAR (ratio (0), 1.1f, 1.0e-4f);
    EXPECT_TRUE (key (juce::KeyPress::downKey, ModifierKeys::shiftModifier));
    // From 1.1, a fine step down goes to the highest power of 1.02 below it: 1.02^4 is about
    // 1.0824, while 1.02^5 is about 1.104, which is above 1.1.
    EXPECT_NEAR (ratio (0), std::pow (1.02f, 4.0f), 1.0e-4f); // down to the fine grid below 1.1

    field->closeRatioEntries (false);
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (field->getSelectedBand(), 0);
    for (int i = 0; i < 7; ++i)
        key (juce::KeyPress::rightKey);
    // Seven more presses stop at band 5, the last one, instead of wrapping.
    EXPECT_EQ (field->getSelectedBand(), 5);
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (field->getSelectedBand(), -1);
    EXPECT_FALSE (field->getRatioEntry (5).isVisible());
    // With nothing selected, return is not consumed.
    EXPECT_FALSE (key (juce::KeyPress::returnKey));
}

TEST_F (LightFieldInteractionTest, AWheelBurstIsOneGestureEndingAfterTheQuietTime)
{
    // Over the LOW MID column, well away from any node.
    const juce::Point<float> overLowMid { geometry().xForFrequency (300.0f), 60.0f };

    for (int i = 0; i < 3; ++i)
        wheelNotch (overLowMid, true);

    // The column at 300 Hz belongs to band 1; three coarse notches give 1.1^3, about 1.331.
    EXPECT_NEAR (ratio (1), std::pow (1.1f, 3.0f), 1.0e-4f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.values, 3);
    // The gesture stays open until the wheel has been quiet for a while.
    EXPECT_EQ (host.ends, 0);

    // Runs the message loop until the end arrives, for at most 2000 (the helper's limit).
    nerio::test::pumpUntil ([this]
                            { return host.ends > 0; },
                            2000);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.begins, 1);
}

TEST_F (LightFieldInteractionTest, TypedRatiosInEveryForm)
{
    // Each form, including padding and an upper-case X, must parse as a ratio of 2.
    for (const auto* text : { "x2", "2x", "2", " X2 " })
    {
        nerio::test::setPlainValue (processor, "decayBand3", 1.0f);
        field->selectBand (3, false);
        EXPECT_TRUE (key (juce::KeyPress::returnKey));

        auto& box = field->getRatioEntry (3);
        ASSERT_TRUE (box.isEditing()) << text;
        // The editor opens with the current ratio in x-prefixed, three-decimal form.
        EXPECT_EQ (box.getEditor().getText(), "x1.000");
        box.getEditor().setText (text);
        EXPECT_TRUE (box.commitEdit()) << text;
        EXPECT_FLOAT_EQ (ratio (3), 2.0f) << text;
    }

    // The target readout is refreshed by a frame, not by the commit.
    field->advanceFrame();
    EXPECT_EQ (field->getTargetText(), "4.000 s target"); // 2 s of decay times 2
    EXPECT_TRUE (host.balanced());
}

TEST_F (LightFieldInteractionTest, NonlinIgnoresEveryInput)
{
    // Space 6 is the NONLIN space; the frame lets the field take it up before any input.
    nerio::test::setPlainValue (processor, "space", 6.0f);
    field->advanceFrame();
    host.reset();

    drag (2, -100.0f);
    field->mouseDoubleClick (event (node (2), leftButton, 2));
    wheelNotch (node (2), true);
    EXPECT_FALSE (key (juce::KeyPress::upKey));
    EXPECT_FALSE (key (juce::KeyPress::rightKey));
    field->stepBandRatio (2, 1, false);

    // Not a single begin, value or end reached the host.
    EXPECT_EQ (host.begins + host.values + host.ends, 0);
    EXPECT_FLOAT_EQ (ratio (2), 1.0f);
    EXPECT_EQ (field->getSelectedBand(), -1);
    EXPECT_TRUE (field->getTooltip().startsWith ("CONTOUR STORED"));
}

TEST_F (LightFieldInteractionTest, TheRatioBoxSitsUnderItsNodeAndFlipsAboveNearTheBottom)
{
    field->selectBand (2, false);
    auto box = field->getRatioEntry (2).getBounds();
    // The box is 184 x 46, placed below its node at a ratio of 1.
    EXPECT_EQ (box.getWidth(), 184);
    EXPECT_EQ (box.getHeight(), 46);
    EXPECT_GT ((float) box.getY(), node (2).y);

    nerio::test::setPlainValue (processor, "decayBand2", 0.25f);
    field->updateTargetReadout();
    box = field->getRatioEntry (2).getBounds();
    EXPECT_LT ((float) box.getBottom(), node (2).y);
    // 2 s of decay times 0.25 gives 0.5 s.
    EXPECT_EQ (field->getTargetText(), "0.500 s target");
}

TEST_F (LightFieldInteractionTest, ADestroyedFieldLeavesNoGestureOpen)
{
    wheelNotch ({ geometry().xForFrequency (300.0f), 60.0f }, true);
    // A wheel notch opens a gesture that would normally be closed by the quiet-time timer.
    EXPECT_EQ (host.begins, 1);

    field.reset();
    EXPECT_TRUE (host.balanced());

    // The coalescer's quiet-time timer has nothing left to end.
    nerio::test::pumpMessages (600);
    // Destroying the field ended the gesture once, and the timer adds no second end.
    EXPECT_EQ (host.ends, 1);
}

using LightFieldInteractionOnScreen = LightFieldInteractionTest;

TEST_F (LightFieldInteractionOnScreen, ARealPointerDragInAWindow)
{
    nerio::test::RealInput input;
    if (! input.isAvailable())
        GTEST_SKIP() << "no X display with the test extension";

    nerio::test::DesktopWindow window (*field, { 40, 40, 1100, 740 });
    ASSERT_TRUE (window.isReady());

    const auto start = field->localPointToGlobal (node (0).toInt());
    input.moveTo (start);
    input.press();
    for (int i = 1; i <= 10; ++i)
        input.moveTo (start - juce::Point<int> (0, 12 * i));
    input.release();

    EXPECT_GT (ratio (0), 1.5f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (field->getSelectedBand(), 0);
}

TEST_F (LightFieldInteractionTest, AHostThatDeletesTheFieldInsideAGestureEndsItSafely)
{
    // A drag, a wheel step and a reset click, each met by a host that closes
    // the editor (and with it the field) as the gesture begins.
    const std::function<void (LightField&)> actions[] {
        [this] (LightField& f)
        {
            const auto start = node (2);
            f.mouseDown (event (start, leftButton));
            f.mouseDrag (event (start.translated (0.0f, -40.0f), leftButton));
        },
        [this] (LightField& f)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = 0.5f;
            f.mouseWheelMove (event ({ geometry().xForFrequency (300.0f), 60.0f }, {}), wheel);
        },
        [this] (LightField& f)
        {
            f.mouseDown (event (node (4), ModifierKeys (loom5::ui::hostGestureModifiers().second | ModifierKeys::leftButtonModifier)));
        },
    };

    for (const auto& action : actions)
    {
        // The field is rebuilt each round because the previous round destroyed it.
        field = std::make_unique<LightField> (processor);
        field->setBounds (0, 0, 1100, 740);
        host.reset();
        // The recorder destroys the field as soon as a gesture begins.
        host.onBegin = [this]
        { field.reset(); };

        action (*field);

        EXPECT_EQ (field, nullptr);
        EXPECT_EQ (host.begins, 1);
        EXPECT_TRUE (host.balanced());
        // Cleared so that later host activity cannot destroy the next field early.
        host.onBegin = nullptr;
    }
}
