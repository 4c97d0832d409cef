// The exact knob on the real processor's parameters: value texts through its
// box, the display maximum, the stored state, the owner's hook and guard, and
// drags ended from outside.
#include "editor/ExactKnob.h"
#include "GestureRecorder.h"
#include "editor/DefaultFeel.h"
#include "editor/ExactKnobLayout.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

using juce::ModifierKeys;
using nerio::ui::ExactKnob;

namespace
{
    // The plain left-button press that press() uses by default and that dragTo() uses for every
    // drag event.
    const ModifierKeys left (ModifierKeys::leftButtonModifier);

    // Each test gets a real processor, a recorder counting what its host would see, and a knob
    // shown in a holder on a desktop window. hookRuns, allow and guard let a test count and steer
    // the knob's two callbacks.
    struct ExactKnobOnScreen : ::testing::Test
    {
        // Declared before the recorder, which takes it by reference in its constructor, so the
        // processor is built first and destroyed last.
        NerioReverbAudioProcessor processor;
        nerio::test::GestureRecorder host { processor };
        juce::Component holder;
        std::unique_ptr<ExactKnob> knob;
        // Counts calls to coordinationHook. allow is the hook's answer, and guard is what
        // canInteract returns; both are read at call time, so a test can flip them between inputs.
        int hookRuns = 0;
        bool allow = true;
        bool guard = true;
        // Added to the current time for each synthetic event, so every event carries a distinct
        // time stamp.
        int events = 0;

        // On screen, as in the editor: the value box takes the keyboard focus.
        std::unique_ptr<nerio::test::DesktopWindow> window;

        ExactKnobOnScreen()
        {
            holder.setSize (400, 300);
            window = std::make_unique<nerio::test::DesktopWindow> (holder, juce::Rectangle<int> (100, 100, 400, 300));
            // Every test starts on decay with a 2.0 s default, unit "s" and the standard layout.
            make ("decay", "DECAY", 2.0, "s", false);
        }

        // Members die in reverse declaration order, which would remove the window before the knob;
        // these resets reverse that.
        ~ExactKnobOnScreen() override
        {
            knob.reset();
            window.reset();
        }

        // Replaces any previous knob, which the unique_ptr destroys. The recorder is cleared at
        // the end, so counts start at zero for the knob just shown.
        void make (const juce::String& id, const juce::String& name, double defaultValue, const juce::String& unit, bool utility)
        {
            knob = std::make_unique<ExactKnob> (processor.apvts, id, name, defaultValue, nerio::ui::makeDefaultFeel (defaultValue), utility);
            knob->configureValue (unit, name + " tip");
            knob->coordinationHook = [this]
            { ++hookRuns; return allow; };
            knob->canInteract = [this]
            { return guard; };
            // These are the 110 by 140 bounds of the first row in the layout table below.
            knob->setBounds (0, 0, 110, 140);
            holder.addAndMakeVisible (*knob);
            host.reset();
        }

        nerio::ui::PrecisionSlider& slider() { return knob->getSlider(); }
        loom5::ui::ParameterValueEntry& box() { return knob->getValueEntry(); }

        // Builds a mouse event with c as both event and originating component, p as both the
        // position and the mouse-down position, and clicks as the click count, which is 2 for a
        // double click.
        juce::MouseEvent event (juce::Component& c, juce::Point<float> p, ModifierKeys mods, int clicks = 1)
        {
            // Each event its own time: the slider takes one wheel event per time stamp.
            const auto now = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (++events);
            return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, clicks, false };
        }

        // Every press lands at (50, 50). dragTo only moves y, and a smaller y is higher up:
        // dragging to 20 raises the value in the tests below. The release carries no button.
        void press (ModifierKeys mods = left) { slider().mouseDown (event (slider(), { 50.0f, 50.0f }, mods)); }
        void dragTo (float y) { slider().mouseDrag (event (slider(), { 50.0f, y }, left)); }
        void release() { slider().mouseUp (event (slider(), { 50.0f, 20.0f }, {})); }

        // A positive deltaY is an upward wheel step, which the tests below expect to raise the
        // value.
        void wheelUp()
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = 0.42f;
            slider().mouseWheelMove (event (slider(), { 50.0f, 50.0f }, {}), wheel);
        }

        /** Types text into the value box and presses Return. */
        bool type (const juce::String& text)
        {
            box().beginEdit();
            box().getEditor().setText (text, true);
            return box().commitEdit();
        }

        // Reads the value in the parameter's own units: typing "2500 ms" reads back as 2.5 for
        // decay.
        float value (const juce::String& id = "decay") { return nerio::test::plainValue (processor, id); }
    };
} // namespace

// Each row pins the three rectangles the layout gives for a size, scale and mode. In row one the
// slider height is 140 − 17 − 26 = 97, so it fills what the caption and box leave. In the first
// utility row the knob is square at 50 − 2·2 = 46, and the box starts at 2 + 46 + 2 = 50.
TEST (ExactKnobLayout, StandardAndUtilityPartsByTable)
{
    struct Case
    {
        int width, height;
        float scale;
        bool utility;
        juce::Rectangle<int> slider, box, caption;
    };
    const Case cases[] = {
        { 110, 140, 1.0f, false, { 2, 17, 106, 97 }, { 7, 114, 96, 26 }, { 2, 0, 106, 17 } },
        { 110, 140, 1.5f, false, { 2, 26, 106, 75 }, { 2, 101, 106, 39 }, { 2, 0, 106, 26 } },
        // Too short for the box: the knob gets no height, the box is centred on its share.
        { 60, 30, 0.8f, false, { 2, 14, 56, 0 }, { 2, 10, 56, 25 }, { 2, 0, 56, 14 } },
        { 150, 50, 1.0f, true, { 2, 2, 46, 46 }, { 50, 20, 98, 26 }, { 50, 3, 98, 17 } },
        // The box never shrinks below scale 0.95; the knob never below 36 px.
        { 150, 50, 0.8f, true, { 2, 6, 37, 37 }, { 41, 20, 107, 25 }, { 41, 4, 107, 16 } },
        { 30, 20, 1.0f, true, { 2, 0, 20, 20 }, { 24, 6, 4, 26 }, { 24, -11, 4, 17 } },
    };
    // The streamed size and scale name the failing row.
    for (const auto& c : cases)
    {
        const auto layout = nerio::ui::layoutExactKnob (c.width, c.height, c.scale, c.utility);
        EXPECT_EQ (layout.slider, c.slider) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ (layout.valueBox, c.box) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ (layout.caption, c.caption) << c.width << "x" << c.height << " at " << c.scale;
    }
}

// A stored name gains " / STORED". When the spaced form is too wide the spaces go first, and then
// the extra kerning goes.
TEST (ExactKnobCaption, StoredSuffixShortensThenTheSpacingGoes)
{
    using nerio::ui::exactKnobCaption;
    EXPECT_EQ (exactKnobCaption ("DECAY", false, 1.0f, 200).text, "DECAY");
    EXPECT_EQ (exactKnobCaption ("DECAY", true, 1.0f, 200).text, "DECAY / STORED");
    EXPECT_EQ (exactKnobCaption ("DECAY", true, 1.0f, 200).font.getExtraKerningFactor(), 0.075f);

    // Measures the spaced caption in its own font, then offers 2 px less. The spaced text just
    // fails to fit, so only the spaces are dropped.
    const auto wide = exactKnobCaption ("DECAY", true, 1.0f, 200).font.getStringWidthFloat ("DECAY / STORED");
    const auto narrow = exactKnobCaption ("DECAY", true, 1.0f, (int) wide - 2);
    EXPECT_EQ (narrow.text, "DECAY/STORED");
    EXPECT_EQ (narrow.font.getExtraKerningFactor(), 0.075f);

    // Even the compact text is wider than 20 px, so the kerning drops to zero as well.
    const auto tiny = exactKnobCaption ("DECAY", true, 1.0f, 20);
    EXPECT_EQ (tiny.text, "DECAY/STORED");
    EXPECT_EQ (tiny.font.getExtraKerningFactor(), 0.0f);
    // An unstored name loses its kerning too when it does not fit.
    EXPECT_EQ (exactKnobCaption ("PREDELAY", false, 1.0f, 20).font.getExtraKerningFactor(), 0.0f);
    // The font height follows the scale argument: 9.5 at scale 0.5.
    EXPECT_EQ (exactKnobCaption ("MIX", false, 0.5f, 200).font.getHeight(), 9.5f);
}

TEST_F (ExactKnobOnScreen, TypedValuesGoThroughTheUnitAsOneGesture)
{
    // A seconds knob converts a millisecond entry: 2500 ms becomes 2.5 s. It opens one gesture,
    // closes it, and runs the hook once.
    EXPECT_TRUE (type ("2500 ms"));
    EXPECT_FLOAT_EQ (value(), 2.5f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_TRUE (host.balanced());
    EXPECT_EQ (hookRuns, 1);

    // A utility knob in hertz. "25k" lies beyond 20 kHz, so it is refused, and the box names the
    // limits in the unit's display form.
    make ("highCut", "HIGH CUT", 20000.0, "Hz", true);
    EXPECT_TRUE (type ("1.5k"));
    EXPECT_FLOAT_EQ (value ("highCut"), 1500.0f);
    EXPECT_FALSE (type ("25k"));
    EXPECT_TRUE (box().isInvalid());
    EXPECT_EQ (box().getDescription(), "Invalid value. Enter 1 kHz to 20 kHz");
}

TEST_F (ExactKnobOnScreen, DisplayMaximumNarrowsWhatIsShownAndAccepted)
{
    // The parameter is set to 5 s before the cap, so it lies beyond the range that will be shown.
    nerio::test::setPlainValue (processor, "decay", 5.0f);
    knob->setDisplayMaximum (1.2);

    EXPECT_DOUBLE_EQ (slider().getMaximum(), 1.2);
    EXPECT_DOUBLE_EQ (slider().getValue(), 1.2);
    EXPECT_FLOAT_EQ (value(), 5.0f); // the parameter keeps its value
    // In the narrowed 0.1 to 1.2 range, 0.4 sits at half the length rather than at the linear
    // middle of 0.65, so the narrowed range is skewed.
    EXPECT_NEAR (slider().valueToProportionOfLength (0.4), 0.5, 1.0e-9);

    // Both 3 s and 100 s are refused with the narrowed limits. Each failed edit is cancelled
    // before the next try, and the parameter stays at 5.
    EXPECT_FALSE (type ("3"));
    EXPECT_EQ (box().getDescription(), "Invalid value. Enter 0.1 s to 1.2 s");
    box().cancelEdit();
    EXPECT_FALSE (type ("100"));
    EXPECT_EQ (box().getDescription(), "Invalid value. Enter 0.1 s to 1.2 s");
    box().cancelEdit();
    EXPECT_FLOAT_EQ (value(), 5.0f);
    EXPECT_TRUE (type ("0.8"));
    EXPECT_FLOAT_EQ (value(), 0.8f);

    // Back to the whole range, with the parameter's own skew.
    knob->setDisplayMaximum (0.0);
    // A maximum of 0 restores the full 0.1 to 60 s range. With the parameter's skew, 2 s sits at
    // the middle.
    EXPECT_DOUBLE_EQ (slider().getMaximum(), 60.0);
    EXPECT_NEAR (slider().valueToProportionOfLength (2.0), 0.5, 1.0e-6);
    // The slider follows a value set from outside, even one beyond the earlier cap.
    nerio::test::setPlainValue (processor, "decay", 30.0f);
    EXPECT_NEAR (slider().getValue(), 30.0, 1.0e-5);

    // A limit outside the range leaves the range whole.
    knob->setDisplayMaximum (0.05);
    EXPECT_NEAR (slider().getMinimum(), 0.1, 1.0e-6);
    EXPECT_DOUBLE_EQ (slider().getMaximum(), 60.0);
}

TEST_F (ExactKnobOnScreen, StoredDropsTypedTextDisablesInputAndMarksTheName)
{
    // An unfinished edit of "7" is open when the knob becomes stored. The edit is dropped without
    // committing, so the value stays at the 2.0 default.
    box().beginEdit();
    box().getEditor().setText ("7", true);
    knob->setStored (true, "Not used by this space");

    EXPECT_FALSE (box().isEditing());
    EXPECT_FLOAT_EQ (value(), 2.0f);
    EXPECT_FALSE (slider().isEnabled());
    EXPECT_FALSE (box().isEnabled());
    EXPECT_EQ (knob->getDescription(), "Not used by this space");
    EXPECT_EQ (box().getTooltip(), "Not used by this space");

    // The disabled knob turns a wheel step into nothing: no hook run and no change of value.
    hookRuns = 0;
    wheelUp();
    EXPECT_EQ (hookRuns, 0);
    EXPECT_FLOAT_EQ (value(), 2.0f);

    // Unstoring re-enables input and brings back the tooltip that make passed to configureValue.
    knob->setStored (false, {});
    EXPECT_TRUE (slider().isEnabled());
    EXPECT_EQ (box().getTooltip(), "DECAY tip");
}

TEST_F (ExactKnobOnScreen, HookAndGuardDecideBeforeAnyChange)
{
    // With the guard closed, press, wheel and key all stop before the hook. keyPressed returns
    // false, so the key is not consumed.
    guard = false;
    press();
    wheelUp();
    EXPECT_FALSE (slider().keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (hookRuns, 0);

    // The guard is open but the hook refuses. The three hook runs come from the press, the wheel
    // and the key; the drag and release add none, and nothing reaches the host.
    guard = true;
    allow = false;
    press();
    dragTo (0.0f);
    release();
    wheelUp();
    EXPECT_FALSE (slider().keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (hookRuns, 3);
    EXPECT_FLOAT_EQ (value(), 2.0f);
    EXPECT_EQ (host.begins + host.values, 0);

    // Right presses and a left press with the right button run nothing.
    allow = true;
    hookRuns = 0;
    press (ModifierKeys (ModifierKeys::rightButtonModifier));
    press (ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::rightButtonModifier));
    EXPECT_EQ (hookRuns, 0);
    EXPECT_EQ (host.begins, 0);
}

// Three outside ends are tried in turn: focus loss, hiding, and closing the value entry. Each must
// close the open gesture at once, before the release. The counts are cleared and the knob is shown
// again for the next round.
TEST_F (ExactKnobOnScreen, FocusLossOrHidingEndsADragAndItsGestureAtOnce)
{
    for (const auto endFromOutside : { 0, 1, 2 })
    {
        host.reset();
        press();
        dragTo (20.0f);
        EXPECT_EQ (host.begins, 1);
        EXPECT_GT (value(), 2.0f);

        if (endFromOutside == 0)
            slider().focusLost (juce::Component::focusChangedDirectly);
        else if (endFromOutside == 1)
            knob->setVisible (false);
        else
            knob->closeValueEntry();

        // The gesture closes immediately: ends is 1 while the mouse button is still down.
        EXPECT_EQ (host.ends, 1) << endFromOutside;
        const auto afterEnd = value();
        dragTo (0.0f); // the button is still down, but the drag is over
        release();
        EXPECT_FLOAT_EQ (value(), afterEnd) << endFromOutside;
        EXPECT_TRUE (host.balanced()) << endFromOutside;
        knob->setVisible (true);
    }
}

TEST_F (ExactKnobOnScreen, WheelAndKeyStepsAreOneGestureUntilAPress)
{
    // Two wheel steps and an Up key form one burst. begins stays 1, and the value rises above the
    // 2.0 default.
    wheelUp();
    wheelUp();
    EXPECT_TRUE (slider().keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (host.begins, 1);
    // The hook runs for each step, and once more where the burst begins; the
    // gesture stays one.
    EXPECT_EQ (hookRuns, 4);
    EXPECT_GT (value(), 2.0f);

    // A press ends the burst before it starts its own input. After the release every gesture that
    // was opened has been closed.
    press();
    EXPECT_EQ (host.ends, 1); // the press ended the burst first
    release();
    EXPECT_TRUE (host.balanced());
}

// For each of six inputs, reaching the slider or the box, the hook deletes the knob and answers
// true or false. Either way the value must stay at 2.0 and no gesture may be left open.
TEST_F (ExactKnobOnScreen, AHookThatDeletesTheKnobEndsEveryInputThere)
{
    const std::vector<std::function<void (ExactKnobOnScreen&)>> inputs {
        [] (ExactKnobOnScreen& t)
        { t.press(); },
        [] (ExactKnobOnScreen& t)
        { t.slider().mouseDoubleClick (t.event (t.slider(), { 50.0f, 50.0f }, left, 2)); },
        [] (ExactKnobOnScreen& t)
        { t.wheelUp(); },
        [] (ExactKnobOnScreen& t)
        { t.slider().keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
        [] (ExactKnobOnScreen& t)
        { t.box().mouseDown (t.event (t.box(), { 5.0f, 5.0f }, left)); },
        [] (ExactKnobOnScreen& t)
        { t.box().keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
    };

    for (size_t i = 0; i < inputs.size(); ++i)
        for (const auto answer : { true, false })
        {
            // The previous round deleted the knob, so a fresh one is made.
            make ("decay", "DECAY", 2.0, "s", false);
            // Replaces the counting hook that make installed. answer is captured by value for this
            // round.
            knob->coordinationHook = [this, answer]
            {
                knob.reset();
                return answer;
            };
            inputs[i](*this);
            EXPECT_EQ (knob, nullptr) << i;
            EXPECT_FLOAT_EQ (value(), 2.0f) << i;
            EXPECT_TRUE (host.balanced()) << i;
        }
}
