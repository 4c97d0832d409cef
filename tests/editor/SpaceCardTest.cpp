// The SPACE card: its pages per space, its column layout as a table, stored
// MOD RATE and DEPTH in NONLIN, and its coordination with real input in a
// window on the test display.

#include "editor/SpaceCard.h"
#include "editor/SpaceCardLayout.h"

#include "GestureRecorder.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace
{
    constexpr int diffusion = 0, modRate = 1, depth = 2, regenSend = 4;

    struct SpaceCardTest : ::testing::Test
    {
        NerioReverbAudioProcessor processor;
        std::unique_ptr<SpaceCard> card = std::make_unique<SpaceCard> (processor.apvts);

        SpaceCardTest() { card->setBounds (0, 0, 416, 150); }

        /** Visible children, for the page checks: 7 knobs, then the selector. */
        std::vector<bool> shownControls() const
        {
            std::vector<bool> shown;
            for (int i = 0; i < SpaceCard::numKnobs; ++i)
                shown.push_back (card->getKnob (i).isVisible());
            shown.push_back (card->getIntervalSelector().isVisible());
            return shown;
        }
    };

    const std::vector<bool> texturePage { true, true, true, true, false, false, false, false };
    const std::vector<bool> nerioPage { false, false, false, false, true, true, true, true };
} // namespace

TEST_F (SpaceCardTest, SpacesOutsideTheRangeAreTakenToTheNearerEndAndPickThePage)
{
    struct Step
    {
        int requested, space;
        bool nerio;
    };

    EXPECT_EQ (card->getCurrentSpace(), 0);

    for (const auto& step : { Step { 9, 7, true }, Step { -2, 0, false }, Step { 7, 7, true }, Step { 3, 3, false }, Step { 100, 7, true }, Step { 6, 6, false } })
    {
        SCOPED_TRACE (step.requested);
        card->setSpace (step.requested);

        EXPECT_EQ (card->getCurrentSpace(), step.space);
        EXPECT_EQ (card->isShowingNerioPage(), step.nerio);
        EXPECT_EQ (shownControls(), step.nerio ? nerioPage : texturePage);
        EXPECT_EQ (card->getNerioPageButton().isVisible(), step.space == 7) << "the NERIO page is offered only in the Nerio space";
        EXPECT_EQ (card->getTexturePageButton().getToggleState(), ! step.nerio);
        EXPECT_EQ (card->getNerioPageButton().getToggleState(), step.nerio);
    }

    // The page buttons switch inside the Nerio space only; the same space again
    // keeps the page the user chose.
    card->showNerioPage (true);
    EXPECT_FALSE (card->isShowingNerioPage());
    card->setSpace (7);
    card->showNerioPage (false);
    EXPECT_EQ (shownControls(), texturePage);
    card->setSpace (7);
    EXPECT_EQ (shownControls(), texturePage);
    card->getNerioPageButton().triggerClick();
    nerio::test::pumpUntil ([this]
                            { return card->isShowingNerioPage(); });
    EXPECT_EQ (shownControls(), nerioPage);
    EXPECT_FALSE (card->getNerioPageButton().getClickingTogglesState());
}

TEST (SpaceCardLayout, KnobsShareTheWidthInEqualColumnsBelowTheTabRow)
{
    struct Case
    {
        int width, height;
        float scale;
        int knobCount;
        juce::Rectangle<int> texture, nerio, interval;
        std::vector<juce::Rectangle<int>> knobs;
    };

    const Case cases[] = {
        // 400 px inside the margins: four columns of 100, three of 133, 133, 134.
        { 416, 150, 1.0f, 4, { 8, 0, 80, 25 }, { 92, 0, 62, 25 }, { 162, 0, 246, 25 }, { { 11, 30, 94, 120 }, { 111, 30, 94, 120 }, { 211, 30, 94, 120 }, { 311, 30, 94, 120 } } },
        { 416, 150, 1.0f, 3, { 8, 0, 80, 25 }, { 92, 0, 62, 25 }, { 162, 0, 246, 25 }, { { 11, 30, 127, 120 }, { 144, 30, 127, 120 }, { 277, 30, 128, 120 } } },
        // 25 x 1.5 = 37.5 rounds away from zero to 38.
        { 416, 150, 1.5f, 3, { 8, 0, 120, 38 }, { 132, 0, 93, 38 }, { 233, 0, 175, 38 }, { { 11, 43, 127, 107 }, { 144, 43, 127, 107 }, { 277, 43, 128, 107 } } },
        // Narrower than the margins and lower than the tab row: all zero, nothing negative.
        { 10, 3, 1.0f, 4, { 8, 0, 0, 3 }, { 8, 0, 0, 3 }, { 8, 0, 0, 3 }, { { 11, 3, 0, 0 }, { 11, 3, 0, 0 }, { 11, 3, 0, 0 }, { 11, 3, 0, 0 } } },
        { 0, 0, 1.0f, 3, { 8, 0, 0, 0 }, { 8, 0, 0, 0 }, { 8, 0, 0, 0 }, { { 11, 0, 0, 0 }, { 11, 0, 0, 0 }, { 11, 0, 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale) + ", " + juce::String (c.knobCount) + " knobs");
        const auto layout = nerio::ui::layoutSpaceCard (c.width, c.height, c.scale, c.knobCount);
        EXPECT_EQ (layout.texturePageButton, c.texture);
        EXPECT_EQ (layout.nerioPageButton, c.nerio);
        EXPECT_EQ (layout.intervalSelector, c.interval);
        EXPECT_EQ (layout.knobs, c.knobs);
    }
}

TEST_F (SpaceCardTest, TheShownPageTakesTheColumnsAndTheHiddenOneKeepsItsBounds)
{
    EXPECT_EQ (card->getKnob (diffusion).getBounds(), juce::Rectangle<int> (11, 30, 94, 120));
    EXPECT_EQ (card->getKnob (3).getBounds(), juce::Rectangle<int> (311, 30, 94, 120));

    card->setSpace (7);
    EXPECT_EQ (card->getKnob (regenSend).getBounds(), juce::Rectangle<int> (11, 30, 127, 120));
    EXPECT_EQ (card->getKnob (6).getBounds(), juce::Rectangle<int> (277, 30, 128, 120));
    EXPECT_EQ (card->getKnob (diffusion).getBounds(), juce::Rectangle<int> (11, 30, 94, 120));
    EXPECT_EQ (card->getIntervalSelector().getBounds(), juce::Rectangle<int> (162, 0, 246, 25));

    // Narrower than its margins: laid out with zero widths, still usable.
    card->setBounds (0, 0, 12, 10);
    card->setSpace (0);
    EXPECT_EQ (card->getKnob (diffusion).getWidth(), 0);
}

TEST_F (SpaceCardTest, TheHookRunsBeforeAPageChangeAndMayRefuseIt)
{
    card->setSpace (7);
    std::vector<nerio::ui::ExactKnob*> asked;
    bool allow = false;
    card->coordinationHook = [&] (nerio::ui::ExactKnob* knob)
    {
        asked.push_back (knob);
        // Coordination inside coordination is refused, not run twice.
        EXPECT_FALSE (card->commitAndCloseExcept (nullptr));
        return allow;
    };

    card->showNerioPage (false);
    EXPECT_TRUE (card->isShowingNerioPage()) << "a refusing hook leaves the page";
    allow = true;
    card->showNerioPage (false);
    EXPECT_FALSE (card->isShowingNerioPage());
    EXPECT_EQ (asked, (std::vector<nerio::ui::ExactKnob*> { nullptr, nullptr }));

    // A hook that deletes the card: the card touches nothing afterwards.
    card->coordinationHook = [this] (nerio::ui::ExactKnob*)
    {
        card.reset();
        return true;
    };
    auto* raw = card.get();
    raw->showNerioPage (true);
    EXPECT_EQ (card, nullptr);
}

namespace
{
    /** The card in a window of its own, driven by real pointer and key events. */
    struct SpaceCardOnScreen : SpaceCardTest
    {
        nerio::test::GestureRecorder host { processor };
        nerio::test::RealInput input;
        std::unique_ptr<nerio::test::DesktopWindow> window;
        std::vector<nerio::ui::ExactKnob*> asked;

        SpaceCardOnScreen()
        {
            card->coordinationHook = [this] (nerio::ui::ExactKnob* knob)
            {
                asked.push_back (knob);
                return true;
            };
            window = std::make_unique<nerio::test::DesktopWindow> (*card, juce::Rectangle<int> (60, 60, 416, 150));
        }

        void SetUp() override
        {
            if (! input.isAvailable())
                GTEST_SKIP() << "needs an X display with the test extension (run under xvfb-run)";
            ASSERT_TRUE (window->isReady());
        }

        juce::Point<int> centreOf (juce::Component& c) const { return c.getScreenBounds().getCentre(); }
        juce::Point<int> boxOf (int knob) { return centreOf (card->getKnob (knob).getValueEntry()); }
        juce::Point<int> sliderOf (int knob) { return centreOf (card->getKnob (knob).getSlider()); }

        void type (const char* text)
        {
            for (auto* c = text; *c != '\0'; ++c)
                input.key (static_cast<unsigned long> (static_cast<unsigned char> (*c)));
        }
    };
} // namespace

TEST_F (SpaceCardOnScreen, AnotherCardKnobActingDropsTheTypedText)
{
    auto& diffusionBox = card->getKnob (diffusion).getValueEntry();
    input.click (boxOf (diffusion));
    ASSERT_TRUE (diffusionBox.isEditing());
    type ("12");
    EXPECT_EQ (diffusionBox.getEditor().getText(), "12");

    // The wheel does not move the keyboard focus, so nothing commits the text:
    // the card closes the box before MOD RATE steps.
    input.moveTo (sliderOf (modRate));
    input.wheel (true);

    EXPECT_FALSE (diffusionBox.isEditing());
    EXPECT_FLOAT_EQ (nerio::test::plainValue (processor, "diffusion"), 75.0f) << "typed text never reached the parameter";
    EXPECT_GT (nerio::test::plainValue (processor, "modRate"), 0.6f);
    ASSERT_FALSE (asked.empty());
    EXPECT_EQ (asked.back(), &card->getKnob (modRate)) << "the editor is asked with the knob about to act";
    nerio::test::pumpUntil ([this]
                            { return host.balanced(); },
                            2000);
    EXPECT_TRUE (host.balanced());
}

TEST_F (SpaceCardOnScreen, InNonlinModRateAndDepthAreStoredAndTakeNoInput)
{
    nerio::test::setPlainValue (processor, "modRate", 2.0f);
    nerio::test::setPlainValue (processor, "modDepth", 80.0f);

    // Typing in DEPTH when the space changes: the text is dropped.
    input.click (boxOf (depth));
    ASSERT_TRUE (card->getKnob (depth).getValueEntry().isEditing());
    type ("5");
    card->setSpace (6);

    for (const auto index : { modRate, depth })
    {
        auto& knob = card->getKnob (index);
        SCOPED_TRACE (knob.getDisplayName());
        EXPECT_TRUE (knob.isStored());
        EXPECT_FALSE (knob.getSlider().isEnabled());
        EXPECT_FALSE (knob.getValueEntry().isEnabled());
        EXPECT_FALSE (knob.getValueEntry().isEditing());
        EXPECT_EQ (knob.getValueEntry().getTooltip(), "NONLIN has no tank modulation. The value is retained.");
    }
    EXPECT_FALSE (card->getKnob (diffusion).isStored());
    EXPECT_TRUE (card->getKnob (diffusion).getSlider().isEnabled());

    host.reset();
    input.moveTo (sliderOf (modRate));
    input.wheel (true);
    input.click (boxOf (depth));
    type ("9");
    input.key (XK_Return);
    EXPECT_FALSE (card->getKnob (depth).getValueEntry().isEditing());
    EXPECT_EQ (host.values, 0) << "a stored knob sends nothing to the host";

    card->setSpace (0);
    EXPECT_FALSE (card->getKnob (modRate).isStored());
    EXPECT_TRUE (card->getKnob (depth).getValueEntry().isEnabled());
    EXPECT_FLOAT_EQ (nerio::test::plainValue (processor, "modRate"), 2.0f);
    EXPECT_FLOAT_EQ (nerio::test::plainValue (processor, "modDepth"), 80.0f);
}
