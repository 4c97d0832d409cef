#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TestEnvironment.h"

#include <filesystem>

// JUCE's timers, value trees and parameter attachments need the message
// manager; the tests run on what becomes the message thread.
int main (int argc, char** argv)
{
    const auto sandbox = nerio::test::isolateUserFolders();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    // Only ever the folder made for this run.
    if (sandbox.rfind ("/tmp/nerio-test-", 0) == 0)
    {
        std::error_code ignored;
        std::filesystem::remove_all (sandbox, ignored);
    }
    return result;
}
