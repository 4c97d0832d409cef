// The editor's menus and its update card as a user meets them on the screen:
// tooltips while a menu is open, and how the update card lets itself be
// closed. (What a closed menu leaves on the screen shows only under a window
// manager: the user scenarios check it.)
#include "EditorInWindow.h"
#include "core/Parameters.h"
#include "editor/LightField.h"
#include "editor/TabTipSelector.h"
#include "editor/UpdateNoticeHost.h"
#include "kit/GlassTooltips.h"
#include "kit/SharedSettingsFile.h"
#include "presets/PresetBoxTestSupport.h"
#include "updates/Checker.h"
#include "updates/CheckerTestSupport.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// The X headers come last: their macros break the framework's headers.
#include "WindowManagerStandIn.h"

namespace
{
    /** The editor in a window; a menu left open is closed first at the end. */
    class EditorMenusOnScreen : public nerio::test::EditorInWindow
    {
    protected:
        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            nerio::test::pumpMessages (50);
            EditorInWindow::TearDown();
        }

        juce::Point<int> centreOf (juce::Component& c) { return c.getScreenBounds().getCentre(); }
    };

    TEST_F (EditorMenusOnScreen, ATooltipHidesWhenAMenuOpens)
    {
        auto& field = find<LightField>();
        auto* tips = &find<loom5::ui::GlassTooltipWindow>();
        input.moveTo (centreOf (field));
        ASSERT_TRUE (nerio::test::pumpUntil ([tips]
                                             { return tips->isVisible(); },
                                             3000));

        // Opened from the keyboard; then the pointer rests on the menu.
        find<tessan::presets::PresetComboBox>().showPopup();
        ASSERT_TRUE (nerio::test::pumpUntil ([]
                                             { return nerio::test::frontModal() != nullptr; }));
        input.moveTo (centreOf (*nerio::test::frontModal()));
        nerio::test::pumpMessages (1000);
        EXPECT_FALSE (tips->isVisible());
    }

    /** The editor with a stored answer naming a newer release: its update
        chip shows from the first refresh. */
    class EditorUpdateCardOnScreen : public EditorMenusOnScreen
    {
    protected:
        void SetUp() override
        {
            nerio::test::CheckerTest::settingsFile().deleteFile();
            {
                const auto settings = loom5::ui::detail::SharedSettingsFile::getShared();
                const auto key = [] (const char* name)
                { return tessan::updates::Checker::settingsKeyFor (nerio::ui::UpdateNoticeHost::productCode, name); };
                loom5::ui::detail::writeSetting (settings, key ("latest"), juce::String ("99.0.0"));
                loom5::ui::detail::writeSetting (settings, key ("checkedAt"), juce::String (juce::Time::currentTimeMillis()));
            }
            EditorMenusOnScreen::SetUp();
        }

        void TearDown() override
        {
            EditorMenusOnScreen::TearDown();
            nerio::test::CheckerTest::settingsFile().deleteFile();
        }
    };

    TEST_F (EditorUpdateCardOnScreen, EscapeOrAClickOutsideClosesTheCardAndTheClickGoesNoFurther)
    {
        auto& host = *editor->getUpdateNoticeHost();
        auto& chip = host.getNotice().getStatusText();
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return chip.isShowing(); }));
        const auto open = [&]
        {
            input.click (centreOf (chip));
            ASSERT_TRUE (host.isCardOpen());
        };

        open();
        input.key (XK_Escape);
        EXPECT_FALSE (host.isCardOpen());

        // The click lands on CATH in the space selector, outside the card.
        auto& spaces = find<nerio::ui::TabTipSelector> ([] (nerio::ui::TabTipSelector& s)
                                                        { return s.getName() == "SPACE"; });
        const auto cath = spaces.localPointToGlobal (juce::Point<int> (spaces.getWidth() * 11 / 16, spaces.getHeight() / 2));
        auto& space = *processor->apvts.getParameter (ParameterIds::space);
        const auto spaceBefore = space.getValue();

        open();
        input.click (cath);
        EXPECT_FALSE (host.isCardOpen());
        EXPECT_EQ (space.getValue(), spaceBefore);

        // With the card closed, the same click chooses CATH.
        input.click (cath);
        EXPECT_NE (space.getValue(), spaceBefore);
    }

    /** The same editor in a host's top-level window, as a plug-in is shown,
        under a window manager that frames that window and focuses it as it
        maps it and as it is clicked: the X focus stays on the host's window,
        so no component of the editor holds the focus, and keys reach the
        editor only because the pointer is over it. */
    class EditorUpdateCardInAHostsWindowOnScreen : public EditorUpdateCardOnScreen
    {
    protected:
        void SetUp() override
        {
            EditorUpdateCardOnScreen::SetUp();
            ASSERT_TRUE (windowManager.isAvailable());
            window.reset();
            frame.removeChildComponent (editor.get());

            hostWindow = windowManager.makeHostWindow (editor->getWidth(), editor->getHeight());
            windowManager.manage (hostWindow);
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0, reinterpret_cast<void*> ((std::uintptr_t) hostWindow));
            editor->setVisible (true);
            windowManager.focus (hostWindow);
            ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return editor->isShowing(); }));
        }

        void TearDown() override
        {
            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();
            EditorUpdateCardOnScreen::TearDown();
        }

        nerio::test::WindowManagerStandIn windowManager;
        ::Window hostWindow = 0;
    };

    TEST_F (EditorUpdateCardInAHostsWindowOnScreen, EscapeClosesTheCardAndFirstTheSheetOverIt)
    {
        auto& host = *editor->getUpdateNoticeHost();
        auto& chip = host.getNotice().getStatusText();
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return chip.isShowing(); }));
        int x = 0, y = 0;
        windowManager.screenPosition (hostWindow, x, y);
        const auto open = [&]
        {
            input.click (chip.getBoundsInParent().getCentre().translated (x, y));
            ASSERT_TRUE (host.isCardOpen());
            windowManager.focus (hostWindow);
            ASSERT_TRUE (nerio::test::pumpUntil ([]
                                                 { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }));
        };

        ASSERT_NO_FATAL_FAILURE (open());
        input.key (XK_Escape);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! host.isCardOpen(); }));

        // The sheet opened over the card goes first.
        ASSERT_NO_FATAL_FAILURE (open());
        input.key (XK_question, { XK_Shift_L });
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return editor->getShortcutSheet() != nullptr && editor->getShortcutSheet()->isVisible(); }));
        input.key (XK_Escape);
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! editor->getShortcutSheet()->isVisible(); }));
        EXPECT_TRUE (host.isCardOpen()) << "Escape closed the card under the sheet";
        input.key (XK_Escape);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! host.isCardOpen(); }));
    }
} // namespace
