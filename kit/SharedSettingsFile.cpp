#include "kit/SharedSettingsFile.h"

#include "platform/PosixFiles.h"

namespace loom5::ui::detail
{
    namespace
    {
        // Zero-initialised statics: usable before any constructor has run.
        juce::SpinLock sharedLock;
        std::weak_ptr<SharedSettingsFile> sharedSlot;

        juce::PropertiesFile::Options storageOptions()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "TessanUI";
            options.filenameSuffix = ".settings";
            // An absolute folder: the framework's Linux default would be a new
            // visible folder in the home folder; this keeps the file beside the
            // presets in the user's configuration folder.
            options.folderName = SharedSettingsFile::getSettingsFolder().getFullPathName();
            options.osxLibrarySubFolder = "Application Support";
            options.commonToAllUsers = false;
            options.ignoreCaseOfKeyNames = false;
            options.doNotSave = false;
            options.millisecondsBeforeSaving = 3000;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            options.processLock = nullptr;
            return options;
        }

        bool isAbsolute (const std::string& path) { return ! path.empty() && path.front() == '/'; }
    } // namespace

    juce::File SharedSettingsFile::getSettingsFolder()
    {
        auto base = tessan::platform::readEnvironment ("XDG_CONFIG_HOME");

        if (! isAbsolute (base))
        {
            const auto home = tessan::platform::readEnvironment ("HOME");
            base = isAbsolute (home) ? home + "/.config" : std::string ("~/.config");
        }

        return juce::File (juce::String::fromUTF8 (base.c_str())).getChildFile ("Tessan Audio");
    }

    std::shared_ptr<SharedSettingsFile> SharedSettingsFile::getShared()
    {
        const juce::SpinLock::ScopedLockType lock (sharedLock);

        if (auto alive = sharedSlot.lock())
            return alive;

        // A plain new, so the control block lives apart from the object.
        std::shared_ptr<SharedSettingsFile> created (new SharedSettingsFile());
        created->setStorageParameters (storageOptions());

        // The framework opens its files on the first getUserSettings without
        // a lock of its own, so a worker's first write racing the message
        // thread's first read could open them twice. They are opened here,
        // before anyone else can hold the object, and the object is made on
        // the message thread: the file is open before any worker writes it.
        jassert (juce::MessageManager::existsAndIsCurrentThread());
        created->getUserSettings();

        sharedSlot = created;
        return created;
    }

    bool readBoolSetting (const std::shared_ptr<SharedSettingsFile>& settings, const juce::String& key, bool defaultValue)
    {
        if (settings == nullptr)
            return defaultValue;

        if (auto* file = settings->getUserSettings())
            return file->getBoolValue (key, defaultValue);

        return defaultValue;
    }

    juce::String readTextSetting (const std::shared_ptr<SharedSettingsFile>& settings, const juce::String& key, const juce::String& defaultValue)
    {
        if (settings == nullptr)
            return defaultValue;

        if (auto* file = settings->getUserSettings())
            return file->getValue (key, defaultValue);

        return defaultValue;
    }

    void writeSetting (const std::shared_ptr<SharedSettingsFile>& settings, const juce::String& key, const juce::var& value)
    {
        if (settings == nullptr)
            return;

        if (auto* file = settings->getUserSettings())
        {
            file->setValue (key, value);
            file->saveIfNeeded();
        }
    }
} // namespace loom5::ui::detail
