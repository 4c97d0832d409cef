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

#include <memory>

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
} // namespace
