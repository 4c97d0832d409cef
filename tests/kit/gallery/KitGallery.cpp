/*
 * Implements the gallery stage: an opaque component in the window colour, shown in a desktop
 * window at fixed bounds with the glass look, onto which the control families place their
 * controls. hover and focus drive the real pointer and the keyboard focus and then pump messages
 * until the control reacts, rest undoes both, and shoot snapshots a control at scales 1 and 2,
 * writes a PNG for each and keeps the image for the contact sheet. The flags written and
 * focusTaken switch to false at the first failure and stay false, and runGallery turns them into
 * the exit code.
 */
#include "KitGallery.h"

#include "kit/Palette.h"

#include <cstdio>

namespace nerio::gallery
{
    namespace
    {
        // Clear of the screen's top left corner, where other tests' windows open.
        const juce::Rectangle<int> stageBounds { 360, 180, 1200, 800 };

        // Paints its whole area, which is what makes the setOpaque call in the constructor
        // correct.
        struct Stage : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (loom5::glass::palette::window); }
        };
    } // namespace

    // A null look falls back to a new glass look. The look is set on the stage before the window
    // is created around it, and the final rest leaves the pointer and focus away from every
    // control.
    Gallery::Gallery (const juce::File& target, std::unique_ptr<loom5::glass::GlassLookAndFeel> lookToUse)
        : folder (target),
          glassLook (lookToUse != nullptr ? std::move (lookToUse) : std::make_unique<loom5::glass::GlassLookAndFeel>()),
          stage (std::make_unique<Stage>())
    {
        stage->setOpaque (true);
        stage->setLookAndFeel (glassLook.get());
        window = std::make_unique<test::DesktopWindow> (*stage, stageBounds);
        rest();
    }

    // The window goes first so it no longer shows the stage, and the look is then detached while
    // both the stage and the look still exist.
    Gallery::~Gallery()
    {
        window.reset();
        stage->setLookAndFeel (nullptr);
    }

    void Gallery::place (juce::Component& control, juce::Rectangle<int> bounds)
    {
        // The bounds are set before the control is added, so it is never shown at its old size.
        control.setBounds (bounds);
        stage->addAndMakeVisible (control);
    }

    void Gallery::hover (juce::Component& control, std::optional<juce::Point<int>> local)
    {
        // The point defaults to the control's centre and is converted to screen coordinates for
        // the real pointer.
        input.moveTo (control.localPointToGlobal (local.value_or (control.getLocalBounds().getCentre())));
        // The wait includes child components; unlike focus, a timeout here is not reported.
        test::pumpUntil ([&]
                         { return control.isMouseOver (true); },
                         1000);
        // Extra messages after the pointer arrives give the hovered look time to paint before the
        // shot.
        test::pumpMessages (20);
    }

    void Gallery::focus (juce::Component& control)
    {
        control.grabKeyboardFocus();
        // A control that never takes the focus would be shot as if it had it.
        if (! test::pumpUntil ([&]
                               { return control.hasKeyboardFocus (true); },
                               1000))
        {
            std::fprintf (stderr, "%s did not take the keyboard focus\n", control.getName().isEmpty() ? "a control" : control.getName().toRawUTF8());
            focusTaken = false;
        }
    }

    void Gallery::rest()
    {
        // The stage's top left corner holds no control.
        input.moveTo (stage->localPointToGlobal (juce::Point<int> (4, 4)));
        // Taking the focus onto the stage drops it from whichever control held it.
        stage->grabKeyboardFocus();
        test::pumpMessages (30);
    }

    void Gallery::shoot (juce::Component& control, const juce::String& name)
    {
        for (const auto scale : { 1, 2 })
        {
            // The snapshot covers the control's own bounds, children included, at the given scale.
            const auto image = control.createComponentSnapshot (control.getLocalBounds(), true, (float) scale);
            const auto fileName = name + "@" + juce::String (scale) + "x.png";
            writePng (image, fileName);
            // The shot's name keeps the scale and drops the extension, for example
            // "button-enabled@2x"; both scales appear on the contact sheet. The result of writePng
            // is not checked here and reaches runGallery only through allWritten.
            shots.push_back ({ fileName.upToLastOccurrenceOf (".png", false, false), image });
        }
    }

    void Gallery::shootHoveredAndFocused (juce::Component& control, const juce::String& name, std::optional<juce::Point<int>> local)
    {
        hover (control, local);
        shoot (control, name + "-hovered");
        rest();

        focus (control);
        shoot (control, name + "-focused");
        rest();
    }

    bool Gallery::writePng (const juce::Image& image, const juce::String& fileName)
    {
        const auto file = folder.getChildFile (fileName);
        // JUCE's FileOutputStream appends to an existing file, so the old picture is deleted
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        const auto ok = out.openedOk() && png.writeImageToStream (image, out);
        // Once false, written stays false, even after later writes succeed.
        written = written && ok;
        return ok;
    }

    // Flows the shots into rows, left to right in the order they were taken. Each shot takes at
    // least 120 px of width, and a row breaks when the next shot would pass 1784 and the row is
    // not empty. For example, shots 100 and 200 wide sit at x 16 and x 152, and the next one
    // starts at x 368. With no shots the sheet is 1800 by 32.
    bool Gallery::writeContactSheet()
    {
        constexpr int margin = 16, captionHeight = 16, sheetWidth = 1800;

        // Flow the shots into rows, in the order they were taken.
        std::vector<juce::Rectangle<int>> places;
        int x = margin, y = margin, rowHeight = 0;
        for (const auto& shot : shots)
        {
            const auto w = juce::jmax (shot.image.getWidth(), 120);
            // The x > margin test puts a shot wider than the sheet alone on its own row instead of
            // looping.
            if (x + w > sheetWidth - margin && x > margin)
            {
                x = margin;
                y += rowHeight + margin;
                rowHeight = 0;
            }
            places.push_back ({ x, y, shot.image.getWidth(), shot.image.getHeight() });
            x += w + margin;
            // Each row is as tall as its tallest image plus the caption strip.
            rowHeight = juce::jmax (rowHeight, shot.image.getHeight() + captionHeight);
        }

        juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + margin, true);
        juce::Graphics g (sheet);
        g.fillAll (loom5::glass::palette::window);
        g.setFont (12.0f);
        for (size_t i = 0; i < shots.size(); ++i)
        {
            g.drawImageAt (shots[i].image, places[i].getX(), places[i].getY());
            g.setColour (loom5::glass::palette::dimText);
            // The caption starts 2 px below its image, is at least 120 px wide and 14 px high, and
            // is cut short with an ellipsis when it does not fit.
            g.drawText (shots[i].name, places[i].getX(), places[i].getBottom() + 2, juce::jmax (places[i].getWidth(), 120), captionHeight - 2, juce::Justification::centredLeft, true);
        }
        return writePng (sheet, "contact-sheet.png");
    }
} // namespace nerio::gallery
