// A frame repaints only what it changes: the light field's plot and the meter
// column while a signal plays, never the bar panel below. Whatever a frame
// leaves alone must still be right, so these tests compare the window as the
// X server holds it, after many partial repaints, with the whole editor
// painted afresh at the same moment.

#include "EditorFixture.h"
#include "EditorTestAccess.h"
#include "support/NoiseBurstFeed.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
    /** The window's pixels as the X server shows them. */
    juce::Image grabWindow (juce::Component& component)
    {
        juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), true);
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr || component.getPeer() == nullptr)
            return {};

        nerio::test::RealInput::flushFrameworkDrawing();
        XSync (display, False);
        const auto window = (Window) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
        if (auto* pixels = XGetImage (display, window, 0, 0, (unsigned) image.getWidth(), (unsigned) image.getHeight(), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto p = XGetPixel (pixels, x, y);
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
                }
            XDestroyImage (pixels);
        }
        else
            image = {};

        XCloseDisplay (display);
        return image;
    }

    /** Pixels whose colour differs by more than the tolerance, and where. */
    struct Difference
    {
        int pixels = 0;
        juce::Rectangle<int> bounds;
        juce::Image map; // white where they differ
    };

    Difference differenceOf (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        Difference d;
        d.map = juce::Image (juce::Image::RGB, a.getWidth(), a.getHeight(), true);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto distance = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
                if (distance > tolerance)
                {
                    ++d.pixels;
                    d.bounds = d.pixels == 1 ? juce::Rectangle<int> (x, y, 1, 1) : d.bounds.getUnion ({ x, y, 1, 1 });
                    d.map.setPixelAt (x, y, juce::Colours::white);
                }
            }
        return d;
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File (NERIO_TEST_OUTPUT_DIR).getChildFile ("repaint").getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    class EditorRepaintOnScreen : public nerio::test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            window = std::make_unique<nerio::test::DesktopWindow> (*editor, juce::Rectangle<int> (0, 0, 1100, 740));
            ASSERT_TRUE (window->isReady());
            // The pointer waits far off, so no hover or tooltip shows.
            nerio::test::RealInput().moveTo ({ 10000, 10000 });
            EditorTestAccess::stopFrames (*editor);
            feed = std::make_unique<nerio::test::NoiseBurstFeed> (*processor);
        }

        void TearDown() override
        {
            feed.reset();
            window.reset();
            EditorFixture::TearDown();
        }

        /** Display frames as the vertical blank runs them: a frame of audio (or
            none), the refresh, and the window's paint of what it asked for. */
        void play (int frames, bool sound = true)
        {
            for (int i = 0; i < frames; ++i)
            {
                if (sound)
                    feed->processFrame();
                editor->refreshFrame();
                nerio::test::pumpMessages (16);
            }
        }

        /** The window as shown is the editor painted whole. */
        void expectShownWhole (const juce::String& step)
        {
            SCOPED_TRACE (step);
            // No frame runs now: the last paints reach the server and stay.
            // The framework holds a paint back while its previous one is still
            // on its way to the server, so a slow (sanitizer) build under load
            // may need a few rounds; a region no frame asked to repaint stays
            // stale however long this waits.
            const auto whole = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            juce::Image shown;
            Difference difference;
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            do
            {
                editor->getPeer()->performAnyPendingRepaintsNow();
                nerio::test::pumpMessages (80);
                shown = grabWindow (*editor);
                ASSERT_TRUE (shown.isValid());
                difference = differenceOf (shown, whole, 4);
            } while (difference.pixels > 0 && juce::Time::getMillisecondCounter() < deadline);
            EXPECT_EQ (difference.pixels, 0) << "stale pixels within " << difference.bounds.toString();

            // Each step's picture stays beside the test binary for a look.
            const auto name = step.replaceCharacter (' ', '-');
            save (whole, name);
            if (difference.pixels > 0)
            {
                save (shown, name + "-shown");
                save (difference.map, name + "-difference");
            }
        }

        std::unique_ptr<nerio::test::DesktopWindow> window;
        std::unique_ptr<nerio::test::NoiseBurstFeed> feed;
    };

    TEST_F (EditorRepaintOnScreen, WhatTheFramesLeaveAloneStaysAsTheWholeEditorPaintsIt)
    {
        auto& field = find<LightField>();
        const auto set = [this] (const char* id, float value)
        { nerio::test::setPlainValue (*processor, id, value); };

        play (45); // the intro, then noise bursts lighting the field
        ASSERT_EQ (editor->getIntro().phase, 0);
        expectShownWhole ("playing");

        // Two frames into the 280 ms crossfade (a slow build may be past it).
        set ("space", 7.0f);
        play (2);
        expectShownWhole ("crossfading to NERIO");
        play (28);
        expectShownWhole ("NERIO");

        set ("freeze", 1.0f);
        play (40);
        expectShownWhole ("frozen");
        set ("freeze", 0.0f);
        play (20);

        // The selected band's target readout sits under its box, off the plot
        // when the node is low.
        set ("decayBand1", 0.25f);
        field.selectBand (1, false);
        play (6);
        expectShownWhole ("a low band selected");
        field.closeRatioEntries (false);
        play (6);
        expectShownWhole ("no band selected");

        play (40, false);
        expectShownWhole ("falling silent");

        editor->setSize (922, 620);
        play (30);
        expectShownWhole ("playing smaller");
    }
} // namespace
