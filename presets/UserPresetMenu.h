#pragma once

#include "presets/Adapter.h"
#include "presets/Outcome.h"
#include "presets/Preset.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessan::presets
{
    class PresetComboBox;

    /** The user-preset side of the preset box: owns the product's adapter, the
        presets of the last popup, the name of the current user preset and the
        dialogs, and carries out saving, loading, renaming, deleting and showing
        the folder. Message thread only. */
    class UserPresetMenu
    {
    public:
        /** editor: the window the menu's dialogs belong to and take their
            look-and-feel from; it must outlive the menu. */
        UserPresetMenu (Adapter adapter, juce::Component& editor);

        /** Closes every dialog the menu still has open; their callbacks then do
            nothing. */
        ~UserPresetMenu();

        /** Asks for a name and saves the current values under it, offering to
            replace a preset of the same name. onSaved runs after the save
            succeeded. */
        void promptSave (std::function<void()> onSaved = {});

        /** Asks for a new name for a preset and renames it; onRenamed runs
            after the rename succeeded. */
        void promptRename (Entry entry, std::function<void()> onRenamed = {});

        /** Asks whether to delete a preset and deletes it; onDeleted runs after
            the delete succeeded. */
        void confirmDelete (Entry entry, std::function<void()> onDeleted = {});

        /** Called with the preset's name after a successful load. */
        std::function<void (const juce::String&)> onPresetLoaded;

        /** Called after a successful save, rename or delete. */
        std::function<void()> onPresetsChanged;

        /** A fresh library for the adapter: its override folders, else the
            standard folder of its product name. */
        PresetLibrary makeLibrary() const;

        /** The parameters presets store, in the processor's order: every
            parameter with an identifier except the bypass parameter, the
            adapter's excluded identifiers and identifiers the file format
            cannot hold. */
        std::vector<juce::AudioProcessorParameterWithID*> collectParameters() const;

        /** The current parameter values as a preset of this name. */
        Preset capturePreset (const std::string& name) const;

        /** Saves the current values under a typed name. Without overwrite, an
            existing preset of that name (letter case of ASCII letters not
            counting) is reported with code 11 and left alone. */
        Outcome savePreset (const juce::String& typedName, bool overwrite);

        /** Loads a preset so that every stored parameter reports exactly the
            stored value afterwards; parameters it lacks go to their defaults,
            skipped and excluded ones keep theirs. Refuses any thread but the
            message thread. */
        Outcome loadEntry (const Entry& entry);

        /** Renames a preset, rewriting its file under the new name's file name.
            Never replaces another preset. */
        Outcome renameEntry (const Entry& entry, const juce::String& typedName);

        Outcome deleteEntry (const Entry& entry);

        /** Opens the file browser at the preset folder, creating it if needed. */
        void showPresetFolder();

        /** The name of the user preset last loaded or saved; empty when none. */
        const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }

        /** Forgets the current user preset, e.g. when the host changed the program. */
        void clearCurrentPresetName();

    private:
        friend class PresetComboBox;

        /** The most the box lists: its three item ranges of 400 never overlap. */
        static constexpr std::size_t maxListedEntries = 400;

        Adapter adapter;
        juce::Component& editor;
        std::vector<Entry> entries;
        juce::String currentPresetName;
        std::vector<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);

        bool isCurrent (const Entry& entry) const;

        /** entries becomes the first presets of a fresh scan. */
        void rescanEntries();

        /** Loads entry index of the latest scan, reporting a failure in a
            dialog; an index beyond the entries does nothing. */
        void loadEntryAt (std::size_t index);

        void showTextDialog (const juce::String& title, const juce::String& message, const juce::String& initialText, const juce::String& buttonText, std::function<void (const juce::String&)> onAccept);
        void showConfirm (const juce::String& title, const juce::String& message, const juce::String& buttonText, std::function<void()> onConfirm);

        /** A failure report: the title names the action, the message is the outcome's. */
        void showMessage (const juce::String& title, const std::string& message);

        /** A dialog's operation has ended: reports a failure under the title,
            else runs onSuccess, if set. */
        void finishOperation (const Outcome& outcome, const juce::String& failureTitle, const std::function<void()>& onSuccess);

        juce::AlertWindow* makeDialog (const juce::String& title, const juce::String& message);

        JUCE_DECLARE_NON_COPYABLE (UserPresetMenu)
    };

    /** The normalised value a ranged parameter reports after being set to x. */
    float normalisedRoundTrip (const juce::RangedAudioParameter& parameter, float x);
}
