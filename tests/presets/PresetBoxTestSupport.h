#pragma once

#include "presets/PresetTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

// Driving the preset box's popup and dialogs in a real window, as a user would:
// rows of the open popup are pressed through their accessibility actions (what
// a screen reader does), dialog buttons are clicked, keys are pressed in the
// dialog's window and text is typed into its field.
namespace nerio::test
{
    inline juce::Component* frontModal() { return juce::Component::getCurrentlyModalComponent (0); }

    /** The dialog in front, after waiting up to two seconds for one. */
    inline juce::AlertWindow* waitForDialog()
    {
        juce::AlertWindow* dialog = nullptr;
        pumpUntil ([&]
                           { return (dialog = dynamic_cast<juce::AlertWindow*> (frontModal())) != nullptr; },
                           2000);
        return dialog;
    }

    /** The texts of the rows a user can reach in the popup (or sub-menu) in
        front: items that can be chosen, sub-menus and headings. */
    inline juce::StringArray popupRowTexts()
    {
        juce::StringArray texts;

        if (auto* window = frontModal())
            for (auto* row : window->getChildren())
                if (auto* handler = row->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() != juce::AccessibilityRole::ignored)
                    texts.add (handler->getTitle());

        return texts;
    }

    /** Presses a row with this text in the popup (or sub-menu) in front: the
        first such row, or with occurrence 1 the second, and so on. */
    inline void pressPopupRow (const juce::String& text, int occurrence = 0)
    {
        auto* window = frontModal();
        ASSERT_NE (window, nullptr) << "no popup is open";

        for (auto* row : window->getChildren())
        {
            if (auto* handler = row->getAccessibilityHandler();
                handler != nullptr && handler->getTitle() == text && occurrence-- == 0)
            {
                EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press)) << text;
                return;
            }
        }

        FAIL() << "the popup has no row \"" << text << "\"";
    }

    /** The dialog's buttons as the user sees them, left to right. */
    inline std::vector<juce::TextButton*> dialogButtons (juce::AlertWindow& dialog)
    {
        std::vector<juce::TextButton*> buttons;

        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b)
                   { return a->getX() < b->getX(); });
        return buttons;
    }

    /** "title | message | [field text] | buttons", the field part only when
        the dialog has a text field. */
    inline std::string describeDialog (juce::AlertWindow& dialog)
    {
        // The framework keeps the message in a label for accessibility, after
        // the title.
        juce::String message;

        for (auto* child : dialog.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                message = label->getText().fromFirstOccurrenceOf (dialog.getName() + ". ", false, false);

        juce::StringArray buttonTexts;

        for (auto* button : dialogButtons (dialog))
            buttonTexts.add (button->getButtonText());

        auto text = dialog.getName() + " | " + message;

        if (auto* field = dialog.getTextEditor ("name"))
            text << " | [" << field->getText() << "]";

        return (text + " | " + buttonTexts.joinIntoString (", ")).toStdString();
    }

    /** Replaces the field's text by typing, one key at a time. */
    inline void typeIntoField (juce::AlertWindow& dialog, const juce::String& text)
    {
        auto* field = dialog.getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        field->selectAll();

        for (auto character : text)
            field->keyPressed (juce::KeyPress (static_cast<int> (character), {}, character));
    }

    /** Waits until the dialog is gone: its callback has run and it was deleted. */
    inline void waitUntilClosed (juce::Component::SafePointer<juce::AlertWindow> dialog)
    {
        EXPECT_TRUE (pumpUntil ([&]
                                        { return dialog == nullptr; }))
            << "the dialog closes";
    }

    inline void clickButton (juce::AlertWindow* dialog, const juce::String& text)
    {
        ASSERT_NE (dialog, nullptr) << "no dialog is open";
        const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
        const auto buttons = dialogButtons (*dialog);
        const auto found = std::find_if (buttons.begin(), buttons.end(), [&] (auto* button)
                                         { return button->getButtonText() == text; });
        ASSERT_NE (found, buttons.end()) << "no button \"" << text << "\"";

        (*found)->triggerClick();
        waitUntilClosed (safeDialog);
    }

    /** A key pressed while the dialog's window is in front. */
    inline void pressKey (juce::AlertWindow* dialog, const juce::KeyPress& key)
    {
        ASSERT_NE (dialog, nullptr) << "no dialog is open";
        ASSERT_NE (dialog->getPeer(), nullptr);
        const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
        dialog->getPeer()->handleKeyPress (key);
        waitUntilClosed (safeDialog);
    }

    /** Collects what is written to the standard error stream (the framework's
        assertion reports go there) into a file while it exists, and passes it
        on to the real stream afterwards. The file stays behind if the process
        dies meanwhile. */
    class StderrCapture
    {
    public:
        explicit StderrCapture (std::string filePath) : path (std::move (filePath))
        {
            std::fflush (stderr);
            std::cerr.flush();
            saved = ::dup (2);
            const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2 (fd, 2);
            ::close (fd);
        }

        ~StderrCapture() { finish(); }

        /** Stops capturing; everything written so far. */
        std::string finish()
        {
            if (saved >= 0)
            {
                std::fflush (stderr);
                std::cerr.flush();
                ::dup2 (saved, 2);
                ::close (saved);
                saved = -1;
                captured = readBytes (path).value_or ("");
                std::cerr << captured;
            }

            return captured;
        }

    private:
        std::string path;
        int saved = -1;
        std::string captured;
    };
} // namespace nerio::test
