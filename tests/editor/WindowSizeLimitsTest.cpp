#include "EditorFixture.h"
#include "editor/EditorSizeLimits.h"
#include "support/MessageLoop.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// The X headers come last: their macros break the framework's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    using nerio::ui::EditorSizeLimits;

    /** The editor in a plug-in host's window on the test display, which is
        smaller than the design maximum (1600 x 1000 in the test run). */
    class WindowSizeLimitsOnScreen : public nerio::test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
            if (userArea.getWidth() >= 1650 + allowance.getLeftAndRight() && userArea.getHeight() >= 1110 + allowance.getTopAndBottom())
                GTEST_SKIP() << "this display holds the design maximum; run it on a smaller one (xvfb-run -s \"-screen 0 1280x720x24\")";
        }

        void TearDown() override
        {
            closeEditor();
            window.reset();
            processor.reset();
        }

        void showOnScreen()
        {
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (userArea.getX(), userArea.getY()));
            ASSERT_TRUE (editor->isShowing());
        }

        const juce::BorderSize<int> allowance = EditorSizeLimits::hostWindowAllowance();
        juce::Rectangle<int> userArea;
        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
    };

    TEST_F (WindowSizeLimitsOnScreen, AnEditorOpenedAtTheDesignMaximumShrinksToWhatTheDisplayHolds)
    {
        // As a host opens it that remembered the largest size from a larger screen.
        editor->setSize (1650, 1110);
        showOnScreen();

        const auto* limits = editor->getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 922);
        EXPECT_EQ (limits->getMinimumHeight(), 620);
        EXPECT_LE (limits->getMaximumWidth() + allowance.getLeftAndRight(), userArea.getWidth());
        EXPECT_LE (limits->getMaximumHeight() + allowance.getTopAndBottom(), userArea.getHeight());
        EXPECT_NEAR ((double) limits->getMaximumWidth() / limits->getMaximumHeight(), 1100.0 / 740.0, 0.002);
        // The largest size still uses the display: it is short of it by at most a pixel.
        EXPECT_GE (limits->getMaximumHeight() + allowance.getTopAndBottom(), userArea.getHeight() - 1);
        EXPECT_NEAR ((double) limits->getFixedAspectRatio(), 1100.0 / 740.0, 1e-12);

        EXPECT_EQ (editor->getWidth(), limits->getMaximumWidth());
        EXPECT_EQ (editor->getHeight(), limits->getMaximumHeight());
        EXPECT_FLOAT_EQ (editor->getLayout().scale, nerio::ui::EditorLayout::scaleFor (editor->getWidth(), editor->getHeight()));
    }

    TEST_F (WindowSizeLimitsOnScreen, DraggingTheCornerPastTheScreensEdgeStopsAtTheLargestSize)
    {
        editor->setSize (922, 620); // the smallest size fits every display the test runs on
        showOnScreen();
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 922, 620));
        const auto maximum = juce::Point<int> (editor->getConstrainer()->getMaximumWidth(), editor->getConstrainer()->getMaximumHeight());

        // The resize corner, then to the screen's far corner, as a hand drags it.
        nerio::test::RealInput input;
        ASSERT_TRUE (input.isAvailable());
        const auto corner = editor->localPointToGlobal (juce::Point<int> (922 - 5, 620 - 5));
        const auto far = userArea.getBottomRight() - juce::Point<int> (1, 1);
        input.moveTo (corner);
        input.press();
        for (int step = 1; step <= 8; ++step)
            input.moveTo (corner + (far - corner) * step / 8);
        input.release();

        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), maximum);
        EXPECT_LE (maximum.x + allowance.getLeftAndRight(), userArea.getWidth());
        EXPECT_LE (maximum.y + allowance.getTopAndBottom(), userArea.getHeight());
    }

    TEST_F (WindowSizeLimitsOnScreen, AHostSettingASizePastTheLimitsWithoutAskingIsAnsweredWithTheLargestSize)
    {
        // As Ardour does when the window manager makes its plug-in window
        // larger than the screen's room: the host's frame and the editor are
        // set to the new size, and the limits are never asked.
        editor->setSize (1100, 740);
        showOnScreen();
        const auto maximum = juce::Point<int> (editor->getConstrainer()->getMaximumWidth(), editor->getConstrainer()->getMaximumHeight());
        juce::Point<int> askedOfHost;
        struct HostFrame : juce::ComponentListener
        {
            explicit HostFrame (juce::Point<int>& s) : asked (s) {}
            void componentMovedOrResized (juce::Component& c, bool, bool) override { asked = { c.getWidth(), c.getHeight() }; }
            juce::Point<int>& asked;
        } hostFrame { askedOfHost };
        editor->addComponentListener (&hostFrame);

        frame.setSize (userArea.getWidth(), userArea.getHeight());
        editor->setBounds (frame.getLocalBounds());
        nerio::test::pumpMessages (100);

        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), maximum);
        EXPECT_EQ (askedOfHost, maximum) << "the host hears of the size the editor took";
        editor->removeComponentListener (&hostFrame);

        // A host that answers with its own size again keeps it: no endless
        // exchange of sizes.
        editor->setBounds (frame.getLocalBounds());
        nerio::test::pumpMessages (100);
        EXPECT_EQ (editor->getBounds(), frame.getLocalBounds());

        // A size of the user's choosing in between, then the host's again.
        editor->setBoundsConstrained ({ 0, 0, 1100, 740 });
        editor->setBounds (frame.getLocalBounds());
        nerio::test::pumpMessages (100);
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), maximum);
    }

    /** The standalone shell's kind of window: the framework's own title bar
        and resizable borders around a content component, whose size the
        window follows, with a notice bar above the editor. */
    class ShellWindowSizeLimitsOnScreen : public nerio::test::EditorFixture
    {
    protected:
        static constexpr int noticeHeight = 30;

        void TearDown() override
        {
            window.clearContentComponent();
            EditorFixture::TearDown();
            if (display != nullptr)
                ::XCloseDisplay (display);
        }

        void putEditorIntoWindow()
        {
            auto* content = new juce::Component();
            content->setSize (editor->getWidth(), editor->getHeight() + noticeHeight);
            content->addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, noticeHeight);
            window.setContentOwned (content, true);
        }

        /** The window's size hints as a window manager reads them now. */
        XSizeHints hints() const
        {
            // A round trip on the framework's connection (the pointer's
            // position) first: the server has then taken every request it sent.
            juce::Desktop::getInstance().getMousePosition();
            XSizeHints read {};
            long supplied = 0;
            ::XGetWMNormalHints (display, (::Window) reinterpret_cast<std::uintptr_t> (window.getPeer()->getNativeHandle()), &read, &supplied);
            return read;
        }

        struct ShellWindow : juce::DocumentWindow
        {
            ShellWindow() : DocumentWindow ("Shell", juce::Colours::black, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
            {
                setResizable (true, false);
            }
            void closeButtonPressed() override {}
        };

        ShellWindow window;
        ::Display* display = ::XOpenDisplay (nullptr);
    };

    TEST_F (ShellWindowSizeLimitsOnScreen, ANewEditorInTheWindowOnTheScreenTellsTheWindowManagerTheWindowsOwnPartsAtOnce)
    {
        ASSERT_NE (display, nullptr);
        putEditorIntoWindow();
        window.setTopLeftPosition (40, 40);
        window.addToDesktop();
        window.setVisible (true);
        ASSERT_TRUE (nerio::test::pumpUntil ([this]
                                             { return (hints().flags & PAspect) != 0; },
                                             20000));

        // As the shell's "Reset to default state" does: the content and its
        // editor go, a new content with a new editor takes their place. The
        // window places the new content only after it was added, and a window
        // manager applies the hints as soon as they change: with the wrong
        // size of the window's own parts it makes the window smaller.
        window.clearContentComponent();
        closeEditor();
        editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        putEditorIntoWindow();

        const auto now = hints();
        const auto border = window.getContentComponentBorder();
        EXPECT_EQ (now.base_width, border.getLeftAndRight());
        EXPECT_EQ (now.base_height, border.getTopAndBottom() + noticeHeight);
        EXPECT_EQ (now.min_width - now.base_width, EditorSizeLimits::designMinimumWidth);
        EXPECT_EQ (now.min_height - now.base_height, EditorSizeLimits::designMinimumHeight);
        EXPECT_EQ (juce::Point<int> (window.getWidth(), window.getHeight()),
                   juce::Point<int> (now.base_width + editor->getWidth(), now.base_height + editor->getHeight()))
            << "the window follows its content";
    }
} // namespace
