#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TestEnvironment.h"

// JUCE's timers, value trees and parameter attachments need the message
// manager; the tests run on what becomes the message thread.
int main (int argc, char** argv)
{
    nerio::test::isolateUserFolders();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
