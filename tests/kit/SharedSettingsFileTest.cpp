/*
 * Tests the shared settings file and its helpers. It covers where the file lives and that one
 * object is shared while a reference is held. It checks that writes reach the disk at once as the
 * framework's XML property file, that a missing or truncated file falls back to defaults, and that
 * booleans come from the integer value of their text. It also checks that a worker thread can
 * write while the message thread reads.
 */
#include "kit/SharedSettingsFile.h"

#include <gtest/gtest.h>

#include <thread>

using loom5::ui::detail::readBoolSetting;
using loom5::ui::detail::SharedSettingsFile;
using loom5::ui::detail::writeSetting;

namespace
{
    juce::File settingsFile()
    {
        // The same path the settings object writes to, so the tests can inspect and delete it.
        return SharedSettingsFile::getSettingsFolder().getChildFile ("TessanUI.settings");
    }

    struct SharedSettingsFileTest : ::testing::Test
    {
        // Deleting before and after each test makes every test start with no file and leave none
        // behind.
        void SetUp() override { settingsFile().deleteFile(); }
        void TearDown() override { settingsFile().deleteFile(); }
    };
} // namespace

TEST_F (SharedSettingsFileTest, LivesInTheUserConfigurationFolder)
{
    // The expected folder comes from XDG_CONFIG_HOME, so this test follows whatever that variable
    // holds.
    const auto expected = juce::File (juce::String (std::getenv ("XDG_CONFIG_HOME"))).getChildFile ("Tessan Audio");
    EXPECT_EQ (SharedSettingsFile::getSettingsFolder(), expected);
}

TEST_F (SharedSettingsFileTest, OneObjectWhileHeldAndANewOneThatReadsTheSavedValues)
{
    {
        auto first = SharedSettingsFile::getShared();
        // While first is held, getShared hands back the same object.
        EXPECT_EQ (first, SharedSettingsFile::getShared());

        EXPECT_TRUE (readBoolSetting (first, "showTooltips", true));
        writeSetting (first, "showTooltips", false);

        // Saved at once, in the framework's XML property format.
        ASSERT_TRUE (settingsFile().existsAsFile());
        const auto xml = juce::parseXML (settingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
        EXPECT_EQ (xml->getChildByAttribute ("name", "showTooltips")->getStringAttribute ("val"), "0");
    }

    // First has gone out of scope, so this read reflects the false saved to the file above.
    auto second = SharedSettingsFile::getShared();
    EXPECT_FALSE (readBoolSetting (second, "showTooltips", true));
}

TEST_F (SharedSettingsFileTest, DefaultsWhenTheFileIsMissingOrDamaged)
{
    EXPECT_TRUE (readBoolSetting (SharedSettingsFile::getShared(), "checkForUpdates", true));
    EXPECT_FALSE (readBoolSetting (SharedSettingsFile::getShared(), "reduceVisualEffects", false));

    ASSERT_TRUE (settingsFile().create().wasOk());
    // Truncated XML cannot be parsed, and the read falls back to its default.
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"checkFor"));
    auto settings = SharedSettingsFile::getShared();
    EXPECT_TRUE (readBoolSetting (settings, "checkForUpdates", true));
}

TEST_F (SharedSettingsFileTest, BooleansReadThroughTheIntegerValueOfTheirText)
{
    struct Case
    {
        const char* stored;
        bool expected;
    };
    // The text goes through its integer value: "7" is true, while "" and "yes" read as 0 and so
    // false.
    const Case cases[] { { "1", true }, { "7", true }, { "0", false }, { "", false }, { "yes", false } };

    for (const auto& c : cases)
    {
        auto settings = SharedSettingsFile::getShared();
        writeSetting (settings, "showTooltips", juce::String (c.stored));
        EXPECT_EQ (readBoolSetting (settings, "showTooltips", true), c.expected) << c.stored;
    }
}

TEST_F (SharedSettingsFileTest, AWorkerWritesTheFileTheMessageThreadOpened)
{
    auto settings = SharedSettingsFile::getShared();
    EXPECT_TRUE (readBoolSetting (settings, "checkForUpdates", true));

    // The update check saves its answer from its own thread while the
    // message thread goes on reading.
    std::thread worker ([settings]
                        {
        for (int i = 0; i < 50; ++i)
            writeSetting (settings, "updates.Nrv1.checkedAt", juce::String (1000 + i)); });

    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE (readBoolSetting (settings, "checkForUpdates", true));

    worker.join();

    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByAttribute ("name", "updates.Nrv1.checkedAt"), nullptr);
    // The last of the 50 writes is 1000 + 49, and it is found both on disk and in memory.
    EXPECT_EQ (xml->getChildByAttribute ("name", "updates.Nrv1.checkedAt")->getStringAttribute ("val"), "1049");
    EXPECT_EQ (settings->getUserSettings()->getValue ("updates.Nrv1.checkedAt"), "1049");
}
