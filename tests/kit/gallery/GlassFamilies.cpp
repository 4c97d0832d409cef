// The glass look's own controls and the kit's selector, meter and tooltips,
// each family in every state it can show.
#include "KitGallery.h"

#include "kit/FlatMeter.h"
#include "kit/GlassTooltips.h"
#include "kit/SegmentSelector.h"
#include "support/ParameterHost.h"
#include "support/RealInput.h"

namespace nerio::gallery
{
    // One button is taken through every state. setState forces the drawn state without a real
    // click, and the button is set back to normal after each pressed shot so that later shots do
    // not show it pressed.
    void shootButtons (Gallery& gallery)
    {
        juce::TextButton button ("BYPASS");
        gallery.place (button, { 20, 20, 120, 32 });
        gallery.shoot (button, "button-enabled");

        gallery.shootHoveredAndFocused (button, "button");

        button.setState (juce::Button::buttonDown);
        gallery.shoot (button, "button-pressed");
        button.setState (juce::Button::buttonNormal);

        button.setToggleState (true, juce::dontSendNotification);
        gallery.shoot (button, "button-toggled");
        button.setState (juce::Button::buttonDown);
        gallery.shoot (button, "button-toggled-pressed");
        button.setState (juce::Button::buttonNormal);

        button.setEnabled (false);
        // Disabled is shot while toggled and then while untoggled, and it stays disabled for the
        // rest of the function.
        gallery.shoot (button, "button-toggled-disabled");
        button.setToggleState (false, juce::dontSendNotification);
        gallery.shoot (button, "button-disabled");
    }

    void shootComboBoxes (Gallery& gallery)
    {
        juce::ComboBox box;
        // The IDs start at 1, so ID 2 selects "Vocal Plate".
        box.addItemList ({ "Default", "Vocal Plate", "Drum Room" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        gallery.place (box, { 20, 20, 180, 30 });
        gallery.shoot (box, "combo-enabled");

        gallery.shootHoveredAndFocused (box, "combo");

        box.setEnabled (false);
        gallery.shoot (box, "combo-disabled");
    }

    void shootLinearSliders (Gallery& gallery)
    {
        // One pass for each orientation; each slider is local to its pass and is destroyed at the
        // end of it, which removes it from the stage before the next one is placed.
        for (const auto vertical : { false, true })
        {
            juce::Slider slider (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
            slider.setRange (-24.0, 24.0, 0.1);
            slider.setTextValueSuffix (" dB");
            slider.setWantsKeyboardFocus (true); // the framework's slider does not ask for it
            gallery.place (slider, vertical ? juce::Rectangle<int> (20, 20, 60, 180) : juce::Rectangle<int> (20, 20, 220, 50));
            const juce::String family = vertical ? "slider-vertical" : "slider-horizontal";

            for (const auto& [value, state] : { std::pair { -24.0, "minimum" }, std::pair { 6.0, "middle" }, std::pair { 24.0, "maximum" } })
            {
                slider.setValue (value, juce::dontSendNotification);
                gallery.shoot (slider, family + "-" + state);
            }

            gallery.shootHoveredAndFocused (slider, family);

            slider.setEnabled (false);
            gallery.shoot (slider, family + "-disabled");
        }
    }

    void shootKnobs (Gallery& gallery)
    {
        // A plain 100 px knob (arc radius 39.5, no ticks), and a large one
        // with ticks and the tight value label.
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // No interval is given, so 0.35 is shown as it is.
        knob.setRange (0.0, 1.0);
        knob.setWantsKeyboardFocus (true); // the framework's slider does not ask for it
        gallery.place (knob, { 20, 20, 100, 100 });
        for (const auto& [value, state] : { std::pair { 0.0, "minimum" }, std::pair { 0.35, "middle" }, std::pair { 1.0, "maximum" } })
        {
            knob.setValue (value, juce::dontSendNotification);
            gallery.shoot (knob, juce::String ("knob-") + state);
        }

        gallery.shootHoveredAndFocused (knob, "knob");

        knob.setEnabled (false);
        gallery.shoot (knob, "knob-disabled");

        juce::Slider large (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        large.setRange (0.1, 20.0, 0.01);
        large.setTextValueSuffix (" s");
        large.setValue (2.4, juce::dontSendNotification);
        gallery.place (large, { 140, 20, 150, 170 });
        gallery.shoot (large, "knob-large");
        // Set before the text box style is applied again, so the label made by that call picks it
        // up.
        large.getProperties().set ("l5TightValue", true);
        large.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 150, 20); // new label with the tight font
        gallery.shoot (large, "knob-large-tight");
    }

    // Two choice parameters drive the selectors. select turns an index into the 0..1 value: with
    // five spaces, index 4 gives 1.0 and index 2 gives 0.5; with three eras, index 2 gives 1.0.
    void shootSegmentSelectors (Gallery& gallery)
    {
        test::ParameterHost host;
        const juce::StringArray spaces { "HALL", "CHAMBER", "PLATE", "ROOM", "AMBIENCE" };
        // Starts on index 2, "PLATE", the cell the pill is drawn in for the first shot.
        auto& space = host.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "space", 1 }, "Space", spaces, 2));
        const juce::StringArray eras { "MODERN", "CLASSIC", "VINTAGE" };
        auto& era = host.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "era", 1 }, "Era", eras, 0));
        const auto select = [] (juce::AudioParameterChoice& p, int i)
        { p.setValueNotifyingHost (p.convertTo0to1 ((float) i)); };

        // Five 100 px cells under a caption: the pill of cell 2 spans x 202.5..297.5.
        loom5::glass::SegmentSelector horizontal (space, spaces, false, "SPACE");
        gallery.place (horizontal, { 20, 20, 500, 47 });
        gallery.shoot (horizontal, "selector-horizontal");

        // Hovering the first cell, which is not the selected one.
        gallery.shootHoveredAndFocused (horizontal, "selector-horizontal", juce::Point<int> (50, 30));

        // Half way through the glide from cell 2 to cell 4, labels already moved.
        select (space, 4);
        // Stepping the animation by hand puts each shot on the same frame in every run.
        horizontal.advanceAnimation();
        horizontal.advanceAnimation();
        gallery.shoot (horizontal, "selector-horizontal-gliding");
        // Forty further steps are taken as enough to end the glide before the last shot.
        for (int i = 0; i < 40; ++i)
            horizontal.advanceAnimation();
        gallery.shoot (horizontal, "selector-horizontal-last");

        // Recoloured after the glide, so the pill is shot in its resting place.
        horizontal.setPillColours (juce::Colour (0xff2b8cff), juce::Colour (0xff61a8ff));
        gallery.shoot (horizontal, "selector-horizontal-recoloured");

        horizontal.setEnabled (false);
        gallery.shoot (horizontal, "selector-horizontal-disabled");

        // Vertical, with an empty caption.
        loom5::glass::SegmentSelector vertical (era, eras, true, {});
        gallery.place (vertical, { 540, 20, 110, 120 });
        gallery.shoot (vertical, "selector-vertical");
        select (era, 2);
        for (int i = 0; i < 40; ++i)
            vertical.advanceAnimation();
        gallery.shoot (vertical, "selector-vertical-last");
    }

    void shootFlatMeters (Gallery& gallery)
    {
        loom5::glass::FlatMeter meter ("IN");
        gallery.place (meter, { 20, 20, 40, 220 });
        // One step before the first shot, with no levels set.
        meter.advance();
        gallery.shoot (meter, "meter-silent");

        // Forty steps at the first levels, then ten at lower ones, so the holding shot comes
        // shortly after the drop.
        meter.setLevels (-9.0f, -18.0f);
        for (int i = 0; i < 40; ++i)
            meter.advance();
        meter.setLevels (-30.0f, -36.0f);
        for (int i = 0; i < 10; ++i)
            meter.advance();
        gallery.shoot (meter, "meter-holding");

        // Only the colour changes between this shot and the previous one.
        meter.setAccent (juce::Colour (0xffff4a2b));
        gallery.shoot (meter, "meter-holding-tinted");

        // The highest levels in this function, stepped forty times before the full shot.
        meter.setLevels (10.0f, 8.0f);
        for (int i = 0; i < 40; ++i)
            meter.advance();
        gallery.shoot (meter, "meter-full-tinted");
    }

    // A tooltip window is attached to an area on the stage, and each tip is shown at a fixed
    // point, given time to appear, shot and hidden before the next one.
    void shootTooltips (Gallery& gallery)
    {
        juce::Component area;
        gallery.place (area, { 20, 20, 700, 500 });
        loom5::ui::GlassTooltipWindow window (&area, 700);

        // A titled tip joins its title, this separator and its body; the plain tip has no
        // separator.
        const auto dash = loom5::ui::tooltipTitleSeparator();
        const std::pair<const char*, juce::String> tips[] = {
            { "tooltip-titled", "COPY" + dash + "copy the active slot's settings to the other one" },
            { "tooltip-plain", "Drag to set, double-click to reset" },
            { "tooltip-wrapped", "FREEZE" + dash + "holds the tail as it is and lets nothing new in; the input still reaches the output dry, and the mix control still sets the balance" },
        };
        for (const auto& [name, text] : tips)
        {
            // displayTip takes a screen position, so the point in the area is converted first.
            window.displayTip (area.localPointToGlobal (juce::Point<int> (60, 60)), text);
            test::pumpMessages (10);
            gallery.shoot (window, name);
            // Hiding each tip keeps one tip from showing in the next shot.
            window.hideTip();
        }
    }
} // namespace nerio::gallery
