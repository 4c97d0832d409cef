// A value box of the editor as a plug-in's editor shows it in a host's window
// under a window manager that focuses the host's window at every click: the
// text field opened for typing takes clicks, a double-click and its text menu
// as in a window of its own, and still commits when the focus really goes.
#include "EditorInWindow.h"
#include "core/Parameters.h"
#include "editor/ExactKnob.h"
#include "kit/ParameterValueEntry.h"
#include "support/ClickToFocus.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

// The X headers come last: their macros break the framework's headers.
#include "WindowManagerStandIn.h"

namespace
{
    class ValueBoxInAHostsWindowOnScreen : public nerio::test::EditorInWindow
    {
    protected:
        void SetUp() override
        {
            EditorInWindow::SetUp();
            ASSERT_TRUE (windowManager.isAvailable());
            window.reset();
            frame.removeChildComponent (editor.get());

            hostWindow = windowManager.embed (*editor);
            clickToFocus = std::make_unique<nerio::test::ClickToFocus> (windowManager.frame(), hostWindow);
            ASSERT_TRUE (clickToFocus->isRunning());
            ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return editor->isShowing(); }));
            // The editor is not told where the window manager put the frame.
            int x = 0, y = 0;
            windowManager.screenPosition (hostWindow, x, y);
            origin = { x, y };

            // As a host hands its plug-in's editor the keys.
            editor->toFront (true);
            ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return editor->getPeer() != nullptr && editor->getPeer()->isFocused(); }));
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            nerio::test::pumpMessages (50);
            clickToFocus.reset();
            // Deleted on the screen, as a host deletes its plug-in's editor:
            // a box still open closes while its window is there.
            closeEditor();
            EditorInWindow::TearDown();
        }

        loom5::ui::ParameterValueEntry& box() { return knob (ParameterIds::predelay).getValueEntry(); }

        /** A point of the box (or of the field in it) on the screen, from its left edge. */
        juce::Point<int> onScreen (juce::Component& c, int fromLeft)
        {
            const auto area = editor->getLocalArea (&c, c.getLocalBounds());
            return origin + juce::Point<int> (area.getX() + fromLeft, area.getCentreY());
        }

        /** Clicks the box open and waits until the field takes the keys. */
        void open()
        {
            const auto pressesBefore = clickToFocus->presses();
            input.click (onScreen (box(), box().getWidth() / 2));
            ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return box().isEditing() && box().getEditor().hasKeyboardFocus (false); }));
            ASSERT_GT (clickToFocus->presses(), pressesBefore) << "the window manager never saw the click";
        }

        /** Still typing after the window system has had its say. */
        bool staysOpen()
        {
            nerio::test::pumpMessages (400);
            return box().isEditing() && box().getEditor().hasKeyboardFocus (false);
        }

        void typeThirtyFive()
        {
            input.key (XK_3);
            input.key (XK_5);
            ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return box().getEditor().getText() == "35"; }))
                << "the field shows \"" << box().getEditor().getText() << "\"";
        }

        nerio::test::WindowManagerStandIn windowManager;
        ::Window hostWindow = 0;
        std::unique_ptr<nerio::test::ClickToFocus> clickToFocus;
        juce::Point<int> origin;
    };

    TEST_F (ValueBoxInAHostsWindowOnScreen, AClickInsideTheOpenFieldPlacesTheCaretAndLeavesItOpen)
    {
        ASSERT_NO_FATAL_FAILURE (open());
        auto& field = box().getEditor();
        ASSERT_FALSE (field.getHighlightedRegion().isEmpty()) << "the box opens with its text selected";

        for (int click = 0; click < 3; ++click)
        {
            input.click (onScreen (field, 4 + click * 2));
            ASSERT_TRUE (staysOpen()) << "the click inside the field closed it, click " << click;
            EXPECT_TRUE (field.getHighlightedRegion().isEmpty()) << "the click placed no caret";
            EXPECT_EQ (field.getCaretPosition(), 0) << "the caret is not where the click was";
        }
    }

    // The host's window has the focus (the user was in another window, or
    // clicked the host's own controls): the click on the box brings the focus
    // to the editor only after the box has opened.
    TEST_F (ValueBoxInAHostsWindowOnScreen, AClickOnABoxWhileTheHostsWindowHasTheFocusOpensIt)
    {
        input.moveTo (origin.translated (editor->getWidth() + 20, editor->getHeight() + 20));
        windowManager.focus (hostWindow);
        ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                             { return ! editor->getPeer()->isFocused(); }));

        ASSERT_NO_FATAL_FAILURE (open());
        EXPECT_TRUE (staysOpen()) << "the box closed as its window got the focus";
        ASSERT_NO_FATAL_FAILURE (typeThirtyFive());
    }

    TEST_F (ValueBoxInAHostsWindowOnScreen, ADoubleClickOpensTheBoxForTyping)
    {
        input.moveTo (onScreen (box(), box().getWidth() / 2));
        input.tapWithoutWaiting();
        input.tapWithoutWaiting();
        ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                             { return box().isEditing(); }));
        EXPECT_TRUE (staysOpen()) << "the double-click opened the box and closed it again";

        // What is typed replaces the whole value, not the word the second
        // click landed on.
        ASSERT_NO_FATAL_FAILURE (typeThirtyFive());
        input.key (XK_Return);
        EXPECT_TRUE (nerio::test::pumpUntil ([this]
                                             { return ! box().isEditing(); }));
        EXPECT_FLOAT_EQ (box().getValue(), 35.0f);
    }

    TEST_F (ValueBoxInAHostsWindowOnScreen, ARightClickInsideTheOpenFieldGivesItsTextMenu)
    {
        ASSERT_NO_FATAL_FAILURE (open());
        input.click (onScreen (box().getEditor(), 6), 3);
        EXPECT_TRUE (nerio::test::pumpUntil ([]
                                             { return juce::Component::getCurrentlyModalComponent() != nullptr; }))
            << "no text menu opened";
        EXPECT_TRUE (box().isEditing()) << "the right-click ended the typing";
    }

    // Typing goes on until Return, or until the focus really goes: to another
    // control of the editor, or to another window.
    TEST_F (ValueBoxInAHostsWindowOnScreen, TheTypedValueIsCommittedWhenTheFocusReallyGoes)
    {
        nerio::test::WindowManagerStandIn otherClient;
        const auto otherWindow = otherClient.makeHostWindow (200, 100);

        // A window of this process, as another instance's editor is.
        juce::TextEditor otherEditor;
        otherEditor.setBounds (origin.x + editor->getWidth() + 40, origin.y, 200, 40);
        otherEditor.addToDesktop (0);
        otherEditor.setVisible (true);
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return otherEditor.isShowing(); }));

        const struct
        {
            const char* how;
            std::function<void()> leave;
        } cases[] = {
            { "Return", [&]
              { input.key (XK_Return); } },
            { "a click on another control", [&]
              { input.click (onScreen (knob (ParameterIds::size).getValueEntry(), 10)); } },
            { "another window focused", [&]
              { windowManager.focus (otherWindow); } },
            { "a click in another window of this process, which the window manager focuses first", [&]
              {
                  input.moveTo (otherEditor.getScreenBounds().getCentre());
                  windowManager.focus ((::Window) (std::uintptr_t) otherEditor.getWindowHandle());
                  input.tapWithoutWaiting();
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.how);
            knob (ParameterIds::size).getValueEntry().cancelEdit();
            windowManager.focus (hostWindow);
            ASSERT_NO_FATAL_FAILURE (open());
            ASSERT_NO_FATAL_FAILURE (typeThirtyFive());
            c.leave();
            EXPECT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return ! box().isEditing(); }))
                << "the box is still open";
            EXPECT_FLOAT_EQ (box().getValue(), 35.0f);

            auto& predelay = *processor->apvts.getParameter (ParameterIds::predelay);
            predelay.setValueNotifyingHost (predelay.getDefaultValue());
        }
    }
} // namespace
