// The editor's menus and its update card as a user meets them on the screen:
// tooltips while a menu is open, the window redrawn where a popup closed by a
// choice was, and how the update card lets itself be closed.
#include "EditorInWindow.h"
#include "EditorTestAccess.h"
#include "core/Parameters.h"
#include "editor/LightField.h"
#include "editor/TabTipSelector.h"
#include "editor/UpdateNoticeHost.h"
#include "kit/GlassTooltips.h"
#include "kit/ParameterValueEntry.h"
#include "kit/SharedSettingsFile.h"
#include "presets/PresetBoxTestSupport.h"
#include "support/ImageDifference.h"
#include "updates/Checker.h"
#include "updates/CheckerTestSupport.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <poll.h>
#include <vector>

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

        /** Whether the screen shows in this area what the editor paints there. */
        bool showsTheEditor (juce::Rectangle<int> screenArea)
        {
            const auto shown = input.screenPixels (screenArea);
            const auto own = editor->createComponentSnapshot (editor->getLocalArea (nullptr, screenArea), true, 1.0f).convertedToFormat (juce::Image::RGB);
            return nerio::test::clearlyDifferentPixels (shown, own) * 200 < screenArea.getWidth() * screenArea.getHeight();
        }
    };

    /** Lies over the whole window, lets every click through and notes which
        parts of a watched area the window painted, in cells of a few pixels
        (a paint's clip bounds alone would count the gap between two small
        repaints as painted). */
    struct PaintProbe : juce::Component
    {
        PaintProbe() { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            for (int y = watched.getY(); y < watched.getBottom(); y += cell)
                for (int x = watched.getX(); x < watched.getRight(); x += cell)
                    if (const auto c = juce::Rectangle<int> (x, y, cell, cell).getIntersection (watched); g.clipRegionIntersects (c))
                        painted.add (c);
        }

        void watch (juce::Rectangle<int> area)
        {
            watched = area;
            painted.clear();
        }

        static constexpr int cell = 4;
        juce::Rectangle<int> watched;
        juce::RectangleList<int> painted;
    };

    /** The row of the popup window with this text. */
    juce::Component* rowOf (juce::Component& popup, const juce::String& text)
    {
        for (auto* row : popup.getChildren())
            if (auto* handler = row->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return row;
        return nullptr;
    }

    /** Whose run loop drives the editor: the framework's own (the
        standalone), or a host's, which polls the descriptors the plug-in
        wrapper registered and calls the wrapper's handler for each one ready. */
    enum class Loop
    {
        framework,
        host
    };

    /** One step of that loop; waits a moment when nothing was ready. */
    void runOneStep (Loop loop)
    {
        if (loop == Loop::framework)
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
            return;
        }

        std::vector<pollfd> descriptors;
        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            descriptors.push_back ({ fd, POLLIN, 0 });
        ::poll (descriptors.data(), descriptors.size(), 1);
        for (const auto& d : descriptors)
            if (d.revents != 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (d.fd);
    }

    /** Runs the loop until the condition holds or the time is up, with the X
        server's events read ahead of the loop before each step, as a busy
        message thread's own drawing, queries and timers read them: the
        connection's socket never wakes the loop, so nothing can happen that
        waits for it. */
    bool pumpReadingAheadUntil (const std::function<bool()>& condition, int timeoutMilliseconds, Loop loop = Loop::framework)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        auto nextLook = juce::Time::getMillisecondCounter();
        for (;;)
        {
            if (const auto now = juce::Time::getMillisecondCounter(); now >= nextLook)
            {
                if (condition())
                    return true;
                if (now >= end)
                    return false;
                nextLook = now + 50;
            }
            nerio::test::readFrameworkEventsAhead();
            runOneStep (loop);
        }
    }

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

    TEST_F (EditorMenusOnScreen, AChoiceClosesThePopupAndTheWindowIsRedrawnWithoutFurtherInput)
    {
        // The framework's list of a combo box, the preset box's own menu, the
        // OPTIONS menu and the framework's menu of a text field; each row
        // differs from the current value. Half of them run under a host's
        // run loop, as in a plug-in. From the click on the row on, the
        // server's events are read ahead of the loop: the click itself, and
        // the exposures of the popup going, wait in Xlib's queue. SYNC goes
        // from one value to another that leaves its readout as it was, so the
        // panel under the list has nothing else to redraw.
        auto& syncBox = find<juce::ComboBox> ([] (juce::ComboBox& b)
                                              { return dynamic_cast<tessan::presets::PresetComboBox*> (&b) == nullptr; });
        auto& sync = *processor->apvts.getParameter (ParameterIds::predelaySync);
        sync.setValueNotifyingHost (sync.convertTo0to1 (1.0f));
        ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                             { return syncBox.getText() == "1/32"; }));
        nerio::test::pumpMessages (200);

        auto& presetBox = find<tessan::presets::PresetComboBox>();
        auto& optionsButton = find<juce::Button> ([] (juce::Button& b)
                                                  { return b.getTooltip().startsWith ("OPTIONS"); });
        auto& valueBox = find<loom5::ui::ParameterValueEntry> ([] (loom5::ui::ParameterValueEntry& e)
                                                               { return e.isShowing() && e.isEnabled(); });

        const struct
        {
            const char* popup;
            std::function<void()> open;
            juce::String row;
            Loop loop;
        } cases[] = {
            { "PREDELAY SYNC", [&]
              { input.tap (centreOf (syncBox)); },
              "1/4",
              Loop::framework },
            { "preset box", [&]
              { input.tap (centreOf (presetBox)); },
              "Ballad Plate",
              Loop::host },
            { "OPTIONS", [&]
              { input.tap (centreOf (optionsButton)); },
              "Show tooltips",
              Loop::host },
            // The framework's own menu of a text field, in a value box being typed into.
            { "value box", [&]
              {
                  input.click (centreOf (valueBox));
                  input.tap (centreOf (valueBox), 3);
              },
              "Select All",
              Loop::framework },
        };

        // The editor at rest, as with no sound playing: no frame of its own
        // brings an event that would wake the loop for a click left waiting.
        EditorTestAccess::stopFrames (*editor);

        PaintProbe probe;
        frame.addAndMakeVisible (probe);
        probe.setBounds (frame.getLocalBounds());

        // Generous for the sanitizer build. Each popup opens with a quick
        // click: a slow build would otherwise take the release of a slower one
        // on a list drawn over its box as a choice.
        constexpr int deadline = 20000;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.popup);
            // The window active again, as a window manager keeps it: without
            // one, the end of the last popup may have left the focus elsewhere.
            frame.toFront (true);
            ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return window->isReady(); },
                                                 deadline));
            c.open();
            juce::Component::SafePointer<juce::Component> popup;
            ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return (popup = nerio::test::frontModal()) != nullptr; },
                                                 deadline));
            const auto covered = popup->getScreenBounds().getIntersection (editor->getScreenBounds());
            const auto area = frame.getLocalArea (nullptr, covered);
            ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return ! showsTheEditor (covered); },
                                                 deadline))
                << "the popup never showed";

            auto* row = rowOf (*popup, c.row);
            ASSERT_NE (row, nullptr);
            // The framework ignores a release in the first quarter second.
            nerio::test::pumpMessages (300);
            input.moveTo (centreOf (*row));
            // A quick click, as a hand makes it: the popup's own timer, which
            // asks for the buttons, never sees one held down.
            probe.watch (area);
            input.tapWithoutWaiting();
            ASSERT_TRUE (pumpReadingAheadUntil ([&]
                                                { return popup == nullptr; },
                                                deadline, c.loop))
                << "the click on the row waited unhandled";

            // The window paints the whole area again, and shows the editor there.
            EXPECT_TRUE (pumpReadingAheadUntil ([&]
                                                { return probe.painted.containsRectangle (area) && showsTheEditor (covered); },
                                                deadline, c.loop))
                << "the popup stayed drawn over the window";

        }

        // "Show tooltips" was switched off in the shared settings.
        nerio::test::CheckerTest::settingsFile().deleteFile();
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

        /** Clicks the chip at this point of the screen until the card opens. A
            slow (sanitizer) build may take its time over a click, and a click
            on a window only just mapped can be lost: it is sent again only
            once the card has had ample time to open. */
        void clickUntilTheCardOpens (juce::Point<int> chipOnScreen)
        {
            auto& host = *editor->getUpdateNoticeHost();
            for (int attempt = 0; attempt < 3 && ! host.isCardOpen(); ++attempt)
            {
                input.click (chipOnScreen);
                nerio::test::pumpUntil ([&]
                                        { return host.isCardOpen(); });
            }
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
            clickUntilTheCardOpens (centreOf (chip));
            ASSERT_TRUE (host.isCardOpen());
        };

        ASSERT_NO_FATAL_FAILURE (open());
        input.key (XK_Escape);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! host.isCardOpen(); }));

        // The click lands on CATH in the space selector, outside the card.
        auto& spaces = find<nerio::ui::TabTipSelector> ([] (nerio::ui::TabTipSelector& s)
                                                        { return s.getName() == "SPACE"; });
        const auto cath = spaces.localPointToGlobal (juce::Point<int> (spaces.getWidth() * 11 / 16, spaces.getHeight() / 2));
        auto& space = *processor->apvts.getParameter (ParameterIds::space);
        const auto spaceBefore = space.getValue();

        ASSERT_NO_FATAL_FAILURE (open());
        input.click (cath);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return ! host.isCardOpen(); }));
        EXPECT_EQ (space.getValue(), spaceBefore);

        // With the card closed, the same click chooses CATH.
        input.click (cath);
        EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                             { return space.getValue() != spaceBefore; }));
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

            hostWindow = windowManager.embed (*editor);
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
        const auto chipCentre = editor->getLocalPoint (&chip, chip.getLocalBounds().getCentre()).translated (x, y);
        const auto open = [&]
        {
            clickUntilTheCardOpens (chipCentre);
            ASSERT_TRUE (host.isCardOpen());
            // The focus moves to the host's window while the pointer is
            // elsewhere (with the pointer over the editor, the editor keeps
            // its focus, as X still sends it the keys), and the pointer comes
            // back over the editor.
            input.moveTo ({ x + editor->getWidth() + 20, y + editor->getHeight() + 20 });
            windowManager.focus (hostWindow);
            ASSERT_TRUE (nerio::test::pumpUntil ([]
                                                 { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }));
            input.moveTo (chipCentre);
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
