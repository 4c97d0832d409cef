#pragma once

#include "EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/RealInput.h"

#include <memory>

namespace nerio::test
{
    /** The editor in a host's window on the screen, the pointer in the
        display's corner outside the window (no control hovered), and real
        pointer and key events at hand. */
    class EditorInWindow : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            window = std::make_unique<DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
            ASSERT_TRUE (editor->isShowing());
            ASSERT_TRUE (input.isAvailable());
            input.moveTo ({ 2, 2 });
        }

        void TearDown() override
        {
            closeEditor();
            window.reset();
            processor.reset();
        }

        juce::Component frame;
        std::unique_ptr<DesktopWindow> window;
        RealInput input;
    };
} // namespace nerio::test
