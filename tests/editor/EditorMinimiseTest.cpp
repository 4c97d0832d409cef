// An editor that cannot be seen does no work: no frame refresh, no analysis of
// the wet signal, no update timer; seen again, all of it runs again. The test
// display has no window manager, so the test does to the top-level window what
// one does when the user minimises and restores it (it unmaps the window and
// marks it iconic in WM_STATE, then maps it and marks it normal again), and
// what a host and the window manager do when a plug-in window is closed (the
// window is unmapped and its WM_STATE removed) and opened again.

#include "EditorFixture.h"
#include "EditorTestAccess.h"
#include "support/MessageLoop.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// The X headers come last: their macros break the framework's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "WindowManagerStandIn.h"

namespace
{
    /** How long a test waits for the editor to catch up: frames are slow in
        the sanitizer build, and every wait ends as soon as its condition holds. */
    constexpr int patienceMs = 20000;

    /** Counts the X errors that reach the process's error handler, in place
        of Xlib's own, which ends the process, as a host's may. */
    class ProcessErrorHandler
    {
    public:
        ProcessErrorHandler() { previous = ::XSetErrorHandler (&count); }
        ~ProcessErrorHandler() { ::XSetErrorHandler (previous); }

        ProcessErrorHandler (const ProcessErrorHandler&) = delete;
        ProcessErrorHandler& operator= (const ProcessErrorHandler&) = delete;

        static inline int errors = 0;
        static inline int lastRequest = 0;

    private:
        static int count (::Display*, ::XErrorEvent* event)
        {
            ++errors;
            lastRequest = event->request_code;
            return 0;
        }

        XErrorHandler previous = nullptr;
    };

    class EditorMinimiseOnScreen : public nerio::test::EditorFixture
    {
    protected:
        void TearDown() override
        {
            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();
            window.reset();
            EditorFixture::TearDown();
        }

        double lastFrameMs() const { return EditorTestAccess::lastFrameMs (*editor); }

        /** Waits for the next frame refresh. */
        bool refreshes()
        {
            const auto before = lastFrameMs();
            return nerio::test::pumpUntil ([&]
                                           { return lastFrameMs() != before; },
                                           patienceMs);
        }

        /** Minimises and restores the top-level window, then closes and opens
            it again: the work stops each time it goes and goes on when it is back. */
        void hideAndShow (::Window topLevel)
        {
            {
                SCOPED_TRACE ("minimised");
                hideAndShow (topLevel, &nerio::test::WindowManagerStandIn::minimise, &nerio::test::WindowManagerStandIn::restore);
            }
            {
                SCOPED_TRACE ("closed");
                hideAndShow (topLevel, &nerio::test::WindowManagerStandIn::close, &nerio::test::WindowManagerStandIn::reopen);
            }
        }

        using Action = void (nerio::test::WindowManagerStandIn::*) (::Window);

        void hideAndShow (::Window topLevel, Action hide, Action show)
        {
            auto& updates = *editor->getUpdateNoticeHost();
            auto& ring = processor->engine.ring;

            ASSERT_TRUE (refreshes()) << "the shown editor refreshes";
            EXPECT_TRUE (updates.isPolling());

            (windowManager.*hide) (topLevel);
            ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return ! updates.isPolling(); },
                                                 patienceMs))
                << "the update timer stops";

            // Wet signal waits in the ring while frames would come and go.
            const auto frozenAt = lastFrameMs();
            const std::vector<float> wet (1000, 0.25f);
            ASSERT_EQ (ring.push (wet.data(), (std::int32_t) wet.size()), 1000);
            nerio::test::pumpMessages (500);
            EXPECT_EQ (lastFrameMs(), frozenAt) << "no frame refresh";
            EXPECT_EQ (ring.available(), 1000) << "no analysis";
            EXPECT_FALSE (updates.isPolling());

            (windowManager.*show) (topLevel);
            EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return updates.isPolling() && lastFrameMs() != frozenAt && ring.available() == 0; },
                                                 patienceMs))
                << "restored: polling " << (int) updates.isPolling() << ", waiting samples " << ring.available();
        }

        /** Withdraws the top-level window and destroys its frame, then frames
            and maps it again and hands it the focus, many times, with the
            editor taking the focus with a click now and then. The window
            manager focuses the window, then (once the editor has seen that)
            asks it to take the focus, as it does where the window lists that
            protocol. */
        void withdrawAndRemapManyTimes (::Window topLevel)
        {
            const ProcessErrorHandler handler;
            ProcessErrorHandler::errors = 0;
            nerio::test::RealInput input;
            ASSERT_TRUE (refreshes());

            auto& updates = *editor->getUpdateNoticeHost();
            auto focusLeftOnFrame = 0;
            for (int i = 0; i < 40; ++i)
            {
                if (i % 4 == 0)
                    input.click (editor->localPointToGlobal (juce::Point<int> (4, 4))); // the editor takes the focus

                focusLeftOnFrame += windowManager.withdraw (topLevel) ? 1 : 0;
                nerio::test::pumpMessages (i % 3);
                windowManager.manage (topLevel);
                windowManager.focus (topLevel);
                nerio::test::pumpMessages (10); // the editor sees its window focused
                windowManager.askToTakeFocus (topLevel);
                nerio::test::pumpMessages (i % 5);
            }

            EXPECT_TRUE (refreshes()) << "shown at the end";
            EXPECT_TRUE (updates.isPolling());
            windowManager.withdraw (topLevel);
            EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return ! updates.isPolling(); },
                                                 patienceMs))
                << "withdrawn at the end";

            EXPECT_EQ (focusLeftOnFrame, 0) << "the focus fell back to a frame being destroyed";
            EXPECT_EQ (ProcessErrorHandler::errors, 0) << "last failed request: " << ProcessErrorHandler::lastRequest;
        }

        /** The editor in a top-level window of its own, as the standalone
            shows it: that window, or 0 without a display. */
        ::Window showInAWindowOfItsOwn()
        {
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
            auto* peer = frame.getPeer();
            return windowManager.isAvailable() && peer != nullptr ? (::Window) reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()) : 0;
        }

        /** The editor in a host's top-level window, as a plug-in is shown:
            the host's window, or 0 without a display. */
        ::Window embedInAHostWindow()
        {
            if (! windowManager.isAvailable())
                return 0;

            const auto host = windowManager.makeHostWindow (editor->getWidth(), editor->getHeight());
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0, reinterpret_cast<void*> ((std::uintptr_t) host));
            editor->setVisible (true);
            return host;
        }

        nerio::test::WindowManagerStandIn windowManager;
        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
    };

    TEST_F (EditorMinimiseOnScreen, InAWindowOfItsOwnAsTheStandaloneShowsIt)
    {
        const auto topLevel = showInAWindowOfItsOwn();
        ASSERT_NE (topLevel, 0u);

        hideAndShow (topLevel);
    }

    TEST_F (EditorMinimiseOnScreen, EmbeddedInAHostsWindowAsAPlugInShowsIt)
    {
        // The host's window carries the state; the editor's own window inside
        // it never does.
        const auto host = embedInAHostWindow();
        ASSERT_NE (host, 0u);

        hideAndShow (host);
    }

    TEST_F (EditorMinimiseOnScreen, AWindowManagerWithdrawingAndRemappingFramesInQuickSuccession)
    {
        // The window manager destroys the frame around the host's window while
        // the editor's watch reads it, and the editor has the focus: no error
        // reaches the process's handler, and the editor follows every change.
        const auto host = embedInAHostWindow();
        ASSERT_NE (host, 0u);
        windowManager.manage (host);

        withdrawAndRemapManyTimes (host);
    }

    TEST_F (EditorMinimiseOnScreen, AWindowManagerWithdrawingAndRemappingTheFrameOfAWindowOfItsOwn)
    {
        // As above for the editor's own top-level window, which the window
        // manager also asks to take the focus each time it maps it.
        const auto topLevel = showInAWindowOfItsOwn();
        ASSERT_NE (topLevel, 0u);
        windowManager.manage (topLevel);

        withdrawAndRemapManyTimes (topLevel);
    }
} // namespace
