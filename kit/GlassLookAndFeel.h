#pragma once

#include "kit/KnobImageCache.h"
#include "kit/MenuSurroundings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace loom5::glass
{
    /** The value label's font size of a slider: 10.5 when the slider's
        properties hold "l5TightValue" = true, else 13.5. */
    float readTightValueFontSize (const juce::Slider& slider);

    /** The kit's dark glass look for buttons, combo boxes, labels, linear
        sliders and rotary knobs, with one accent pair the owner changes at run
        time. Knob bodies and slider thumbs come from a small image cache.
        Message thread only; must outlive every component that uses it. */
    class GlassLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        GlassLookAndFeel();
        ~GlassLookAndFeel() override;

        /** Sets the accent pair and the colour ids that follow it. Repaints
            nothing: the caller repaints what it wants to show the change. */
        void setAccent (juce::Colour newAccent, juce::Colour newHighlight);

        /** The cached knob body of this logical diameter at this display
            scale (at least 1) in the current accent's key, rendered on a miss.
            Draw it at once: a later call may replace the slot's image. */
        const juce::Image& getKnobImage (int size, float scale);

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

        juce::Font getPopupMenuFont() override;

        /** Every menu and combo box list drawn with this look passes here: its
            surroundings are kept right while it opens and after it goes. */
        void preparePopupMenuWindow (juce::Component& menuWindow) override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;

        void drawLabel (juce::Graphics&, juce::Label&) override;
        juce::Font getLabelFont (juce::Label&) override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;

        /** The focus mark of a component that asks for one with
            setHasFocusOutline and draws none itself: the kit's accent line
            just inside its edge, in the accent of the moment. */
        std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

        /** Where a component's focus mark goes, in its own coordinates. */
        using FocusArea = std::function<juce::Rectangle<float> (juce::Component&)>;

    protected:
        /** A focus outline around the part of the target that area gives,
            asked again at every paint (the part may move inside the target
            without the target moving). */
        static std::unique_ptr<juce::FocusOutline> makeFocusOutline (juce::Component& target, FocusArea area);

        /** Draws the cached knob body of this logical diameter centred on a
            point, at the context's display scale and fully opaque, whatever
            colour an earlier drawing call left in the context. */
        void drawKnobImage (juce::Graphics&, int size, juce::Point<float> centre);

        std::uint64_t knobImageClock = 0;
        KnobImageSlots knobImageSlots;

        juce::Colour accent { 0xffff4a2b };
        juce::Colour accentHighlight { 0xffff7861 };

    private:
        ui::MenuSurroundings menuSurroundings;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassLookAndFeel)
    };
} // namespace loom5::glass
