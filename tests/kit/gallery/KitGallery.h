#pragma once

#include "kit/GlassLookAndFeel.h"
#include "support/RealInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nerio::gallery
{
    /** The kit gallery's stage: a window on the display with the glass look,
        where each control family places its controls, puts them in their
        states and shoots them at display scales 1 and 2 into PNG files. */
    class Gallery
    {
    public:
        /** A stage in the kit's glass look, or in the look given (a product's own). */
        explicit Gallery (const juce::File& folder, std::unique_ptr<loom5::glass::GlassLookAndFeel> lookToUse = nullptr);
        ~Gallery();

        loom5::glass::GlassLookAndFeel& look() noexcept { return *glassLook; }

        /** Shows a control on the stage at the given bounds, with the glass look. */
        void place (juce::Component& control, juce::Rectangle<int> bounds);

        /** Moves the real pointer over a point of the control (its centre by default). */
        void hover (juce::Component& control, std::optional<juce::Point<int>> local = {});

        /** Gives the control the keyboard focus; one that does not take it
            is reported and makes allFocused false. */
        void focus (juce::Component& control);

        /** Moves the pointer off every control and drops the focus. */
        void rest();

        /** Writes <name>@1x.png and <name>@2x.png of the control as it is now. */
        void shoot (juce::Component& control, const juce::String& name);

        /** Shoots <name>-hovered with the pointer over the point (the centre
            by default) and <name>-focused with the keyboard focus, then rests. */
        void shootHoveredAndFocused (juce::Component& control, const juce::String& name, std::optional<juce::Point<int>> local = {});

        /** Writes contact-sheet.png with every shot taken so far; false on a
            failed write. */
        bool writeContactSheet();

        /** False once a file could not be written. */
        bool allWritten() const noexcept { return written; }

        /** False once a control did not take the keyboard focus. */
        bool allFocused() const noexcept { return focusTaken; }

    private:
        struct Shot
        {
            juce::String name;
            juce::Image image;
        };

        bool writePng (const juce::Image& image, const juce::String& fileName);

        juce::File folder;
        test::RealInput input;
        std::unique_ptr<loom5::glass::GlassLookAndFeel> glassLook;
        std::unique_ptr<juce::Component> stage;
        std::unique_ptr<test::DesktopWindow> window;
        std::vector<Shot> shots;
        bool written = true;
        bool focusTaken = true;
    };

    /** A named family of controls and the function that shoots it. */
    using Family = std::pair<const char*, void (*) (Gallery&)>;

    /** The whole of a gallery program: takes the output folder from the
        command line, shoots every family on one stage in the look that
        makeLook makes (the kit's glass look when empty), writes the contact
        sheet; returns the process exit code. */
    int runGallery (int argc, char** argv, std::initializer_list<Family> families,
                    std::function<std::unique_ptr<loom5::glass::GlassLookAndFeel>()> makeLook = {});

    // One function per control family; each shows its controls in every state.
    void shootButtons (Gallery&);
    void shootComboBoxes (Gallery&);
    void shootLinearSliders (Gallery&);
    void shootKnobs (Gallery&);
    void shootSegmentSelectors (Gallery&);
    void shootFlatMeters (Gallery&);
    void shootTooltips (Gallery&);
    void shootFeelSliders (Gallery&);
    void shootValueEntries (Gallery&);
    void shootShortcutSheets (Gallery&);
} // namespace nerio::gallery
