/*
 * Checks SpaceCard over the processor's parameter tree: setSpace clamps the space and picks
 * between the knob page and the Nerio page, and the knobs share the card's width in columns. It
 * also checks that commitAndCloseExcept closes other knobs' typing and can be refused through
 * coordinationHook, and that space 6 marks the modulation knobs stored without changing their
 * values.
 */
#include "editor/SpaceCard.h"
#include "core/NerioReverbAudioProcessor.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

namespace
{
    class SpaceCardTest : public ::testing::Test
    {
    protected:
        NerioReverbAudioProcessor processor;
        SpaceCard card { processor.apvts };
    };

    TEST_F (SpaceCardTest, OutOfRangeSpacesClampAndPickTheirPage)
    {
        const struct
        {
            int asked, space;
            bool nerioPage;
        } cases[] { { 9, 7, true }, { 7, 7, true }, { 6, 6, false }, { -2, 0, false } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.asked);
            card.setSpace (c.asked);
            EXPECT_EQ (card.getCurrentSpace(), c.space);
            EXPECT_EQ (card.isShowingNerioPage(), c.nerioPage);
            EXPECT_EQ (card.getNerioPageButton().isVisible(), c.space == 7);
            EXPECT_EQ (card.getIntervalSelector().isVisible(), c.nerioPage);
            EXPECT_EQ (card.getKnob (0).isVisible(), ! c.nerioPage);
            EXPECT_EQ (card.getKnob (4).isVisible(), c.nerioPage);
        }
    }

    TEST_F (SpaceCardTest, ThePageKnobsShareTheWidthInColumns)
    {
        // The expected bounds work out as four 100 px columns after an 8 px margin, each knob 3 px
        // inside its column, so knob 3 starts at 8 + 300 + 3 = 311.
        card.setSize (416, 160); // 400 px between the side margins
        EXPECT_EQ (card.getKnob (0).getBounds(), juce::Rectangle<int> (11, 30, 94, 130));
        EXPECT_EQ (card.getKnob (3).getBounds(), juce::Rectangle<int> (311, 30, 94, 130));

        card.setSpace (7);
        // Three columns split 400 as 133, 133 and 134 with the spare pixel in the last, so knob 6
        // is 134 - 6 = 128 wide.
        EXPECT_EQ (card.getKnob (4).getBounds(), juce::Rectangle<int> (11, 30, 127, 130));
        EXPECT_EQ (card.getKnob (5).getBounds(), juce::Rectangle<int> (144, 30, 127, 130));
        EXPECT_EQ (card.getKnob (6).getBounds(), juce::Rectangle<int> (277, 30, 128, 130));

        card.setSize (10, 4); // narrower than its margins: zero sizes, no failure
        EXPECT_EQ (card.getKnob (6).getWidth(), 0);
        EXPECT_EQ (card.getIntervalSelector().getWidth(), 0);
    }

    TEST_F (SpaceCardTest, TypedTextIsDroppedWhenAnotherCardKnobActs)
    {
        auto& diffusion = card.getKnob (0).getValueEntry();
        diffusion.beginEdit();
        diffusion.getEditor().setText ("12", false);
        ASSERT_TRUE (diffusion.isEditing());

        // Closing every knob but knob 1 drops the diffusion box's typed 12, so the parameter keeps
        // 75.
        EXPECT_TRUE (card.commitAndCloseExcept (&card.getKnob (1)));
        EXPECT_FALSE (diffusion.isEditing());
        EXPECT_FLOAT_EQ (nerio::test::plainValue (processor, "diffusion"), 75.0f);
    }

    TEST_F (SpaceCardTest, TheEditorCanRefuseAndNestedCallsAreRefused)
    {
        card.setSpace (7);
        bool nested = true;
        // The nested call made from inside the hook returns false, and the hook's own false stops
        // the page change.
        card.coordinationHook = [&] (nerio::ui::ExactKnob*)
        { nested = card.commitAndCloseExcept (nullptr); return false; };

        card.showNerioPage (false);
        EXPECT_FALSE (nested);
        EXPECT_TRUE (card.isShowingNerioPage()) << "a refused hook leaves the page";

        card.coordinationHook = nullptr;
        card.showNerioPage (false);
        EXPECT_FALSE (card.isShowingNerioPage());
    }

    TEST_F (SpaceCardTest, NonlinMarksTheModulationStoredAndKeepsItsValues)
    {
        nerio::test::setPlainValue (processor, "modRate", 2.0f);
        card.setSpace (6);
        // Space 6 marks knobs 1 and 2 stored and disables their sliders; leaving it clears the
        // mark while modRate stays 2.
        for (size_t i : { 1u, 2u })
        {
            EXPECT_TRUE (card.getKnob (i).isStored());
            EXPECT_FALSE (card.getKnob (i).getSlider().isEnabled());
        }
        EXPECT_FALSE (card.getKnob (0).isStored());

        card.setSpace (0);
        EXPECT_FALSE (card.getKnob (1).isStored());
        EXPECT_FLOAT_EQ (nerio::test::plainValue (processor, "modRate"), 2.0f);
    }
} // namespace
