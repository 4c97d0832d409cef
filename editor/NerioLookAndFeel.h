#pragma once

#include "kit/GlassLookAndFeel.h"

namespace nerio::ui
{
    /** The product's look: the kit's glass look with a compact knob for the
        utility knobs of the strip and the footer (a slider whose property
        "nerioUtility" is true), a hover glow around the standard knobs, a
        brighter value label while its slider is held, and the light field's
        focus mark around its plot. Message thread only;
        must outlive every component that uses it. */
    class NerioLookAndFeel : public loom5::glass::GlassLookAndFeel
    {
    public:
        NerioLookAndFeel() = default;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;

        /** The glass focus mark; around the light field's plot only, not the
            room below it that the bar panel covers. */
        std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

    private:
        void drawUtilityKnob (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider&);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NerioLookAndFeel)
    };
} // namespace nerio::ui
