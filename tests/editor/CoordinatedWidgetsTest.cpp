// The coordinated selector, combo boxes and button on the real processor's
// parameters: the owner's hook comes first, may refuse, and may delete the
// control, which is then never touched again (the sanitizer build checks).
#include "GestureRecorder.h"
#include "core/Parameters.h"
#include "editor/CoordinatedButton.h"
#include "editor/CoordinatedCombo.h"
#include "editor/TabTipSelector.h"
#include "presets/PresetComboBox.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

using juce::ModifierKeys;
using nerio::ui::CoordinatedButton;
using nerio::ui::CoordinatedComboT;
using nerio::ui::TabTipSelector;

namespace
{
    // Builds a single click at the given position in the component's own coordinates, with the
    // component as both event and original component and the press at the same place and time as
    // the event.
    juce::MouseEvent eventFor (juce::Component& c, juce::Point<int> position, ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto p = position.toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
    }

    // Each notch adds 0.42 to deltaY; a positive count is a wheel-up move, a negative one
    // wheel-down.
    juce::MouseWheelDetails notches (float count)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.42f * count;
        return wheel;
    }

    // One tip per space segment; the empty second entry makes that segment fall back to the
    // selector's own tooltip.
    const juce::StringArray tips { "HALL tip", "", "PLATE tip", "ROOM tip", "AMB tip", "CATH tip", "NONLIN tip", "NERIO tip" };

    // The real processor's space parameter drives the selector, and the GestureRecorder counts the
    // begin, value and end gestures it sees.
    struct SelectorTest : ::testing::Test
    {
        NerioReverbAudioProcessor processor;
        nerio::test::GestureRecorder host { processor };
        juce::RangedAudioParameter& space = *processor.apvts.getParameter ("space");
        // Held in a unique_ptr so a hook can reset it during an input and the test can check it
        // became null.
        std::unique_ptr<TabTipSelector> selector = std::make_unique<TabTipSelector> (space, spaceShortLabels, tips);
        int hookRuns = 0;
        bool allow = true;

        SelectorTest()
        {
            // With eight segments over 800 px each segment is 100 px wide: x 250 lands in segment
            // 2, x 799 in segment 7.
            selector->setBounds (0, 0, 800, 30);
            selector->setTooltip ("SPACE tip");
            // Counts every time the hook is asked and answers with allow, so a test can make it
            // refuse.
            selector->coordinationHook = [this]
            { ++hookRuns; return allow; };
        }

        void selectDirectly (int index)
        {
            nerio::test::setPlainValue (processor, "space", (float) index);
            // Clearing the recorder keeps this direct change out of the gesture counts that
            // follow.
            host.reset();
        }

        int index() { return (int) nerio::test::plainValue (processor, "space"); }
        void click (int x, ModifierKeys mods) { selector->mouseDown (eventFor (*selector, { x, 15 }, mods)); }
        bool key (int code, ModifierKeys mods = {}) { return selector->keyPressed (juce::KeyPress (code, mods, 0)); }
        // The wheel position is fixed; only the notch count chooses how far the selection moves.
        void wheel (float count) { selector->mouseWheelMove (eventFor (*selector, { 400, 15 }, {}), notches (count)); }
    };
} // namespace

TEST_F (SelectorTest, ClicksPickTheSegmentUnderThePointerWithTheLeftButtonOnly)
{
    const auto left = ModifierKeys (ModifierKeys::leftButtonModifier);
    struct Case
    {
        const char* what;
        int x;
        ModifierKeys mods;
        int expected;
    };
    // Every case starts from segment 3, so an expected 3 means the click changed nothing; x 800 is
    // one pixel past the right edge.
    const Case cases[] = {
        { "left edge", 0, left, 0 },
        { "last pixel", 799, left, 7 },
        { "third segment", 250, left, 2 },
        { "right button", 450, ModifierKeys (ModifierKeys::rightButtonModifier), 3 },
        { "middle button", 450, ModifierKeys (ModifierKeys::middleButtonModifier), 3 },
        { "left and right", 450, ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::rightButtonModifier), 3 },
        { "outside", 800, left, 3 },
    };
    for (const auto& c : cases)
    {
        selectDirectly (3);
        hookRuns = 0;
        click (c.x, c.mods);
        EXPECT_EQ (index(), c.expected) << c.what;
        const auto changed = c.expected != 3;
        // The hook is asked, and a gesture begins, only when the click picks a different segment.
        EXPECT_EQ (hookRuns, changed ? 1 : 0) << c.what;
        EXPECT_EQ (host.begins, changed ? 1 : 0) << c.what;
        EXPECT_TRUE (host.balanced()) << c.what;
    }
}

TEST_F (SelectorTest, ArrowKeysStepAndAreUsedAtTheEndsWithoutAskingTheHook)
{
    // From the last segment, right and down are still taken but move nothing, and the hook is
    // never asked.
    selectDirectly (7);
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_TRUE (key (juce::KeyPress::downKey));
    EXPECT_EQ (hookRuns, 0);
    EXPECT_EQ (host.begins, 0);

    EXPECT_TRUE (key (juce::KeyPress::leftKey));
    EXPECT_EQ (index(), 6);
    EXPECT_TRUE (key (juce::KeyPress::upKey));
    EXPECT_EQ (index(), 5);
    // Each of the two steps asked the hook once and made one gesture.
    EXPECT_EQ (hookRuns, 2);
    EXPECT_EQ (host.begins, 2);
    EXPECT_TRUE (host.balanced());

    // Modified arrows and letters are not taken, and a disabled selector takes no arrow either.
    EXPECT_FALSE (key (juce::KeyPress::leftKey, ModifierKeys::shiftModifier));
    EXPECT_FALSE (key (juce::KeyPress::leftKey, ModifierKeys::altModifier));
    EXPECT_FALSE (key ('a'));
    selector->setEnabled (false);
    EXPECT_FALSE (key (juce::KeyPress::leftKey));
    EXPECT_EQ (index(), 5);
}

TEST_F (SelectorTest, WheelUpMovesBackAndStopsAtTheFirstSegment)
{
    selectDirectly (4);
    // Three notches up from 4 reach 1; the next three stop at 0; one down returns to 1, so three
    // wheel moves made three gestures.
    wheel (3.0f);
    EXPECT_EQ (index(), 1);
    wheel (3.0f);
    EXPECT_EQ (index(), 0);
    wheel (-1.0f);
    EXPECT_EQ (index(), 1);
    EXPECT_EQ (host.begins, 3);
    EXPECT_TRUE (host.balanced());
}

TEST_F (SelectorTest, ARefusingHookOrADisabledSelectorChangesNothing)
{
    selectDirectly (2);
    // A refusing hook is asked once for each input, three in all, and nothing moves; the right key
    // is still reported as taken.
    allow = false;
    click (650, ModifierKeys (ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    wheel (-1.0f);
    EXPECT_EQ (hookRuns, 3);
    EXPECT_EQ (index(), 2);
    EXPECT_EQ (host.begins + host.values, 0);

    allow = true;
    // With the hook allowing again, a disabled selector still ignores selectIndex.
    selector->setEnabled (false);
    selector->selectIndex (5);
    EXPECT_EQ (index(), 2);
    EXPECT_EQ (host.begins + host.values, 0);
}

TEST_F (SelectorTest, TheValueAlreadyHeldSendsNoGesture)
{
    selectDirectly (6);
    // Selecting the index already held asks no hook and sends no gesture at all.
    selector->selectIndex (6);
    EXPECT_EQ (selector->currentIndex(), 6);
    EXPECT_EQ (hookRuns, 0);
    EXPECT_EQ (host.begins + host.values + host.ends, 0);
}

TEST_F (SelectorTest, AHookThatDeletesTheSelectorEndsTheInputThere)
{
    // Whatever the hook returns after deleting the selector, the click must stop without touching
    // it or beginning a gesture.
    for (const auto allowAfterDeleting : { true, false })
    {
        // A fresh selector each round, because the previous round's hook deleted the last one.
        selector = std::make_unique<TabTipSelector> (space, spaceShortLabels, tips);
        selector->setBounds (0, 0, 800, 30);
        selectDirectly (1);
        selector->coordinationHook = [this, allowAfterDeleting]
        {
            selector.reset();
            return allowAfterDeleting;
        };
        click (650, ModifierKeys (ModifierKeys::leftButtonModifier));
        EXPECT_EQ (selector, nullptr);
        EXPECT_EQ (index(), 1);
        EXPECT_EQ (host.begins, 0);
    }
}

TEST_F (SelectorTest, AHostThatDeletesTheSelectorInsideTheGestureStillSeesItEnd)
{
    selectDirectly (0);
    // The host deletes the selector as the gesture begins; the gesture must still end so the
    // recorder stays balanced.
    host.onBegin = [this]
    { selector.reset(); };
    click (150, ModifierKeys (ModifierKeys::leftButtonModifier));
    EXPECT_EQ (selector, nullptr);
    EXPECT_EQ (host.begins, 1);
    EXPECT_TRUE (host.balanced());
}

using SelectorOnScreen = SelectorTest;

TEST_F (SelectorOnScreen, TooltipIsTheSegmentsTipOrTheSelectorsOwn)
{
    nerio::test::RealInput input;
    // RealInput needs an X display with the test extension; without it the test skips rather than
    // fails.
    if (! input.isAvailable())
        GTEST_SKIP() << "needs an X display with the test extension (run under xvfb-run)";

    juce::Component holder;
    holder.addAndMakeVisible (*selector);
    // The window's left edge is at screen x 100, so screen x 120 is segment 0, 899 is segment 7,
    // 250 is segment 1 with its empty tip, and y 145 falls below the 30 px selector.
    nerio::test::DesktopWindow window (holder, { 100, 100, 800, 60 });

    struct Case
    {
        juce::Point<int> screen;
        const char* expected;
    };
    const Case cases[] = {
        { { 120, 115 }, "HALL tip" },
        { { 899, 115 }, "NERIO tip" },
        { { 250, 115 }, "SPACE tip" }, // a segment without a tip
        { { 450, 145 }, "SPACE tip" }, // below the selector
        { { 50, 115 }, "SPACE tip" },  // left of it
    };
    for (const auto& c : cases)
    {
        input.moveTo (c.screen);
        EXPECT_EQ (selector->getTooltip(), juce::String (c.expected)) << c.screen.toString();
    }
}

namespace
{
    // A plain struct, not a gtest fixture, so one test can hold two of them and drive both the
    // plain combo and the preset combo the same way.
    template <typename Combo>
    struct ComboFixture
    {
        std::unique_ptr<Combo> combo = std::make_unique<Combo>();
        int hookRuns = 0;
        bool allow = true;

        ComboFixture()
        {
            for (int id = 1; id <= 9; ++id)
                combo->addItem (predelaySyncChoices[id - 1], id);
            // No notification, so setting up the starting item asks no hook.
            combo->setSelectedId (3, juce::dontSendNotification);
            // The combo ignores the wheel unless this is enabled.
            combo->setScrollWheelEnabled (true);
            combo->setBounds (0, 0, 120, 24);
            combo->coordinationHook = [this]
            { ++hookRuns; return allow; };
        }

        void wheelDown() { combo->mouseWheelMove (eventFor (*combo, { 10, 10 }, {}), notches (-1.0f)); }
        bool key (int code) { return combo->keyPressed (juce::KeyPress (code)); }
    };
} // namespace

TEST (CoordinatedCombo, AsksBeforeEachWheelStepKeyAndListAndARefusalLeavesItUsable)
{
    ComboFixture<CoordinatedComboT<juce::ComboBox>> f;
    // While refusing, the wheel, the down key, the x key and showPopup each ask the hook once,
    // four runs, and the selection stays at id 3.
    f.allow = false;
    f.wheelDown();
    EXPECT_FALSE (f.key (juce::KeyPress::downKey));
    EXPECT_FALSE (f.key ('x'));
    f.combo->showPopup();
    EXPECT_EQ (f.hookRuns, 4);
    EXPECT_EQ (f.combo->getSelectedId(), 3);
    EXPECT_FALSE (f.combo->isPopupActive());

    // Return marks the list as open before it asks for it; a refusal must not
    // leave the box thinking its list is showing.
    EXPECT_FALSE (f.key (juce::KeyPress::returnKey));
    // A click after the refused Return, with messages pumped so a list that was going to open has
    // had its chance.
    f.combo->mouseDown (eventFor (*f.combo, { 10, 10 }, ModifierKeys (ModifierKeys::leftButtonModifier)));
    nerio::test::pumpMessages (50);
    EXPECT_FALSE (f.combo->isPopupActive());

    f.allow = true;
    // Once allowed, the down key moves id 3 to 4 and one wheel notch down then reaches 6.
    EXPECT_TRUE (f.key (juce::KeyPress::downKey));
    EXPECT_EQ (f.combo->getSelectedId(), 4);
    f.wheelDown(); // the framework's combo box moves two items per notch
    EXPECT_EQ (f.combo->getSelectedId(), 6);
}

TEST (CoordinatedCombo, AHookThatDeletesTheBoxEndsTheInputThere)
{
    ComboFixture<CoordinatedComboT<juce::ComboBox>> plain;
    ComboFixture<CoordinatedComboT<tessan::presets::PresetComboBox>> preset;

    // Each run installs a hook that deletes the box and allows, drives one input, checks the box
    // is gone, then makes a new box for the next run.
    const auto run = [] (auto& f, auto input)
    {
        f.combo->coordinationHook = [&f]
        { f.combo.reset(); return true; };
        input (f);
        EXPECT_EQ (f.combo, nullptr);
        // The decayed type of the dereferenced pointer is the fixture's own combo type.
        f.combo = std::make_unique<typename std::decay_t<decltype (*f.combo)>>();
    };

    run (plain, [] (auto& x)
         { x.wheelDown(); });
    run (plain, [] (auto& x)
         { EXPECT_FALSE (x.key (juce::KeyPress::downKey)); });
    run (plain, [] (auto& x)
         { x.combo->showPopup(); });
    run (preset, [] (auto& x)
         { x.combo->showPopup(); });
    run (preset, [] (auto& x)
         { EXPECT_FALSE (x.key (juce::KeyPress::returnKey)); });
}

TEST (CoordinatedButton, TheHookRunsBeforeTheCommandAndMayDeleteTheButton)
{
    std::vector<std::string> calls;
    auto button = std::make_unique<CoordinatedButton> ("COPY");
    button->coordinationHook = [&]
    { calls.push_back ("hook"); };
    button->onClick = [&]
    { calls.push_back ("command"); };
    button->triggerClick();
    // The command is waited for by pumping messages, so the order is checked only once both calls
    // have happened.
    nerio::test::pumpUntil ([&]
                            { return calls.size() >= 2; },
                            1000);
    EXPECT_EQ (calls, (std::vector<std::string> { "hook", "command" }));

    // A toggle button toggles and still runs the hook before its command.
    calls.clear();
    // Made a toggle to check that toggling does not skip or reorder the hook.
    button->setClickingTogglesState (true);
    button->triggerClick();
    nerio::test::pumpUntil ([&]
                            { return calls.size() >= 2; },
                            1000);
    EXPECT_EQ (calls, (std::vector<std::string> { "hook", "command" }));
    EXPECT_TRUE (button->getToggleState());

    calls.clear();
    // This hook deletes the button; the extra pumping afterwards gives a pending command time to
    // show up if it were still going to run.
    button->coordinationHook = [&]
    {
        calls.push_back ("hook");
        button.reset();
    };
    button->triggerClick();
    nerio::test::pumpUntil ([&]
                            { return button == nullptr; },
                            1000);
    nerio::test::pumpMessages (50);
    EXPECT_EQ (calls, (std::vector<std::string> { "hook" }));
}
