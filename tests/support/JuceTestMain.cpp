#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "presets/PresetFolders.h"
#include "support/BareXDisplay.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
    /** Stops the run at once if the product's preset folder would resolve
        outside the test's own home: a test must never touch the user's presets. */
    void requirePresetFolderInside (const std::string& root, const char* when)
    {
        for (const auto& folder : tessan::presets::presetFolderCandidates ("Nerio Reverb"))
        {
            if (folder.rfind (root + "/", 0) != 0)
            {
                std::fprintf (stderr, "FATAL (%s): the preset folder \"%s\" lies outside the test home \"%s\"\n",
                              when, folder.c_str(), root.c_str());
                std::abort();
            }
        }
    }

    class PresetFolderGuard : public ::testing::EmptyTestEventListener
    {
    public:
        explicit PresetFolderGuard (std::string testRoot) : root (std::move (testRoot)) {}

        void OnTestStart (const ::testing::TestInfo& test) override { requirePresetFolderInside (root, test.name()); }
        void OnTestEnd (const ::testing::TestInfo& test) override { requirePresetFolderInside (root, test.name()); }

    private:
        std::string root;
    };
}

// JUCE's timers, value trees and parameter attachments need the message
// manager; the tests run on what becomes the message thread.
int main (int argc, char** argv)
{
    const auto root = nerio::test::isolateUserFolders();
    requirePresetFolderInside (root, "start");

    // Outlives the framework's own connection to the display.
    const nerio::test::BareXDisplay display;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append (new PresetFolderGuard (root));
        result = RUN_ALL_TESTS();
    }

    // Each run gets a fresh home; leave nothing behind in /tmp, and only ever
    // remove the folder made for this run.
    if (root.rfind ("/tmp/nerio-test-", 0) == 0)
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }
    return result;
}
