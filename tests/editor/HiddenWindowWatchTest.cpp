// The window watch's connection is read from the run loop through a callback
// on its socket. A run loop finds every descriptor that is ready, then calls
// their callbacks in turn: when an earlier one deletes the last editor (the
// standalone's "Reset to default state", a host closing the view), the
// watch's connection goes while its own callback is still due in that batch.
// The tests put the editor in a window of its own, as the standalone does,
// make a notice wait on the watch's socket and a byte on a pipe of their own
// whose callback deletes the editor, and have the loop take both in one pass.

#include "EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

// The X headers come last: their macros break the framework's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "WindowManagerStandIn.h"

namespace
{
    constexpr int patienceMs = 20000;

    /** How the ready descriptors are called. */
    enum class Loop
    {
        framework, // the framework's own pass (the standalone, a wrapper's message thread)
        host       // a host's run loop, calling the wrapper's handler for each ready one
    };

    /** What the first callback does to the editor. */
    enum class Then
    {
        close, // deletes it, as a host closing the view
        reset  // deletes it and puts a new one in the same window
    };

    struct BatchCase
    {
        Loop loop;
        Then then;
    };

    std::string nameOf (const BatchCase& c)
    {
        return std::string (c.loop == Loop::framework ? "FrameworkLoop" : "HostRunLoop") + (c.then == Then::close ? "Closes" : "Resets");
    }

    void PrintTo (const BatchCase& c, std::ostream* out) { *out << nameOf (c); }

    std::vector<int> registeredDescriptors()
    {
        return juce::LinuxEventLoopInternal::getRegisteredFds();
    }

    bool isReadable (int fd, int timeoutMs)
    {
        pollfd descriptor { fd, POLLIN, 0 };
        return ::poll (&descriptor, 1, timeoutMs) > 0 && (descriptor.revents & POLLIN) != 0;
    }

    class HiddenWindowWatchOnScreen : public nerio::test::EditorFixture,
                                      public ::testing::WithParamInterface<BatchCase>
    {
    protected:
        void SetUp() override
        {
            // Made before the watch's connection, so the run loop, which
            // calls ready descriptors in their order, calls this one first.
            ASSERT_EQ (::pipe (pipe), 0);
            EditorFixture::SetUp();
        }

        void TearDown() override
        {
            if (pipeRegistered)
                juce::LinuxEventLoop::unregisterFdCallback (pipe[0]);
            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();
            closeEditor();
            window.reset();
            EditorFixture::TearDown();
            ::close (pipe[0]);
            ::close (pipe[1]);
        }

        void show()
        {
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
        }

        bool polls() const { return editor != nullptr && editor->getUpdateNoticeHost()->isPolling(); }

        /** The first callback of the batch: takes the byte, then does to the
            editor what the case asks. */
        void deleteTheEditor (Then then)
        {
            char byte = 0;
            [[maybe_unused]] const auto taken = ::read (pipe[0], &byte, 1);
            juce::LinuxEventLoop::unregisterFdCallback (pipe[0]);
            pipeRegistered = false;
            ++editorsDeleted;

            closeEditor();
            if (then == Then::reset)
            {
                // As the standalone's reset does: a new editor in the window
                // that stays, without running the loop meanwhile.
                editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
                frame.addAndMakeVisible (*editor);
            }
        }

        /** One pass of the loop over every descriptor ready now. */
        static void runOnePass (Loop loop)
        {
            if (loop == Loop::framework)
            {
                juce::dispatchNextMessageOnSystemQueue (true);
                return;
            }

            // A host polls the descriptors the wrapper registered, then calls
            // the wrapper's handler for each one that was ready.
            std::vector<pollfd> descriptors;
            for (auto fd : registeredDescriptors())
                descriptors.push_back ({ fd, POLLIN, 0 });
            ::poll (descriptors.data(), descriptors.size(), 0);
            for (const auto& d : descriptors)
                if (d.revents != 0)
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (d.fd);
        }

        nerio::test::WindowManagerStandIn windowManager;
        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
        int pipe[2] { -1, -1 };
        bool pipeRegistered = false;
        int editorsDeleted = 0;
    };

    TEST_P (HiddenWindowWatchOnScreen, TheLastEditorDeletedByAnEarlierDescriptorOfTheSamePass)
    {
        ASSERT_TRUE (windowManager.isAvailable());
        const auto [loop, then] = GetParam();

        auto before = registeredDescriptors();
        show();
        ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                             { return polls(); },
                                             patienceMs))
            << "the shown editor polls for updates";

        // The last descriptor that came with the editor is its watch's
        // connection (the display's own may come first).
        auto after = registeredDescriptors();
        std::vector<int> added;
        std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::back_inserter (added));
        ASSERT_FALSE (added.empty()) << "the watch's connection opens with the first editor shown";
        const auto watchSocket = added.back();
        ASSERT_LT (pipe[0], watchSocket);

        auto* peer = frame.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto topLevel = (::Window) reinterpret_cast<std::uintptr_t> (peer->getNativeHandle());

        // A notice for the watch (the window minimised) and a byte on the pipe,
        // both waiting before the loop looks.
        windowManager.minimise (topLevel);
        ASSERT_TRUE (isReadable (watchSocket, patienceMs)) << "the notice reached the watch's socket";
        juce::LinuxEventLoop::registerFdCallback (pipe[0], [this, then = then] (int)
                                                  { deleteTheEditor (then); });
        pipeRegistered = true;
        ASSERT_EQ (::write (pipe[1], "x", 1), 1);

        runOnePass (loop);
        ASSERT_EQ (editorsDeleted, 1) << "both descriptors were in the pass";

        if (then == Then::reset)
        {
            // The new editor follows the same window on a connection of its own.
            EXPECT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return ! polls(); },
                                                 patienceMs))
                << "the new editor sees its window minimised";
            windowManager.restore (topLevel);
            EXPECT_TRUE (nerio::test::pumpUntil ([this]
                                                 { return polls(); },
                                                 patienceMs))
                << "the new editor sees its window restored";
        }
        else
        {
            // Every descriptor goes with the last editor: the watch's
            // connection, and those the editor had before it was shown.
            nerio::test::pumpMessages (200);
            const auto left = registeredDescriptors();
            EXPECT_TRUE (std::includes (before.begin(), before.end(), left.begin(), left.end()));
            EXPECT_EQ (std::count (left.begin(), left.end(), watchSocket), 0) << "the connection closed with the last editor";
        }
    }

    INSTANTIATE_TEST_SUITE_P (Passes,
                              HiddenWindowWatchOnScreen,
                              ::testing::Values (BatchCase { Loop::framework, Then::close },
                                                 BatchCase { Loop::framework, Then::reset },
                                                 BatchCase { Loop::host, Then::close },
                                                 BatchCase { Loop::host, Then::reset }),
                              [] (const ::testing::TestParamInfo<BatchCase>& test)
                              { return nameOf (test.param); });
} // namespace
