#include "presets/JuceText.h"
#include "presets/UserPresetMenu.h"

#include <algorithm>

// The menu's dialogs: asynchronous, so every callback runs later from the
// message loop and first checks that the menu still exists.
namespace tessan::presets
{
    namespace
    {
        constexpr int acceptResult = 1;
        constexpr int cancelResult = 0;
        constexpr int maxTypedNameLength = 64;

        const juce::String cancelText { "Cancel" };
        const juce::String couldNotLoad { "Could not load preset" };
        const juce::String couldNotSave { "Could not save preset" };
        const juce::String couldNotRename { "Could not rename preset" };
        const juce::String couldNotDelete { "Could not delete preset" };
    } // namespace

    UserPresetMenu::~UserPresetMenu()
    {
        *alive = false;

        // The framework would delete a dismissed dialog only later, after the
        // editor and its look-and-feel are gone, leaving it pointing at both.
        // Deleting it now ends its modal state with result 0 (the framework's
        // modal manager notices and does not delete it again) and drops its
        // look-and-feel; its callback, reading alive as false, does nothing.
        for (auto& dialog : openDialogs)
            delete dialog.getComponent();
    }

    void UserPresetMenu::promptSave (std::function<void()> onSaved)
    {
        showTextDialog ("Save preset", "Name this preset:", currentPresetName, "Save", [this, onSaved = std::move (onSaved)] (const juce::String& typedName)
                        {
                            const auto outcome = savePreset (typedName, false);

                            if (outcome.code == codes::nameTaken)
                            {
                                showConfirm ("Replace preset?",
                                             fromUtf8 (outcome.message) + " Replace it with the current settings?",
                                             "Replace",
                                             [this, typedName, onSaved]
                                             { finishOperation (savePreset (typedName, true), couldNotSave, onSaved); });
                            }
                            else
                            {
                                finishOperation (outcome, couldNotSave, onSaved);
                            } });
    }

    void UserPresetMenu::promptRename (Entry entry, std::function<void()> onRenamed)
    {
        const auto name = fromUtf8 (entry.name);

        showTextDialog ("Rename preset", "New name:", name, "Rename", [this, entry = std::move (entry), onRenamed = std::move (onRenamed)] (const juce::String& typedName)
                        { finishOperation (renameEntry (entry, typedName), couldNotRename, onRenamed); });
    }

    void UserPresetMenu::confirmDelete (Entry entry, std::function<void()> onDeleted)
    {
        const auto name = fromUtf8 (entry.name);

        showConfirm ("Delete preset?", "Delete \"" + name + "\"? This cannot be undone.", "Delete", [this, entry = std::move (entry), onDeleted = std::move (onDeleted)]
                     { finishOperation (deleteEntry (entry), couldNotDelete, onDeleted); });
    }

    void UserPresetMenu::loadEntryAt (std::size_t index)
    {
        if (index >= entries.size())
            return;

        // A copy: the load runs the owner's callbacks, which may rescan.
        const auto entry = entries[index];

        finishOperation (loadEntry (entry), couldNotLoad, {});
    }

    void UserPresetMenu::showTextDialog (const juce::String& title, const juce::String& message, const juce::String& initialText, const juce::String& buttonText, std::function<void (const juce::String&)> onAccept)
    {
        auto* dialog = makeDialog (title, message);
        dialog->addTextEditor ("name", initialText, {}, false);

        if (auto* field = dialog->getTextEditor ("name"))
            field->setInputRestrictions (maxTypedNameLength);

        dialog->addButton (buttonText, acceptResult, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton (cancelText, cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

        dialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [menuAlive = alive, safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog), accept = std::move (onAccept)] (int result)
                                     {
                                         if (result != acceptResult || ! *menuAlive || safeDialog == nullptr)
                                             return;

                                         accept (safeDialog->getTextEditorContents ("name"));
                                     }),
                                 true);

        // The name is what the user came to type, but the framework puts its
        // buttons first in the focus order, and the dialog's window hands its
        // focus to the first of that order whenever it gains the focus (when
        // it is mapped, too). With the same place in the order the field, above
        // the buttons, comes first. Focusing it selects its text, so typing
        // replaces it and Return (the accept button's key) saves what was typed.
        if (auto* field = dialog->getTextEditor ("name"))
        {
            field->setExplicitFocusOrder (1);
            field->grabKeyboardFocus();
        }
    }

    void UserPresetMenu::showConfirm (const juce::String& title, const juce::String& message, const juce::String& buttonText, std::function<void()> onConfirm)
    {
        auto* dialog = makeDialog (title, message);
        dialog->addButton (buttonText, acceptResult, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton (cancelText, cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

        dialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [menuAlive = alive, confirm = std::move (onConfirm)] (int result)
                                     {
                                         if (result == acceptResult && *menuAlive)
                                             confirm();
                                     }),
                                 true);
    }

    void UserPresetMenu::showMessage (const juce::String& title, const std::string& message)
    {
        auto* dialog = makeDialog (title, fromUtf8 (message));
        dialog->addButton ("OK", acceptResult, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->enterModalState (true, nullptr, true);
    }

    void UserPresetMenu::finishOperation (const Outcome& outcome, const juce::String& failureTitle, const std::function<void()>& onSuccess)
    {
        if (outcome.failed())
            showMessage (failureTitle, outcome.message);
        else if (onSuccess)
            onSuccess();
    }

    juce::AlertWindow* UserPresetMenu::makeDialog (const juce::String& title, const juce::String& message)
    {
        auto* dialog = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &editor);

        // The editor's own look-and-feel or its nearest ancestor's, else the default.
        if (auto& lookAndFeel = editor.getLookAndFeel(); &dialog->getLookAndFeel() != &lookAndFeel)
            dialog->setLookAndFeel (&lookAndFeel);

        openDialogs.erase (std::remove_if (openDialogs.begin(), openDialogs.end(), [] (const auto& open)
                                           { return open == nullptr; }),
                           openDialogs.end());
        openDialogs.emplace_back (dialog);
        return dialog;
    }
} // namespace tessan::presets
