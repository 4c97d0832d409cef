// A minimised editor does no work: no frame refresh, no analysis of the wet
// signal, no update timer; restored, all of it runs again. The test display
// has no window manager, so the test does to the top-level window what one
// does when the user minimises and restores it: it unmaps the window and marks
// it iconic in WM_STATE, then maps it and marks it normal again.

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

namespace
{
    /** How long a test waits for the editor to catch up: frames are slow in
        the sanitizer build, and every wait ends as soon as its condition holds. */
    constexpr int patienceMs = 20000;

    /** What a window manager does to a client's top-level window, on a
        connection of the test's own. */
    class WindowManagerStandIn
    {
    public:
        WindowManagerStandIn() : display (::XOpenDisplay (nullptr)) {}

        ~WindowManagerStandIn()
        {
            if (display == nullptr)
                return;
            if (hostWindow != 0)
                ::XDestroyWindow (display, hostWindow);
            ::XCloseDisplay (display);
        }

        bool isAvailable() const noexcept { return display != nullptr; }

        /** A host's top-level window for an editor to be embedded in. */
        ::Window makeHostWindow (int width, int height)
        {
            hostWindow = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, (unsigned) width, (unsigned) height, 0, 0, 0);
            ::XMapWindow (display, hostWindow);
            ::XSync (display, False);
            return hostWindow;
        }

        void minimise (::Window window)
        {
            ::XUnmapWindow (display, window);
            setState (window, IconicState);
        }

        void restore (::Window window)
        {
            ::XMapWindow (display, window);
            setState (window, NormalState);
        }

    private:
        void setState (::Window window, long state)
        {
            const auto wmState = ::XInternAtom (display, "WM_STATE", False);
            const long data[2] { state, 0 }; // the state, and no icon window
            ::XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (data), 2);
            ::XSync (display, False);
        }

        ::Display* display;
        ::Window hostWindow = 0;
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

        /** Minimises the top-level window, checks that the work stops, restores it, and checks that the work goes on. */
        void minimiseAndRestore (::Window topLevel)
        {
            auto& updates = *editor->getUpdateNoticeHost();
            auto& ring = processor->engine.ring;

            ASSERT_TRUE (refreshes()) << "the shown editor refreshes";
            EXPECT_TRUE (updates.isPolling());

            windowManager.minimise (topLevel);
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

            windowManager.restore (topLevel);
            EXPECT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return updates.isPolling() && lastFrameMs() != frozenAt && ring.available() == 0; },
                                                 patienceMs))
                << "restored: polling " << (int) updates.isPolling() << ", waiting samples " << ring.available();
        }

        WindowManagerStandIn windowManager;
        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
    };

    TEST_F (EditorMinimiseOnScreen, InAWindowOfItsOwnAsTheStandaloneShowsIt)
    {
        ASSERT_TRUE (windowManager.isAvailable());
        frame.setSize (editor->getWidth(), editor->getHeight());
        frame.addAndMakeVisible (*editor);
        window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
        ASSERT_NE (frame.getPeer(), nullptr);

        minimiseAndRestore ((::Window) reinterpret_cast<std::uintptr_t> (frame.getPeer()->getNativeHandle()));
    }

    TEST_F (EditorMinimiseOnScreen, EmbeddedInAHostsWindowAsAPlugInShowsIt)
    {
        // The host's window carries the state; the editor's own window inside
        // it never does.
        ASSERT_TRUE (windowManager.isAvailable());
        const auto host = windowManager.makeHostWindow (editor->getWidth(), editor->getHeight());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0, reinterpret_cast<void*> ((std::uintptr_t) host));
        editor->setVisible (true);

        minimiseAndRestore (host);
    }
} // namespace
