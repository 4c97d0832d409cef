// The built VST3 bundle's editor inside a host's window on the test display.

#include "editor/EditorSizeLimits.h"
#include "host/HostedPlugin.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

// A host that remembers the editor's size from a larger screen asks for it
// again: the plug-in answers with the largest size this display holds.
TEST (VST3EditorOnScreen, AHostAskingForTheDesignMaximumGetsWhatTheDisplayHolds)
{
    // What the plug-in leaves for a host's own frame, title and tool bars.
    const auto hostAllowance = nerio::ui::EditorSizeLimits::hostWindowAllowance();
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (userArea.getWidth() >= 1650 + hostAllowance.getLeftAndRight() && userArea.getHeight() >= 1110 + hostAllowance.getTopAndBottom())
        GTEST_SKIP() << "this display holds the design maximum";

    nerio::test::HostedPlugin hosted;
    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), 1100);

    // The host's window: the plug-in's view is attached once it is on the screen.
    juce::Component window;
    window.setBounds (userArea.getX(), userArea.getY(), editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);
    nerio::test::pumpUntil ([&]
                            { return window.isShowing(); });
    nerio::test::pumpMessages (300);

    editor->setSize (1650, 1110);
    nerio::test::pumpMessages (300);

    EXPECT_LE (editor->getWidth() + hostAllowance.getLeftAndRight(), userArea.getWidth());
    EXPECT_LE (editor->getHeight() + hostAllowance.getTopAndBottom(), userArea.getHeight());
    EXPECT_GE (editor->getHeight() + hostAllowance.getTopAndBottom(), userArea.getHeight() - 1) << "it still uses the display";
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1100.0 / 740.0, 0.003);

    hosted.instance().editorBeingDeleted (editor.get());
    editor.reset();
    window.removeFromDesktop();
    nerio::test::pumpMessages (30);
}
