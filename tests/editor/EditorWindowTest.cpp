#include "EditorFixture.h"
#include "EditorTestAccess.h"
#include "editor/NerioReverbAudioProcessorEditor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace
{
    using Editor = NerioReverbAudioProcessorEditor;

    /** How long a test waits for the refresh to catch up: frames are slow in
        the sanitizer build, and every wait ends as soon as its condition holds. */
    constexpr int patienceMs = 20000;

    /** Tests that measure time (refresh rates, a resize inside a 280 ms
        colour change) only mean something in an optimised build. */
#if NERIO_TIMING_UNRELIABLE
#define SKIP_WHERE_TIMING_IS_UNRELIABLE() GTEST_SKIP() << "frames are too slow in this build to time them"
#else
#define SKIP_WHERE_TIMING_IS_UNRELIABLE() (void) 0
#endif

    /** Plays the host's part in gestures: runs a reaction when a change
        gesture ends, as a host reacting synchronously may. */
    struct GestureEndReaction : juce::AudioProcessorListener
    {
        std::function<void()> reaction;
        int ends = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
        {
            ++ends;
            if (reaction)
                reaction();
        }
    };

    /** The editor on the screen, with a host that can react to gestures. */
    class EditorWindowOnScreen : public nerio::test::EditorFixture
    {
    protected:
        void TearDown() override
        {
            processor->removeListener (&host);
            closeEditor();
            window.reset();
            processor.reset();
        }

        /** The editor inside a host's window of its own, as plug-in hosts and
            the standalone application show it: closing the editor leaves the
            host's window (and its native peer) alone. */
        void showOnScreen()
        {
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
            ASSERT_TRUE (editor->isShowing());
        }

        /** A wheel notch over a knob's value box: a real step that leaves the
            box's coalesced host gesture open for 400 ms. Returns once the step
            reached the parameter: a loaded machine may take longer over the
            event than a fixed wait allows. */
        void wheelOver (const juce::String& id)
        {
            auto& box = knob (id).getValueEntry();
            auto& parameter = *processor->apvts.getParameter (id);
            const auto before = parameter.getValue();
            input.moveTo (box.localPointToGlobal (box.getLocalBounds().getCentre()));
            input.wheel (true);
            ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return parameter.getValue() != before; },
                                                 patienceMs))
                << "the wheel stepped " << id;
        }

        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
        nerio::test::RealInput input;
        GestureEndReaction host;
    };

    TEST_F (EditorWindowOnScreen, OpensAtTheDesignSizeWithItsLimitsAspectAndControls)
    {
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1100, 740));
        EXPECT_TRUE (editor->isResizable());
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 922);
        EXPECT_EQ (constrainer->getMinimumHeight(), 620);
        EXPECT_EQ (constrainer->getMaximumWidth(), 1650);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1110);
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1100.0 / 740.0, 1e-12);

        auto& presets = find<tessan::presets::PresetComboBox>();
        EXPECT_EQ (presets.getSelectedId(), 1);
        EXPECT_EQ (presets.getNumItems(), 44);
        EXPECT_EQ (presets.getItemId (43), 44);
        EXPECT_FALSE (button ("A").getClickingTogglesState());
        EXPECT_TRUE (button ("LOCK").getClickingTogglesState());

        editor->setSize (1650, 1110);
        EXPECT_FLOAT_EQ (editor->getLayout().scale, 1.35f);
        EXPECT_EQ (knob ("mix").getBounds(), editor->getLayout().mixKnob);
    }

    TEST_F (EditorWindowOnScreen, AHostThatAsksAgainWhileTheHookRunsIsRefused)
    {
        // MIX's wheel gesture must still be open when the hook runs, within the
        // 400 ms quiet time.
        SKIP_WHERE_TIMING_IS_UNRELIABLE();
        showOnScreen();
        knob ("decay").getValueEntry().beginEdit();
        ASSERT_NO_FATAL_FAILURE (wheelOver ("mix")); // closes DECAY's box first, then steps MIX

        // The host answers the end of MIX's gesture by asking the editor again.
        std::optional<bool> nested;
        host.reaction = [&]
        { nested = editor->commitAndCloseTransientEditors(); };
        processor->addListener (&host);

        EXPECT_TRUE (editor->commitAndCloseTransientEditors());
        ASSERT_TRUE (nested.has_value()) << "closing the box ended its gesture";
        EXPECT_FALSE (*nested);
        EXPECT_FALSE (knob ("decay").getValueEntry().isEditing());
        EXPECT_FALSE (editor->isBusy());
        EXPECT_TRUE (editor->commitAndCloseTransientEditors()) << "the hook works again once it is done";
    }

    TEST_F (EditorWindowOnScreen, AHostThatClosesTheWindowInsideTheHookEndsItAtOnce)
    {
        showOnScreen();
        knob ("outTrim").getValueEntry().beginEdit();

        // The wheel's gesture is still open when the host's hook is asked. A
        // loaded machine can be slower over the step than its 400 ms of quiet
        // time: then the wheel turns again.
        processor->addListener (&host);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto endsBefore = host.ends;
            ASSERT_NO_FATAL_FAILURE (wheelOver ("width"));
            if (host.ends == endsBefore)
                break;
        }

        host.reaction = [&]
        { closeEditor(); };

        auto* raw = editor.get();
        EXPECT_FALSE (raw->commitAndCloseTransientEditors());
        EXPECT_EQ (editor, nullptr);
    }

    TEST_F (EditorWindowOnScreen, AHostThatClosesTheWindowDuringARefreshEndsTheRefresh)
    {
        SKIP_WHERE_TIMING_IS_UNRELIABLE(); // the frame must come inside the wheel gesture's 400 ms
        showOnScreen();
        nerio::test::setPlainValue (*processor, "duckAmount", 50.0f);
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! knob ("duckAttack").isStored(); },
                                             patienceMs));
        ASSERT_NO_FATAL_FAILURE (wheelOver ("duckAttack"));

        // Duck at zero marks ATK stored on the next frame, which ends ATK's
        // gesture; the host closes the window right there.
        host.reaction = [&]
        { closeEditor(); };
        processor->addListener (&host);
        nerio::test::setPlainValue (*processor, "duckAmount", 0.0f);

        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor == nullptr; },
                                             patienceMs));
    }

    TEST_F (EditorWindowOnScreen, HidingTheWindowClosesEveryBox)
    {
        showOnScreen();
        knob ("decay").getValueEntry().beginEdit();
        knob ("outTrim").getValueEntry().beginEdit();
        auto& card = find<SpaceCard>();
        card.getKnob (0).getValueEntry().beginEdit();
        ASSERT_TRUE (card.getKnob (0).getValueEntry().isEditing());

        editor->setVisible (false);

        EXPECT_FALSE (knob ("decay").getValueEntry().isEditing());
        EXPECT_FALSE (knob ("outTrim").getValueEntry().isEditing());
        EXPECT_FALSE (card.getKnob (0).getValueEntry().isEditing());
    }

    TEST_F (EditorWindowOnScreen, TheRefreshEndsTheIntroAndFollowsWhatChangedBehindTheWindow)
    {
        showOnScreen();
        EXPECT_NE (editor->getIntro().phase, 0);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getIntro().phase == 0; },
                                             patienceMs));

        auto& slotA = button ("A");
        auto& slotB = button ("B");
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return slotA.getToggleState() && ! slotB.getToggleState(); },
                                             patienceMs));

        processor->selectComparisonSlot (true);
        processor->mixLock = true;
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return slotB.getToggleState() && ! slotA.getToggleState() && button ("LOCK").getToggleState(); },
                                             patienceMs));

        processor->setCurrentProgram (5);
        auto& presets = find<tessan::presets::PresetComboBox>();
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return presets.getSelectedId() == 6; },
                                             patienceMs));

        nerio::test::setPlainValue (*processor, "space", 6.0f);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getAppliedSpace() == 6; },
                                             patienceMs));
        EXPECT_EQ (knob ("decay").getDisplayName(), "WINDOW");
        EXPECT_EQ (knob ("bloom").getDisplayName(), "SLOPE");
        EXPECT_DOUBLE_EQ (knob ("decay").getDisplayMaximum(), (double) 1.2f);
        EXPECT_TRUE (find<SpaceCard>().getKnob (1).isStored());

        nerio::test::setPlainValue (*processor, "space", 2.0f);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getAppliedSpace() == 2; },
                                             patienceMs));
        EXPECT_EQ (knob ("size").getDisplayName(), "ER SIZE");
        EXPECT_TRUE (knob ("bloom").isStored());
        EXPECT_DOUBLE_EQ (knob ("decay").getDisplayMaximum(), 0.0);
    }

    TEST_F (EditorWindowOnScreen, ThePredelayReadoutFollowsTheHostTempo)
    {
        showOnScreen();
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getSyncReadoutText() == "PREDELAY FREE"; },
                                             patienceMs));

        nerio::test::setPlainValue (*processor, "predelaySync", 7.0f); // 1/8D
        processor->lastHostBpm = 120.0;
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getSyncReadoutText() == "375.0 ms SYNC"; },
                                             patienceMs));
        EXPECT_TRUE (knob ("predelay").isStored());

        processor->lastHostBpm = 20.0;
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getSyncReadoutText() == "NO TEMPO / MANUAL"; },
                                             patienceMs));
        EXPECT_FALSE (knob ("predelay").isStored());
    }

    TEST_F (EditorWindowOnScreen, ABackdropRenderedDuringASpaceChangeIsRenderedAgainInTheFinalColours)
    {
        SKIP_WHERE_TIMING_IS_UNRELIABLE();
        showOnScreen();
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getIntro().phase == 0; },
                                             patienceMs));

        nerio::test::setPlainValue (*processor, "space", 7.0f);
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getAppliedSpace() == 7; },
                                             patienceMs));
        EXPECT_TRUE (editor->isBackdropFading());
        nerio::test::pumpMessages (40);
        editor->setSize (1200, 807); // renders the backdrop in the colours of the moment
        const auto passing = editor->getPrimaryAccent();
        ASSERT_NE (passing, juce::Colour (0xffffd37a));

        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getPrimaryAccent() == juce::Colour (0xffffd37a); },
                                             patienceMs));
        nerio::test::pumpMessages (50);
        const auto afterChange = editor->createComponentSnapshot (editor->getLocalBounds());

        editor->resized(); // a fresh backdrop, rendered from scratch in the final colours
        const auto fresh = editor->createComponentSnapshot (editor->getLocalBounds());

        // Footer and header pixels between controls show nothing but the backdrop.
        for (const auto point : { juce::Point<int> (330, 770), juce::Point<int> (20, 790), juce::Point<int> (700, 4), juce::Point<int> (1190, 590) })
            EXPECT_EQ (afterChange.getPixelAt (point.x, point.y), fresh.getPixelAt (point.x, point.y)) << point.toString();
    }

    TEST_F (EditorWindowOnScreen, RefreshesFollowVerticalBlanksAndTheWatchdogWhenTheyStop)
    {
        SKIP_WHERE_TIMING_IS_UNRELIABLE();
        showOnScreen();

        // Each refresh stamps the frame clock, so counting new stamps counts refreshes.
        const auto refreshesPerSecond = [&]
        {
            int count = 0;
            auto last = EditorTestAccess::lastFrameMs (*editor);
            const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0;
            while (juce::Time::getMillisecondCounterHiRes() < end)
            {
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
                if (const auto now = EditorTestAccess::lastFrameMs (*editor); now != last)
                {
                    ++count;
                    last = now;
                }
            }
            return count;
        };

        // A busy machine delays frames, never adds them: the upper bounds are
        // the rates, the lower ones only ask that refreshes go on.
        const auto withVerticalBlanks = refreshesPerSecond();
        EXPECT_GE (withVerticalBlanks, 15) << "a refresh per display frame";
        EXPECT_LE (withVerticalBlanks, 81) << "never more often than every 12.5 ms";

        EditorTestAccess::stopVerticalBlanks (*editor);
        nerio::test::pumpMessages (400); // the watchdog notices the stall after 0.25 s
        const auto fromWatchdog = refreshesPerSecond();
        EXPECT_GE (fromWatchdog, 10);
        EXPECT_LE (fromWatchdog, 31);
        EXPECT_GT (withVerticalBlanks, fromWatchdog) << "the display's frames come faster than the watchdog's";
    }

    /** The sanitizers catch a fault of a single opening at once; the count
        that shows a slow build-up runs in the optimised build. */
#if NERIO_SANITIZED
    constexpr int openings = 20;
#else
    constexpr int openings = 100;
#endif

    TEST (EditorLifetimeOnScreen, OpeningAndClosingManyTimesLeavesNothingBehind)
    {
        NerioReverbAudioProcessor processor;
        for (int i = 0; i < openings; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            nerio::test::pumpMessages (i % 10 == 0 ? 40 : 2);
            processor.editorBeingDeleted (editor.get());
            editor.reset();
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }
    }
} // namespace
