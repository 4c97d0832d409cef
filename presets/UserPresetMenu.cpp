/*
 * Connects a plug-in's parameters to preset files for the preset menu. Each action builds a fresh
 * PresetLibrary from the adapter's product code and folders, so folder changes are seen at once.
 * Saving captures the processor's parameters and extras, validates the name and builds the whole
 * text before any file is touched. Loading confines the path, parses the file and sets parameters
 * on the message thread between the adapter's beforeLoad and afterLoad hooks. Rename, delete and
 * rescan work on Entry values from listPresets, and currentPresetName is set by successful saves
 * and loads and kept in step by rename and delete.
 */
#include "presets/UserPresetMenu.h"

#include "platform/FileOperations.h"
#include "platform/PosixFiles.h"
#include "platform/ShowFolder.h"
#include "presets/AtomicFileWriter.h"
#include "presets/JuceText.h"
#include "presets/PresetFolders.h"
#include "presets/PresetFormat.h"
#include "presets/PresetNames.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace tessan::presets
{
    namespace
    {
        // Each step tries one float up and one down, so up to eight neighbours of the target are
        // tried.
        constexpr int exactValueSearchSteps = 4;

        /** The value to send so that the parameter reports exactly u afterwards,
            when a float within a few steps of u does that; else u itself. */
        float valueReportingExactly (const juce::RangedAudioParameter& parameter, float u)
        {
            // When u survives conversion to the real range, snapping and conversion back
            // unchanged, it is sent as is; otherwise the nearest floats are tried outward, up
            // before down at each distance.
            if (normalisedRoundTrip (parameter, u) == u)
                return u;

            auto up = u, down = u;

            for (int step = 0; step < exactValueSearchSteps; ++step)
            {
                up = std::nextafter (up, 1.0f);
                down = std::nextafter (down, 0.0f);

                if (normalisedRoundTrip (parameter, up) == u)
                    return up;

                if (normalisedRoundTrip (parameter, down) == u)
                    return down;
            }

            // When no near float reads back exactly, the stored value is sent unchanged.
            return u;
        }
    }

    float normalisedRoundTrip (const juce::RangedAudioParameter& parameter, float x)
    {
        const auto& range = parameter.getNormalisableRange();
        // The input is clamped to 0..1 before conversion, so an out-of-range value is compared in
        // its clamped form.
        const auto real = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, x));
        return range.convertTo0to1 (range.snapToLegalValue (range.snapToLegalValue (real)));
    }

    UserPresetMenu::UserPresetMenu (Adapter adapterToUse, juce::Component& editorComponent)
        : adapter (std::move (adapterToUse)), editor (editorComponent)
    {
    }

    PresetLibrary UserPresetMenu::makeLibrary() const
    {
        // Overrides, when given, replace the candidate folders entirely rather than being added to
        // them.
        return { adapter.productCode,
                 adapter.folderOverrides.empty() ? presetFolderCandidates (adapter.productName)
                                                 : adapter.folderOverrides };
    }

    std::vector<juce::AudioProcessorParameterWithID*> UserPresetMenu::collectParameters() const
    {
        std::vector<juce::AudioProcessorParameterWithID*> result;
        const auto* bypass = adapter.processor.getBypassParameter();

        for (auto* parameter : adapter.processor.getParameters())
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);

            // Parameters without an ID cannot be stored, and bypass is left out so that loading a
            // preset never changes it.
            if (withId == nullptr || parameter == bypass)
                continue;

            const auto id = toUtf8 (withId->paramID);

            // An ID the format would refuse is dropped here so writePresetText does not fail on
            // it; the order follows the processor's parameter list.
            if (std::find (adapter.excludedParameterIds.begin(), adapter.excludedParameterIds.end(), id)
                    == adapter.excludedParameterIds.end()
                 && isValidParameterId (id))
                result.push_back (withId);
        }

        return result;
    }

    Preset UserPresetMenu::capturePreset (const std::string& name) const
    {
        Preset preset { adapter.productCode, name, {}, {} };

        // getValue gives normalised values, which loadEntry sends back through
        // setValueNotifyingHost.
        for (auto* parameter : collectParameters())
            preset.parameters.push_back ({ toUtf8 (parameter->paramID), parameter->getValue() });

        if (adapter.writeExtras)
            adapter.writeExtras (preset);

        return preset;
    }

    Outcome UserPresetMenu::savePreset (const juce::String& typedName, bool overwrite)
    {
        const auto library = makeLibrary();
        // The name is captured untrimmed; it is validated and replaced by its trimmed form below.
        auto preset = capturePreset (toUtf8 (typedName));

        // writeExtras may change the preset, so its product code is checked against the library's.
        if (preset.product != library.getProductCode())
            return Outcome::failure (codes::otherProduct, messages::otherProduct);

        std::string trimmed;

        if (auto check = validatePresetName (preset.name, trimmed); check.failed())
            return check;

        preset.name = trimmed;
        std::string text;

        // The text is built in full before the disk is touched, so a preset over the format's
        // limits leaves no file behind.
        if (auto written = writePresetText (preset, text); written.failed())
            return written;

        if (library.getFolders().empty())
            return Outcome::failure (codes::noFolder, messages::noFolder);

        // Without overwrite, a name held by a file in any folder, in any ASCII letter case, is
        // refused and reported with the name stored in that file.
        if (Entry existing; ! overwrite && library.findByName (trimmed, existing))
            return Outcome::failure (codes::nameTaken, messages::nameTaken (existing.name));

        // An existing file of this name in another letter case is replaced in
        // place, so one preset never becomes two files.
        const bool saved = std::any_of (library.getFolders().begin(), library.getFolders().end(),
                                        [&] (const std::string& folder)
                                        {
                                            // Folders are tried in priority order and any_of stops
                                            // at the first successful write, so a later folder is
                                            // used only when the earlier ones cannot be written.
                                            return writeFileAtomically (presetPathInFolder (folder, trimmed), text);
                                        });

        if (! saved)
            return Outcome::failure (codes::fileOperationFailed, messages::writeFailed);

        currentPresetName = fromUtf8 (trimmed);

        if (onPresetsChanged)
            onPresetsChanged();

        return Outcome::success();
    }

    Outcome UserPresetMenu::loadEntry (const Entry& entry)
    {
        Preset preset;

        if (auto loaded = makeLibrary().loadPreset (entry.path, preset); loaded.failed())
            return loaded;

        // loadPreset already checks the product while parsing; this repeats the test against the
        // adapter's code.
        if (preset.product != adapter.productCode)
            return Outcome::failure (codes::otherProduct, messages::otherProduct);

        // Asking for the message thread must not create a message manager here.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return Outcome::failure (codes::wrongThread, messages::wrongThread);

        if (adapter.beforeLoad)
            adapter.beforeLoad();

        // Parameters are set only after the thread check, so a refused load changes nothing.
        for (auto* parameter : collectParameters())
        {
            const auto id = toUtf8 (parameter->paramID);

            if (adapter.skipParameterOnLoad && adapter.skipParameterOnLoad (id))
                continue;

            const auto stored = std::find_if (preset.parameters.begin(), preset.parameters.end(),
                                              [&id] (const ParameterValue& p) { return p.id == id; });
            // A parameter absent from the file returns to its default, so a preset saved before a
            // parameter existed still sets every parameter. The linear search runs once per
            // parameter.
            const auto target = juce::jlimit (0.0f, 1.0f, stored != preset.parameters.end() ? stored->value
                                                                                             : parameter->getDefaultValue());

            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                parameter->setValueNotifyingHost (valueReportingExactly (*ranged, target));
            else
                parameter->setValueNotifyingHost (target);
        }

        if (adapter.readExtras)
            adapter.readExtras (preset);

        if (adapter.afterLoad)
            adapter.afterLoad();

        currentPresetName = fromUtf8 (preset.name);

        if (onPresetLoaded)
            onPresetLoaded (currentPresetName);

        return Outcome::success();
    }

    Outcome UserPresetMenu::renameEntry (const Entry& entry, const juce::String& typedName)
    {
        const auto library = makeLibrary();
        Preset preset;

        // Loading first refuses damaged files and those of other products, so only valid presets
        // are rewritten under a new name.
        if (auto loaded = library.loadPreset (entry.path, preset); loaded.failed())
            return loaded;

        std::string trimmed;

        if (auto check = validatePresetName (toUtf8 (typedName), trimmed); check.failed())
            return check;

        std::string oldPath;

        if (! library.resolvePresetPath (entry.path, oldPath))
            return Outcome::failure (codes::notOurs, messages::notOurs);

        const auto folder = std::filesystem::path (oldPath).parent_path().string();
        // The renamed file stays in the folder the old one was in.
        const auto newPath = presetPathInFolder (folder, trimmed);

        // "Same file" by identity, not by spelling: a case-only rename, or a
        // name with the same file name, rewrites the file in place.
        const bool sameFile = newPath == oldPath || platform::isSameFile (newPath, oldPath);

        // A match is a clash only if it is not the file being renamed, which can be found under
        // another spelling on a case-insensitive file system.
        if (Entry existing; ! sameFile && library.findByName (trimmed, existing)
                             && ! platform::isSameFile (existing.path, oldPath))
            return Outcome::failure (codes::nameTaken, messages::nameTaken (existing.name));

        preset.name = trimmed;
        std::string text;

        if (auto written = writePresetText (preset, text); written.failed())
            return written;

        if (newPath.empty() || std::filesystem::path (newPath).filename().empty())
            return Outcome::failure (codes::badName, messages::unusableFileName);

        // The new file is written before the old one is removed, so a failed write leaves the
        // preset as it was.
        if (! writeFileAtomically (newPath, text))
            return Outcome::failure (codes::fileOperationFailed, messages::renameFailed);

        if (! sameFile)
            platform::fileOperations().remove (oldPath);

        if (isCurrent (entry))
            currentPresetName = fromUtf8 (trimmed);

        if (onPresetsChanged)
            onPresetsChanged();

        return Outcome::success();
    }

    Outcome UserPresetMenu::deleteEntry (const Entry& entry)
    {
        std::string path;

        // Only a regular preset file directly inside a library folder can be deleted; other paths
        // are refused before anything is removed.
        if (! makeLibrary().resolvePresetPath (entry.path, path))
            return Outcome::failure (codes::notOurs, messages::notOurs);

        if (platform::fileOperations().remove (path) != 0)
            return Outcome::failure (codes::fileOperationFailed, messages::deleteFailed);

        if (isCurrent (entry))
            currentPresetName.clear();

        if (onPresetsChanged)
            onPresetsChanged();

        return Outcome::success();
    }

    void UserPresetMenu::showPresetFolder()
    {
        const auto folders = makeLibrary().getFolders();

        if (folders.empty())
            return;

        const auto existing = std::find_if (folders.begin(), folders.end(), [] (const std::string& folder)
        {
            return platform::pathTypeWithoutFollowing (folder) == platform::PathType::directory;
        });

        // The first existing folder is shown; when none exists, the first candidate is created and
        // shown.
        const auto& folder = existing != folders.end() ? *existing : folders.front();
        std::error_code error;

        // create_directories also makes missing parent folders; if it fails, nothing is shown.
        if (! std::filesystem::is_directory (folder, error))
            std::filesystem::create_directories (folder, error);

        // Never through a shell: the folder's name is outside text.
        if (std::filesystem::is_directory (folder, error))
            platform::showFolderInFileBrowser (folder);
    }

    void UserPresetMenu::clearCurrentPresetName()
    {
        currentPresetName.clear();
    }

    void UserPresetMenu::rescanEntries()
    {
        entries = makeLibrary().listPresets();

        // listPresets already caps at 1000; the menu's own maxListedEntries limit is applied on
        // top.
        if (entries.size() > maxListedEntries)
            entries.resize (maxListedEntries);
    }

    bool UserPresetMenu::isCurrent (const Entry& entry) const
    {
        // An empty current name never matches, so nothing is current after a delete or clear;
        // names are compared exactly, letter case included.
        return currentPresetName.isNotEmpty() && currentPresetName == fromUtf8 (entry.name);
    }
}
