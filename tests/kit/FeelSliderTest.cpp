// The feel slider in a real window on the test display, driven by real
// pointer, wheel and key events, attached to a real processor parameter the
// way the editor attaches its knobs.

#include "kit/FeelSlider.h"

#include "kit/HostStandIn.h"
#include "support/RealInput.h"

#include <X11/keysym.h>
#include <cmath>
#include <gtest/gtest.h>

using loom5::test::HostStandIn;
using loom5::ui::FeelSlider;
using nerio::test::RealInput;

namespace
{
    /** True when every value the host saw arrived inside an open gesture. */
    bool everyValueInsideAGesture (const std::vector<HostStandIn::Call>& calls)
    {
        bool open = false;
        for (const auto& call : calls)
        {
            if (call.kind == HostStandIn::Call::begin)
                open = true;
            else if (call.kind == HostStandIn::Call::end)
                open = false;
            else if (! open)
                return false;
        }
        return ! open;
    }

    struct FeelSliderOnScreen : ::testing::Test
    {
        FeelSliderOnScreen()
        {
            slider->setSliderStyle (juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider->setWantsKeyboardFocus (true);
            slider->onBeforeInteraction = [this]
            { ++hookRuns; };
            attachment = std::make_unique<juce::SliderParameterAttachment> (*host.parameter, *slider);
            // After the attachment, which sets the parameter's default there.
            slider->setDoubleClickReturnValue (true, 25.0);
            slider->setValue (50.0, juce::sendNotificationSync);
            host.calls.clear();
            slider->setBounds (0, 0, 400, 40);
            holder.addAndMakeVisible (*slider);
            window = std::make_unique<nerio::test::DesktopWindow> (holder, juce::Rectangle<int> (100, 100, 400, 40));
        }

        void SetUp() override
        {
            if (! input.isAvailable())
                GTEST_SKIP() << "needs an X display with the test extension (run under xvfb-run)";
        }

        /** A point of the slider, in screen coordinates, dx pixels right of its centre. */
        juce::Point<int> at (int dx) const { return juce::Point<int> (300 + dx, 120); }

        HostStandIn host { { 0.0f, 100.0f }, 50.0f };
        std::unique_ptr<FeelSlider> slider = std::make_unique<FeelSlider>();
        std::unique_ptr<juce::SliderParameterAttachment> attachment;
        juce::Component holder;
        std::unique_ptr<nerio::test::DesktopWindow> window;
        RealInput input;
        int hookRuns = 0;
    };
} // namespace

TEST_F (FeelSliderOnScreen, DragsFullyOrTenTimesFinerWithTheFineModifier)
{
    input.moveTo (at (0));
    input.press();
    const auto atPress = slider->getValue();
    input.moveTo (at (60));
    const auto coarse = slider->getValue() - atPress;
    EXPECT_GT (coarse, 10.0);

    // Shift is the fine modifier outside Pro Tools; releasing it mid-drag
    // continues from where the value is, without a jump.
    input.keyDown (XK_Shift_L);
    input.moveTo (at (120));
    const auto fine = slider->getValue() - atPress - coarse;
    EXPECT_NEAR (fine, coarse / 10.0, coarse / 50.0);
    input.keyUp (XK_Shift_L);
    const auto beforeRelease = slider->getValue();
    input.moveTo (at (130));
    EXPECT_NEAR (slider->getValue() - beforeRelease, coarse / 6.0, coarse / 30.0);
    input.release();

    EXPECT_EQ (hookRuns, 1);
    EXPECT_EQ (host.count (HostStandIn::Call::begin), 1);
    EXPECT_EQ (host.count (HostStandIn::Call::end), 1);
    EXPECT_TRUE (everyValueInsideAGesture (host.calls));
}

TEST_F (FeelSliderOnScreen, CoarseDragsSnapToTheGridAndFineDragsAreNeverSnapped)
{
    // A grid this wide with this tolerance catches every coarse value.
    slider->feel.snapInterval = 10.0;
    slider->feel.snapTolerance = 5.0;
    // The value makes a round trip through a single-precision parameter.
    const auto offGrid = [this]
    { return std::abs (slider->getValue() - 10.0 * std::round (slider->getValue() / 10.0)); };

    input.moveTo (at (0));
    input.press();
    input.moveTo (at (37));
    EXPECT_LT (offGrid(), 1.0e-4) << slider->getValue();

    input.keyDown (XK_Shift_L);
    input.moveTo (at (60));
    EXPECT_GT (offGrid(), 0.1) << slider->getValue();
    input.keyUp (XK_Shift_L);
    input.release();
}

TEST_F (FeelSliderOnScreen, ResetClickIsOneGestureAndAMoveAfterItChangesNothing)
{
    // An ordinary drag first: the base slider keeps its drag state afterwards.
    input.moveTo (at (0));
    input.press();
    input.moveTo (at (40));
    input.release();
    host.calls.clear();

    input.keyDown (XK_Control_L);
    input.press();
    input.keyUp (XK_Control_L);
    EXPECT_DOUBLE_EQ (slider->getValue(), 25.0);
    input.moveTo (at (10));
    input.moveTo (at (-30));
    input.release();

    EXPECT_DOUBLE_EQ (slider->getValue(), 25.0);
    ASSERT_EQ (host.calls.size(), 3u);
    EXPECT_EQ (host.calls[0].kind, HostStandIn::Call::begin);
    EXPECT_FLOAT_EQ (host.calls[1].normalised, 0.25f);
    EXPECT_EQ (host.calls[2].kind, HostStandIn::Call::end);

    // Ctrl and Shift together make an ordinary press that drags.
    input.keyDown (XK_Control_L);
    input.keyDown (XK_Shift_L);
    input.press();
    input.moveTo (at (40));
    input.release();
    input.keyUp (XK_Shift_L);
    input.keyUp (XK_Control_L);
    EXPECT_NE (slider->getValue(), 25.0);
    EXPECT_TRUE (everyValueInsideAGesture (host.calls));
}

TEST_F (FeelSliderOnScreen, AWheelBurstIsOneGestureThatEndsAfterTheQuietTime)
{
    input.moveTo (at (0));
    juce::uint32 lastValueAt = 0, endedAt = 0;
    host.onValue = [&]
    { lastValueAt = juce::Time::getMillisecondCounter(); };
    host.onEnd = [&]
    { endedAt = juce::Time::getMillisecondCounter(); };

    for (int i = 0; i < 3; ++i)
        input.wheel (true);

    EXPECT_DOUBLE_EQ (slider->getValue(), 65.0); // three steps of 5 % of the travel
    EXPECT_TRUE (slider->isStepGestureOpen());
    EXPECT_EQ (host.count (HostStandIn::Call::begin), 1);
    EXPECT_EQ (host.count (HostStandIn::Call::end), 0);

    // An arrow key inside the quiet time joins the same gesture; Shift steps finely.
    slider->grabKeyboardFocus();
    input.key (XK_Down, { XK_Shift_L });
    EXPECT_DOUBLE_EQ (slider->getValue(), 64.0);

    ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                         { return endedAt != 0; },
                                         3000));
    EXPECT_GE (endedAt - lastValueAt, 400u);
    EXPECT_EQ (host.count (HostStandIn::Call::begin), 1);
    EXPECT_EQ (host.count (HostStandIn::Call::value), 4);
    EXPECT_EQ (host.count (HostStandIn::Call::end), 1);
    EXPECT_EQ (hookRuns, 1); // the hook runs at the first step of a burst only

    // Ctrl + arrow is not the slider's: it goes on to the parent.
    EXPECT_FALSE (slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F (FeelSliderOnScreen, ASliderDeletedWhenItsStepGestureEndsStopsQuietly)
{
    input.moveTo (at (0));
    input.wheel (true);
    ASSERT_TRUE (slider->isStepGestureOpen());

    // The press ends the pending step gesture; the host reacts by closing the
    // window the slider lives in.
    host.onEnd = [this]
    {
        attachment.reset();
        slider.reset();
    };
    input.press();
    input.moveTo (at (-100));
    input.release();

    EXPECT_EQ (slider, nullptr);
    EXPECT_EQ (hookRuns, 1);
    EXPECT_TRUE (everyValueInsideAGesture (host.calls));
}
