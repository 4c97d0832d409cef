#pragma once

#include "editor/PrecisionSlider.h"
#include "kit/FeelSpec.h"
#include "kit/ParameterValueEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace nerio::ui
{
    /** The product's knob: a rotary slider bound to a host parameter, an
        exact-value box and the knob's name. Values read and parse with a unit
        (kHz for large frequencies, seconds and milliseconds interchangeable).
        A stored knob keeps its parameter but takes no input; a display maximum
        narrows what the knob shows and accepts below the parameter's end.
        Every interaction first asks the owner's hook, which closes the other
        open boxes. Message thread only; the parameter must outlive the knob. */
    class ExactKnob : public juce::Component
    {
    public:
        /** Throws std::logic_error when the tree holds no parameter parameterId. */
        ExactKnob (juce::AudioProcessorValueTreeState& parameterTree,
                   const juce::String& parameterId,
                   const juce::String& name,
                   double defaultValue,
                   loom5::ui::FeelSpec feel,
                   bool utility);
        ~ExactKnob() override;

        /** Sets the tooltip of slider and value box and the value texts of unit. */
        void configureValue (const juce::String& unit, const juce::String& tooltip);

        /** The name drawn above (or beside) the knob, also its accessible title. */
        void setDisplayName (const juce::String& name);

        /** Marks the value as kept but unused by the current space: input off,
            name suffixed, hint as description and box tip. Drops typed text. */
        void setStored (bool stored, const juce::String& hint);

        /** Ends the knob's gestures and closes its value box without applying
            typed text. May delete the knob. */
        void closeValueEntry();

        /** Layout scale; the value box never goes below 0.95. */
        void setScale (float s);

        /** 0: no limit; otherwise the largest value shown and accepted. */
        void setDisplayMaximum (double limit);

        /** The owner's question hook; may delete the knob. */
        std::function<bool()> coordinationHook;
        /** The owner's guard: input goes ahead only when it is empty or true. */
        std::function<bool()> canInteract;

        PrecisionSlider& getSlider() noexcept { return slider; }
        loom5::ui::ParameterValueEntry& getValueEntry() noexcept { return valueEntry; }
        const juce::String& getDisplayName() const noexcept { return displayName; }
        bool isStored() const noexcept { return stored; }
        double getDisplayMaximum() const noexcept { return displayMaximum; }
        juce::Rectangle<int> getCaptionArea() const noexcept { return captionArea; }

        void visibilityChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void installHooks();

        juce::RangedAudioParameter* parameter;
        PrecisionSlider slider;
        loom5::ui::ParameterValueEntry valueEntry;
        juce::String displayName;
        juce::String unit;
        juce::Rectangle<int> captionArea;
        bool utility;
        bool stored = false;
        float scale = 1.0f;
        double displayMaximum = 0.0;
        juce::NormalisableRange<double> fullRange;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExactKnob)
    };
} // namespace nerio::ui
