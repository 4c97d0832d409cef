#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace loom5::ui::detail
{
    /** The process-wide user settings file ("TessanUI.settings" in the
        "Tessan Audio" folder of the user's configuration), shared by every
        editor window and the update check of one process, and by both
        deliverables on disk. Created on first use, destroyed when its last
        holder lets go.

        Read: getUserSettings(), then getBoolValue / getValue (default when
        there is no file). Write: getUserSettings(), setValue, then at once
        saveIfNeeded(), so a choice reaches the disk without waiting for the
        delayed save. */
    class SharedSettingsFile : public juce::ApplicationProperties
    {
    public:
        /** The live object, or a new one when none is alive. Safe from any
            thread, but a new object must be made on the message thread: it
            opens the file there, before any worker can write to it (asserted
            in debug builds). */
        static std::shared_ptr<SharedSettingsFile> getShared();

        /** Where the file lives: $XDG_CONFIG_HOME/Tessan Audio, or
            ~/.config/Tessan Audio when that variable is unset or not absolute. */
        static juce::File getSettingsFolder();
    };

    /** The settings keys: this list is the whole vocabulary of the file. */
    namespace settingsKeys
    {
        inline constexpr const char* showTooltips = "showTooltips";
        inline constexpr const char* reduceVisualEffects = "reduceVisualEffects";
        inline constexpr const char* checkForUpdates = "checkForUpdates";
    } // namespace settingsKeys

    /** One boolean setting, or its default when the settings or the file are missing. */
    bool readBoolSetting (const std::shared_ptr<SharedSettingsFile>& settings, const juce::String& key, bool defaultValue);

    /** One text setting, or its default when the settings, the file or the key are missing. */
    juce::String readTextSetting (const std::shared_ptr<SharedSettingsFile>& settings, const juce::String& key, const juce::String& defaultValue);

    /** Writes one value and saves at once; dropped when there is no user file. */
    void writeSetting (const std::shared_ptr<SharedSettingsFile>& settings, const juce::String& key, const juce::var& value);
} // namespace loom5::ui::detail
