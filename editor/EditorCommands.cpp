#include "editor/NerioReverbAudioProcessorEditor.h"

#include "kit/FeelSpec.h"

namespace
{
    /** A key of the sheet's list matches a pressed one when the modifiers are
        the same, the characters agree (or one is unknown) and the key codes
        agree, letters without regard to case: Caps Lock does not stop "a",
        Shift, Ctrl and Alt do. */
    bool keyMatches (const juce::KeyPress& listed, const juce::KeyPress& pressed)
    {
        if (listed.getModifiers().getRawFlags() != pressed.getModifiers().getRawFlags())
            return false;

        const auto listedChar = listed.getTextCharacter(), pressedChar = pressed.getTextCharacter();
        if (listedChar != 0 && pressedChar != 0 && listedChar != pressedChar
            && juce::CharacterFunctions::toLowerCase (listedChar) != juce::CharacterFunctions::toLowerCase (pressedChar))
            return false;

        const auto a = listed.getKeyCode(), b = pressed.getKeyCode();
        if (a == b)
            return true;
        return a < 256 && b < 256 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) a) == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) b);
    }
} // namespace

void NerioReverbAudioProcessorEditor::wireCommands()
{
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);

    slotAButton.onClick = [editor]
    {
        if (isAlive (editor) && editor->commitAndCloseTransientEditors())
            editor->reverbProcessor.selectComparisonSlot (false);
    };
    slotBButton.onClick = [editor]
    {
        if (isAlive (editor) && editor->commitAndCloseTransientEditors())
            editor->reverbProcessor.selectComparisonSlot (true);
    };
    copyButton.onClick = [editor]
    {
        if (isAlive (editor) && editor->commitAndCloseTransientEditors())
            editor->reverbProcessor.copyLiveStateToOtherSlot();
    };
    // LOCK has toggled itself and run its hook already; it always acts.
    lockButton.onClick = [editor]
    {
        if (isAlive (editor))
            editor->reverbProcessor.mixLock.store (editor->lockButton.getToggleState());
    };
    optionsButton.onClick = [editor]
    {
        if (isAlive (editor))
            editor->showOptionsMenu();
    };

    presetBox.onChange = [editor]
    {
        if (isAlive (editor))
            editor->presetBoxChanged();
    };
    userPresetMenu.onPresetLoaded = [editor] (const juce::String&)
    {
        if (isAlive (editor))
            editor->userPresetLoaded = true;
    };
}

void NerioReverbAudioProcessorEditor::presetBoxChanged()
{
    const auto id = presetBox.getSelectedId();
    if (id <= 0 || ! commitAndCloseTransientEditors())
        return;

    const auto wasUser = userPresetLoaded;
    userPresetLoaded = false;

    if (wasUser && id - 1 == reverbProcessor.getCurrentProgram())
    {
        // The processor ignores a program that is current already, yet a user
        // preset has replaced its values since: apply its row again.
        if (id >= 2)
            NerioReverbAudioProcessor::applyFactoryProgram (reverbProcessor.apvts, id - 2, reverbProcessor.mixLock.load());
        return;
    }

    reverbProcessor.chooseProgramInEditor (id - 1);
}

void NerioReverbAudioProcessorEditor::showOptionsMenu()
{
    if (! commitAndCloseTransientEditors())
        return;

    // In the editor's look, as every other menu of the editor: the look also
    // keeps the window around the menu right. Every item carries its own action.
    auto menu = buildOptionsMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton).withMinimumWidth (160));
}

juce::PopupMenu NerioReverbAudioProcessorEditor::buildOptionsMenu()
{
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
    juce::PopupMenu menu;
    tooltipHost.addOptionsSection (menu);
    tooltipHost.addReduceEffectsOption (menu, [editor] (bool on)
    {
        if (isAlive (editor))
            editor->setReducedEffects (on);
    });
    tooltipHost.addShortcutsItem (menu, [editor]
    {
        if (isAlive (editor))
            editor->showShortcutSheet();
    });
    return menu;
}

void NerioReverbAudioProcessorEditor::buildShortcuts()
{
    shortcuts.addControlsSection();

    shortcuts.section = "DECAY CONTOUR";
    const std::pair<juce::String, juce::String> contourRows[] = {
        { "Drag node", "Decay ratio for that band, anchored under the pointer" },
        { loom5::ui::modifierGestureText (loom5::ui::hostGestureModifiers().first, "drag"), "Fine adjust, 10x finer" },
        { "Wheel over a band", "Decay ratio in x1.10 steps; SHIFT = x1.02" },
        { "Double-click node", "Reset that band to x1.00" },
        { "LEFT / RIGHT", "Select a fixed frequency band" },
        { "UP / DOWN", "Step the selected ratio; SHIFT = fine" },
        { "RETURN / value click", "Type the exact ratio; seconds are derived from master DECAY" },
        { "ESC", "Cancel the draft or clear the band selection" },
    };
    for (const auto& [keyText, description] : contourRows)
        shortcuts.addEntry ({}, keyText, description, {});

    shortcuts.section = "NERIO REVERB";
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
    shortcuts.addKeyShortcut (juce::KeyPress ('a'), "Toggle A/B compare", [editor]
    {
        if (isAlive (editor) && editor->commitAndCloseTransientEditors())
            editor->reverbProcessor.selectComparisonSlot (! editor->reverbProcessor.usingB.load());
    });
    shortcuts.addKeyShortcut (juce::KeyPress ('f'), "Toggle FREEZE", [editor]
    {
        if (isAlive (editor))
            editor->toggleByKey (editor->freezeButton);
    });
    shortcuts.addKeyShortcut (juce::KeyPress ('b'), "Toggle bypass", [editor]
    {
        if (isAlive (editor))
            editor->toggleByKey (editor->bypassButton);
    });
    shortcuts.addEntry ({}, "?", "Open this shortcut sheet", {});
    shortcuts.addEntry ({}, "ESC", "Close the sheet", {});
}

void NerioReverbAudioProcessorEditor::toggleByKey (juce::Button& button)
{
    // As if the button were clicked: its attachment writes the parameter as
    // one complete gesture.
    if (commitAndCloseTransientEditors())
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

bool NerioReverbAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Never take a key that is being typed into a value box or a dialog field.
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    // Escape closes what lies on top: the sheet, else the update card. Both
    // are closed here, not by themselves: in a host's window the editor gets
    // keys while the window system gives neither of them the focus.
    const auto sheetShows = shortcutSheet != nullptr && shortcutSheet->isVisible();
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (sheetShows)
            shortcutSheet->dismiss();
        else if (updateNoticeHost != nullptr && updateNoticeHost->isCardOpen())
            updateNoticeHost->closeCard();
        else
            return false;
        return true;
    }
    if (sheetShows)
        return false;

    if (key.getTextCharacter() == '?')
    {
        showShortcutSheet();
        return true;
    }

    for (const auto& entry : shortcuts.entries)
    {
        if (! entry.action)
            continue;
        for (const auto& listed : entry.keys)
        {
            if (keyMatches (listed, key))
            {
                const auto action = entry.action; // the action may reach the registry's owner
                action();
                return true;
            }
        }
    }
    return false;
}

void NerioReverbAudioProcessorEditor::focusGained (FocusChangeType cause)
{
    // The focus moves by Tab inside the key's press, so a Shift held for a
    // move backwards is still down.
    if (cause == focusChangedByTabKey)
        moveKeyboardFocusToSibling (! juce::ModifierKeys::currentModifiers.isShiftDown());
}

void NerioReverbAudioProcessorEditor::showShortcutSheet()
{
    if (! commitAndCloseTransientEditors())
        return;

    if (shortcutSheet == nullptr)
    {
        shortcutSheet = std::make_unique<loom5::ui::ShortcutSheet>();
        addChildComponent (*shortcutSheet);
    }

    shortcutSheet->setBounds (getLocalBounds());
    shortcutSheet->setEntries (shortcuts.entries);
    shortcutSheet->setVisible (true);
    // Only a sheet on screen can take the keyboard (it opens from a key or a
    // menu, so normally it is).
    const auto onScreen = shortcutSheet->isShowing();
    shortcutSheet->toFront (onScreen);
    if (onScreen)
        shortcutSheet->grabKeyboardFocus();
}

void NerioReverbAudioProcessorEditor::placeUpdateNotice()
{
    if (updateNoticeHost == nullptr)
        return;

    updateNoticeHost->setBounds (layout.updateChip, layout.updateCard);
}
