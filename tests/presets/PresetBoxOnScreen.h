#pragma once

#include "core/NerioReverbAudioProcessor.h"
#include "presets/PresetBoxTestSupport.h"
#include "presets/PresetComboBox.h"
#include "presets/PresetTestSupport.h"
#include "presets/UserPresetMenu.h"
#include "support/RealInput.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>

namespace nerio::test
{
    /** The owner of a preset box, as the editor will be: a window on the desktop
        with its own look-and-feel, a menu for a real processor whose presets
        live in a folder of their own, and the box inside the window with a
        short list of programs of its own. */
    struct PresetBoxOnScreen : ::testing::Test
    {
        TemporaryFolder folder;
        NerioReverbAudioProcessor processor;
        std::unique_ptr<juce::LookAndFeel_V4> lookAndFeel;
        std::unique_ptr<juce::Component> editor;
        std::unique_ptr<tessan::presets::UserPresetMenu> menu;
        std::unique_ptr<tessan::presets::PresetComboBox> box;
        int changes = 0;
        juce::StringArray loadedNames;

        void SetUp() override { openOwner(); }

        void TearDown() override
        {
            closeOwner();
            pumpMessages();
        }

        void openOwner()
        {
            closeOwner();
            lookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
            editor = std::make_unique<juce::Component>();
            editor->setLookAndFeel (lookAndFeel.get());

            auto adapter = processor.makeUserPresetAdapter();
            adapter.folderOverrides = { folder.path };
            menu = std::make_unique<tessan::presets::UserPresetMenu> (std::move (adapter), *editor);
            menu->onPresetLoaded = [this] (const juce::String& name)
            { loadedNames.add (name); };

            box = std::make_unique<tessan::presets::PresetComboBox>();
            box->addItem ("Default", 1);
            box->addSectionHeading ("Halls");
            box->addItem ("Warm Hall", 2);
            box->addItem ("Big Hall", 3);
            box->setSelectedId (1, juce::dontSendNotification);
            box->menu = menu.get();
            box->onChange = [this]
            { ++changes; };

            editor->setBounds (100, 100, 600, 400);
            box->setBounds (20, 20, 200, 28);
            editor->addAndMakeVisible (*box);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        /** In the order the editor goes away: its look-and-feel unset first,
            then the box, the menu, the window and the look-and-feel itself. */
        void closeOwner()
        {
            if (editor != nullptr)
                editor->setLookAndFeel (nullptr);

            box.reset();
            menu.reset();
            editor.reset();
            lookAndFeel.reset();
        }

        /** Opens the box's popup and chooses a row, in a sub-menu when given. */
        void choose (const juce::String& row, int occurrence = 0)
        {
            box->showPopup();
            pressPopupRow (row, occurrence);
            pumpMessages();
        }

        void chooseIn (const juce::String& subMenu, const juce::String& row)
        {
            box->showPopup();
            pressPopupRow (subMenu);
            pressPopupRow (row);
            pumpMessages();
        }

        /** Types into the dialog in front with real keys (letters and spaces)
            and presses Return, as a user does; waits until it closed. */
        void typeAndAccept (RealInput& input, const juce::String& text)
        {
            auto* dialog = waitForDialog();
            ASSERT_NE (dialog, nullptr);
            const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
            pumpUntil ([&]
                       { return dialog->getPeer() != nullptr && dialog->getPeer()->isFocused(); });
            // The pointer over the dialog: without a window manager the keys go
            // to the window under it.
            input.moveTo (dialog->getScreenBounds().getCentre().withY (dialog->getScreenY() + 8));

            for (auto c : text)
            {
                if (c == ' ')
                    input.key (XK_space);
                else if (juce::CharacterFunctions::isUpperCase (c))
                    input.key ((unsigned long) (XK_a + (juce::CharacterFunctions::toLowerCase (c) - 'a')), { XK_Shift_L });
                else
                    input.key ((unsigned long) (XK_a + (c - 'a')));
            }
            input.key (XK_Return);
            waitUntilClosed (safeDialog);
        }

        juce::RangedAudioParameter& size() { return *processor.apvts.getParameter ("size"); }

        /** Sets size; the value it then reports. */
        float setSize (float value)
        {
            size().setValueNotifyingHost (value);
            return size().getValue();
        }
    };
} // namespace nerio::test
