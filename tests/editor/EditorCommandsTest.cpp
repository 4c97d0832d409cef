/*
 * Tests the editor's keyboard shortcuts, slot buttons, preset box and OPTIONS menu against the
 * real processor, using EditorFixture for the processor, the editor and lookups such as find,
 * button and knob. The helpers act as a user would: click triggers a button and dispatches pending
 * messages, choose feeds a menu result to the preset box, and loadUserPreset saves and reloads a
 * user preset through the box's menu. Most tests call keyPressed directly without a window; the
 * OnScreen fixtures put the editor in a desktop window, and one of them sends real X keys through
 * RealInput.
 */
#include "core/FactoryPrograms.h"
#include "core/Parameters.h"
#include "editor/NerioReverbAudioProcessorEditor.h"
#include "EditorFixture.h"
#include "GestureRecorder.h"
#include "kit/SharedSettingsFile.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using nerio::test::plainValue;
    using nerio::test::setPlainValue;

    /** The editor's commands on the real processor, off the screen. */
    class EditorCommands : public nerio::test::EditorFixture
    {
    protected:
        tessan::presets::PresetComboBox& presetBox()
        {
            return find<tessan::presets::PresetComboBox>();
        }

        void click (const juce::String& text)
        {
            button (text).triggerClick();
            // The messages a click posts are dispatched here so its effect is visible when click
            // returns.
            nerio::test::dispatchPendingMessages();
        }

        /** An item picked in the box's popup, as a user picks it. */
        void choose (int id)
        {
            // The id is the one a popup would report for the picked item; messages are dispatched
            // so the choice has landed when this returns.
            presetBox().handleMenuResult (id);
            nerio::test::dispatchPendingMessages();
        }

        /** Saves the current values as a user preset and loads it back through the box's menu. */
        void loadUserPreset (const juce::String& name)
        {
            auto* menu = presetBox().menu;
            // A code of 0 counts as success; an assertion failing here returns only from this
            // helper, not the test.
            ASSERT_EQ (menu->savePreset (name, true).code, 0);
            for (const auto& entry : menu->makeLibrary().listPresets())
            {
                if (juce::String (entry.name) == name)
                {
                    // Loading the entry with the saved name makes the user preset current, as if
                    // the user had picked it from the menu.
                    ASSERT_EQ (menu->loadEntry (entry).code, 0);
                }
            }
        }
    };

    TEST_F (EditorCommands, LettersToggleComparisonInEitherCaseButNotWithModifiers)
    {
        const struct
        {
            juce::KeyPress key;
            bool taken;
        } cases[] = {
            { juce::KeyPress ('a', {}, 'a'), true },
            { juce::KeyPress ('A', {}, 'A'), true }, // Caps Lock
            { juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A'), false },
            { juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0), false },
            { juce::KeyPress ('a', juce::ModifierKeys::altModifier, 'a'), false },
            { juce::KeyPress ('x', {}, 'x'), false },
        };

        for (const auto& c : cases)
        {
            // Read before each case, since every taken key flips the state.
            const auto before = processor->usingB.load();
            EXPECT_EQ (editor->keyPressed (c.key), c.taken) << c.key.getTextDescription();
            EXPECT_EQ (processor->usingB.load(), c.taken ? ! before : before) << c.key.getTextDescription();
        }
    }

    TEST_F (EditorCommands, FreezeAndBypassKeysAreOneCompleteGestureEach)
    {
        // Each key is pressed twice: the first press sets the parameter to 1, the second back to
        // 0.
        for (const auto& [letter, id] : { std::pair { 'f', ParameterIds::freeze }, std::pair { 'b', ParameterIds::bypass } })
        {
            for (const float expected : { 1.0f, 0.0f })
            {
                // A fresh recorder per press, so each count must be exactly one begin, one value
                // and one end for a single press.
                nerio::test::GestureRecorder host (*processor);
                EXPECT_TRUE (editor->keyPressed (juce::KeyPress (letter, {}, letter)));
                EXPECT_EQ (plainValue (*processor, id), expected) << letter;
                EXPECT_EQ (host.begins, 1) << letter;
                EXPECT_EQ (host.values, 1) << letter;
                EXPECT_EQ (host.ends, 1) << letter;
            }
        }
    }

    TEST_F (EditorCommands, TheSheetOpensOnQuestionMarkAndTakesOnlyEscape)
    {
        // The question mark arrives as slash with Shift and the text character ?.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('/', juce::ModifierKeys::shiftModifier, '?')));
        auto* sheet = editor->getShortcutSheet();
        ASSERT_NE (sheet, nullptr);
        EXPECT_TRUE (sheet->isVisible());
        EXPECT_EQ (sheet->getBounds(), editor->getLocalBounds());
        EXPECT_EQ (sheet->getList().entries.size(), editor->getShortcuts().entries.size());

        // While the sheet shows it swallows a without taking it, so the comparison does not
        // toggle; Escape is taken and hides the sheet.
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a', {}, 'a')));
        EXPECT_FALSE (processor->usingB.load());
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (sheet->isVisible());

        // With the sheet hidden, a toggles again.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('a', {}, 'a')));
        EXPECT_TRUE (processor->usingB.load());
    }

    TEST_F (EditorCommands, TheRegistryListsTheGesturesThenTheThreeKeys)
    {
        const auto& entries = editor->getShortcuts().entries;
        // 7 + 8 + 5 = 20 entries: indices 7 to 14 are the second gesture section, ending with ESC,
        // and 15 to 19 are the editor's own keys.
        ASSERT_EQ (entries.size(), 7u + 8u + 5u);
        EXPECT_EQ (entries[7].section, "DECAY CONTOUR");
        EXPECT_EQ (entries[7].keyText, "Drag node");
        EXPECT_EQ (entries[14].keyText, "ESC");

        // The modifiers named are the keys that work in this application:
        // fine drag with Shift, reset with Ctrl (there is no Cmd key here).
        EXPECT_EQ (entries[1].keyText, "SHIFT + drag");
        EXPECT_EQ (entries[5].keyText, "CTRL + click");
        EXPECT_EQ (entries[8].keyText, "SHIFT + drag");
        for (const auto& entry : entries)
            EXPECT_FALSE (entry.keyText.contains ("CMD")) << entry.keyText;

        const char* keyTexts[] = { "A", "F", "B", "?", "ESC" };
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (entries[15 + i].section, "NERIO REVERB");
            EXPECT_EQ (entries[15 + i].keyText, keyTexts[i]);
            // Only A, F and B carry an action; ? and ESC are listed without one.
            EXPECT_EQ ((bool) entries[15 + i].action, i < 3);
        }
    }

    TEST_F (EditorCommands, SlotButtonsCopyAndLockActOnTheProcessor)
    {
        // Decay 5 is set in A and copied, so switching to B still shows 5.
        setPlainValue (*processor, ParameterIds::decay, 5.0f);
        click ("COPY");
        click ("B");
        EXPECT_TRUE (processor->usingB.load());
        EXPECT_FLOAT_EQ (plainValue (*processor, ParameterIds::decay), 5.0f);

        // B now takes 9 while A keeps 5; switching back and forth shows each slot holds its own
        // values.
        setPlainValue (*processor, ParameterIds::decay, 9.0f);
        click ("B"); // not a toggle: B stays live
        EXPECT_TRUE (processor->usingB.load());
        click ("A");
        EXPECT_FALSE (processor->usingB.load());
        EXPECT_FLOAT_EQ (plainValue (*processor, ParameterIds::decay), 5.0f);
        click ("B");
        EXPECT_FLOAT_EQ (plainValue (*processor, ParameterIds::decay), 9.0f);

        click ("LOCK");
        // Each LOCK click flips mixLock.
        EXPECT_TRUE (processor->mixLock.load());
        click ("LOCK");
        EXPECT_FALSE (processor->mixLock.load());
    }

    TEST_F (EditorCommands, AFactoryProgramChosenAgainAfterAUserPresetIsAppliedAgain)
    {
        // A menu id picks the program one below it: id 5 selects program 4, the fourth row plus
        // the default.
        const int row = 3, id = row + 2;
        choose (id);
        ASSERT_EQ (processor->getCurrentProgram(), row + 1);
        const auto programDecay = plainValue (*processor, ParameterIds::decay);

        // LOCK is set before the edits, so the mix of 61 should survive reloading the program.
        click ("LOCK");
        setPlainValue (*processor, ParameterIds::decay, programDecay + 4.0f);
        setPlainValue (*processor, ParameterIds::mix, 61.0f);
        loadUserPreset ("Mine");

        // Choosing the same program after a user preset applies it again: decay returns to the
        // program's value, while the locked mix stays at 61.
        choose (id);
        EXPECT_FLOAT_EQ (plainValue (*processor, ParameterIds::decay), programDecay);
        EXPECT_FLOAT_EQ (plainValue (*processor, ParameterIds::mix), 61.0f); // LOCK keeps the mix

        // A third time, with no user preset in between, changes nothing.
        setPlainValue (*processor, ParameterIds::decay, programDecay + 2.0f);
        const auto changed = plainValue (*processor, ParameterIds::decay);
        // With the program still current and no user preset since, choosing it again leaves the
        // edited decay alone.
        choose (id);
        EXPECT_EQ (plainValue (*processor, ParameterIds::decay), changed);
    }

    TEST_F (EditorCommands, DefaultChosenAgainAfterAUserPresetChangesNothing)
    {
        // The processor starts on program 0, which menu id 1 selects.
        ASSERT_EQ (processor->getCurrentProgram(), 0);
        setPlainValue (*processor, ParameterIds::decay, 7.0f);
        loadUserPreset ("Seven");
        // After a user preset, choosing the default changes nothing: decay stays near 7 and the
        // program stays 0.
        choose (1);
        EXPECT_NEAR (plainValue (*processor, ParameterIds::decay), 7.0f, 1e-4f);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
    }

    // A program from our own preset box is news to the host: it hears of the
    // program change (a program the host chose itself is not announced back).
    TEST_F (EditorCommands, AProgramFromThePresetBoxIsAnnouncedToTheHost)
    {
        struct Host final : juce::AudioProcessorListener
        {
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
            {
                // Only changes flagged as program changes are counted.
                programChanges += details.programChanged ? 1 : 0;
            }
            int programChanges = 0;
        } host;

        processor->addListener (&host);
        // Id 6 selects program 5, which the host must hear of exactly once.
        choose (6);
        EXPECT_EQ (processor->getCurrentProgram(), 5);
        EXPECT_EQ (host.programChanges, 1);
        // Removed before the local listener goes out of scope.
        processor->removeListener (&host);
    }

    /** Real keys on the test display: the shortcuts from the keyboard, and
        none of them while a value box takes the typing. */
    class EditorKeysOnScreen : public EditorCommands
    {
    };

    TEST_F (EditorKeysOnScreen, RealKeysToggleUnlessAValueBoxHasTheFocus)
    {
        // The editor gets a real window so RealInput's keys reach it; the pumping after grabbing
        // focus lets the focus settle first.
        nerio::test::DesktopWindow window (*editor, editor->getBounds().withPosition (40, 40));
        ASSERT_TRUE (window.isReady());
        nerio::test::RealInput input;
        ASSERT_TRUE (input.isAvailable());
        editor->grabKeyboardFocus();
        nerio::test::pumpMessages (100);

        input.key (XK_a);
        ASSERT_TRUE (nerio::test::pumpUntil ([&] { return processor->usingB.load(); }, 2000));
        // Shift held with the question mark, as typed on the keyboard.
        input.key (XK_question, { XK_Shift_L });
        ASSERT_TRUE (nerio::test::pumpUntil ([&] { return editor->getShortcutSheet() != nullptr && editor->getShortcutSheet()->isVisible(); }, 2000));
        // This a goes to the open sheet, which swallows it, so B stays live.
        input.key (XK_a);
        nerio::test::pumpMessages (200);
        EXPECT_TRUE (processor->usingB.load());
        input.key (XK_Escape);
        ASSERT_TRUE (nerio::test::pumpUntil ([&] { return ! editor->getShortcutSheet()->isVisible(); }, 2000));

        auto* decay = &knob (ParameterIds::decay);
        // Opening the decay knob's value box gives its text editor the focus; the a and f typed
        // next go into the box, so B stays live and freeze stays off.
        decay->getValueEntry().beginEdit();
        nerio::test::pumpMessages (100);
        ASSERT_TRUE (decay->getValueEntry().getEditor().hasKeyboardFocus (true));
        input.key (XK_a);
        input.key (XK_f);
        nerio::test::pumpMessages (200);
        EXPECT_TRUE (processor->usingB.load());
        EXPECT_EQ (plainValue (*processor, ParameterIds::freeze), 0.0f);
        decay->closeValueEntry();
    }

    /** The OPTIONS menu: what it lists and what its items do. */
    class EditorOptionsOnScreen : public EditorCommands
    {
    protected:
        /** Runs the action of the item with that text in a freshly built menu;
            false when the menu has no such item. */
        bool runItem (const juce::String& text)
        {
            // A fresh menu each time, so items reflect the editor's current state; only an item
            // with an action and the exact text is run.
            auto menu = editor->buildOptionsMenu();
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            {
                const auto& item = items.getItem();
                if (item.text == text && item.action)
                {
                    item.action();
                    return true;
                }
            }
            return false;
        }

        bool isTicked (const juce::String& text)
        {
            // Also false when no item has that text.
            auto menu = editor->buildOptionsMenu();
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                if (items.getItem().text == text)
                    return items.getItem().isTicked;
            return false;
        }

        static bool storedReduction()
        {
            namespace kit = loom5::ui::detail;
            // Reads the reduced-effects flag from the shared settings file, false when it is not
            // stored.
            return kit::readBoolSetting (kit::SharedSettingsFile::getShared(), kit::settingsKeys::reduceVisualEffects, false);
        }
    };

    TEST_F (EditorOptionsOnScreen, TheButtonOpensTheMenuOfTheOptionsReducedEffectsAndTheSheet)
    {
        nerio::test::DesktopWindow window (*editor, editor->getBounds().withPosition (40, 40));
        ASSERT_TRUE (window.isReady());

        click (juce::String::fromUTF8 ("\xe2\x8b\xaf")); // the OPTIONS button
        // Dismissing returns true only if a menu had opened, which shows the click opened one.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";

        juce::StringArray texts;
        auto menu = editor->buildOptionsMenu();
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            texts.add (items.getItem().text);
        // The first entry is the menu's OPTIONS title, followed by its four items in order.
        EXPECT_EQ (texts.joinIntoString ("|"),
                   juce::String::fromUTF8 ("OPTIONS|Show tooltips|Check for updates|Reduce visual effects|Keyboard shortcuts\xe2\x80\xa6"));

        // Reduced effects: the slower refresh, remembered in the settings and ticked.
        ASSERT_FALSE (storedReduction());
        // Turning reduced effects on slows the frame interval from 0.0125 to 0.03, stores the flag
        // and ticks the item; running it again undoes all three.
        ASSERT_TRUE (runItem ("Reduce visual effects"));
        EXPECT_DOUBLE_EQ (editor->getFrameInterval(), 0.03);
        EXPECT_TRUE (storedReduction());
        EXPECT_TRUE (isTicked ("Reduce visual effects"));
        ASSERT_TRUE (runItem ("Reduce visual effects"));
        EXPECT_DOUBLE_EQ (editor->getFrameInterval(), 0.0125);
        EXPECT_FALSE (storedReduction());

        // The sheet opened from the menu must also take the keyboard focus, so Escape can close
        // it.
        ASSERT_TRUE (runItem (juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6")));
        ASSERT_NE (editor->getShortcutSheet(), nullptr);
        EXPECT_TRUE (editor->getShortcutSheet()->isVisible());
        EXPECT_TRUE (editor->getShortcutSheet()->hasKeyboardFocus (true));
    }
} // namespace
