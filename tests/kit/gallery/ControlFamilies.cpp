// The kit's feel slider, value box and shortcut sheet, each family in every
// state it can show.
#include "KitGallery.h"

#include "kit/FeelSlider.h"
#include "kit/ParameterValueEntry.h"
#include "kit/ShortcutSheet.h"
#include "kit/ValueText.h"
#include "support/ParameterHost.h"

namespace nerio::gallery
{
    // One slider is reused for every state, so the steps must run in this order: values first,
    // then hover and focus with a rest after each, and disabled last, since it is never undone.
    void shootFeelSliders (Gallery& gallery)
    {
        loom5::ui::FeelSlider slider;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 20);
        slider.setRange (0.0, 100.0, 0.1);
        slider.setTextValueSuffix (" %");
        // The focused shot needs this; without it Gallery::focus reports the slider and the run
        // fails.
        slider.setWantsKeyboardFocus (true);
        gallery.place (slider, { 20, 20, 100, 124 });

        for (const auto& [value, state] : { std::pair { 0.0, "minimum" }, std::pair { 42.0, "middle" }, std::pair { 100.0, "maximum" } })
        {
            // dontSendNotification sets the value without calling any listeners.
            slider.setValue (value, juce::dontSendNotification);
            gallery.shoot (slider, juce::String ("feel-slider-") + state);
        }

        gallery.hover (slider, juce::Point<int> (50, 50));
        gallery.shoot (slider, "feel-slider-hovered");
        gallery.rest();

        gallery.focus (slider);
        gallery.shoot (slider, "feel-slider-focused");
        gallery.rest();

        slider.setEnabled (false);
        gallery.shoot (slider, "feel-slider-disabled");
    }

    // The entry is bound to a float parameter held by a test host, and the value is changed
    // through the parameter rather than through the entry.
    void shootValueEntries (Gallery& gallery)
    {
        test::ParameterHost host;
        auto& decay = host.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "decay", 1 },
                                                                             "Decay",
                                                                             juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f),
                                                                             2.4f));
        // Converts a plain value to the parameter's 0..1 form, for example 2.4 in the range 0..100
        // becomes 0.024.
        const auto set = [&decay] (float v)
        { decay.setValueNotifyingHost (decay.convertTo0to1 (v)); };

        loom5::ui::ParameterValueEntry entry (decay, "Decay", "Decay time");
        // Values are shown with one decimal and " s", for example 2.4 becomes "2.4 s", and typed
        // text is read back with parseValueText using the unit "s".
        entry.setTextConversion ([] (float v)
                                 { return juce::String (v, 1) + " s"; },
                                 [] (const juce::String& text)
                                 { return loom5::ui::parseValueText (text, "s"); });
        gallery.place (entry, { 20, 20, 140, 44 });

        for (const auto& [value, state] : { std::pair { 0.0f, "minimum" }, std::pair { 2.4f, "middle" }, std::pair { 100.0f, "maximum" } })
        {
            set (value);
            test::pumpMessages (20); // the attachment reports values asynchronously
            gallery.shoot (entry, juce::String ("value-entry-") + state);
        }

        gallery.hover (entry);
        gallery.shoot (entry, "value-entry-hovered");
        gallery.rest();

        gallery.focus (entry);
        gallery.shoot (entry, "value-entry-focused");
        gallery.rest();

        entry.beginEdit();
        gallery.shoot (entry, "value-entry-editing");

        // A text that does not parse: the marker, the red outline, the box still open.
        entry.getEditor().setText ("fast");
        entry.commitEdit();
        gallery.shoot (entry, "value-entry-invalid");
        // Closes the box left open by the refused commit before the next shots.
        entry.cancelEdit();
        gallery.rest();

        entry.setEnabled (false);
        gallery.shoot (entry, "value-entry-disabled");

        // A second entry on the same parameter, with no text conversion set on it and no caption
        // shown.
        loom5::ui::ParameterValueEntry bare (decay, "Decay", "Decay time");
        bare.showCaption = false;
        gallery.place (bare, { 180, 20, 120, 26 });
        gallery.shoot (bare, "value-entry-no-caption");
        bare.beginEdit();
        // 200 lies above the parameter's range of 0 to 100.
        bare.getEditor().setText ("200");
        bare.commitEdit();
        gallery.shoot (bare, "value-entry-no-caption-invalid");
        bare.cancelEdit();

        loom5::ui::ParameterValueEntry large (decay, "Decay", "Decay time");
        // Drawn at twice the size in bounds roughly twice those of the first entry.
        large.setScale (2.0f);
        gallery.place (large, { 320, 20, 260, 84 });
        gallery.shoot (large, "value-entry-scale-2");
    }

    // The registry files each added entry under the current value of section, so section must be
    // set before the entries that belong to it.
    void shootShortcutSheets (Gallery& gallery)
    {
        loom5::ui::ShortcutRegistry registry;
        registry.addControlsSection();
        registry.section = "EDITOR";
        registry.addKeyShortcut (juce::KeyPress ('a'), "Toggle A/B", {});
        registry.addKeyShortcut (juce::KeyPress ('f'), "Toggle FREEZE", {});
        // Shift plus '/' with '?' as the key's text character.
        registry.addKeyShortcut (juce::KeyPress ('/', juce::ModifierKeys::shiftModifier, '?'), "Show this guide", {});
        registry.section = "LIGHT FIELD";
        // An entry with no key, described only by its text.
        registry.addEntry ({}, "LEFT / RIGHT", "Select a band", {});
        registry.addEntry ({}, "Double-click node", "Type an exact ratio", {});

        // The sheet covers its owner; it is shown in a full and in a tiny one.
        for (const auto& [size, state] : { std::pair { juce::Rectangle<int> (20, 20, 760, 640), "full" },
                                           std::pair { juce::Rectangle<int> (800, 20, 320, 240), "small" } })
        {
            // The owner and sheet are made fresh for each size; the sheet is declared later, so it
            // is destroyed before its owner at the end of each pass.
            juce::Component owner;
            loom5::ui::ShortcutSheet sheet;
            gallery.place (owner, size);
            // Added hidden, and shown only after its entries and size are set.
            owner.addChildComponent (sheet);
            sheet.setEntries (registry.entries);
            // Called directly so the sheet lays itself out against the owner it was just added to.
            sheet.parentSizeChanged();
            sheet.setVisible (true);
            // The owner is shot, so the picture covers the whole area that the sheet lies over.
            gallery.shoot (owner, juce::String ("shortcut-sheet-") + state);
        }
    }
} // namespace nerio::gallery
