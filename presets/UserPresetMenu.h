#pragma once

#include "presets/Adapter.h"
#include "presets/Outcome.h"
#include "presets/Preset.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string>
#include <vector>

namespace juce { class Component; }

namespace tessan::presets
{
    /** The user-preset side of the preset box: owns the product's adapter and
        the name of the current user preset, and carries out saving, loading,
        renaming, deleting and showing the folder. Message thread only. */
    class UserPresetMenu
    {
    public:
        /** editor: the window the menu's dialogs belong to. */
        UserPresetMenu (Adapter adapter, juce::Component& editor);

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
        Adapter adapter;
        juce::Component& editor;
        juce::String currentPresetName;

        bool isCurrent (const Entry& entry) const;
    };

    /** The normalised value a ranged parameter reports after being set to x. */
    float normalisedRoundTrip (const juce::RangedAudioParameter& parameter, float x);
}
