/*
 * A rotary knob that edits one host parameter through a slider and an exact-value box, with its
 * name painted in a caption above or beside them. The constructor looks the parameter up, styles
 * both parts and installs hooks, so that starting input in one part ends the other's gesture and
 * asks the owner first. Only then does it attach the slider to the parameter and keep a copy of
 * the parameter's full range. setDisplayMaximum switches the slider between that full range and a
 * narrowed one, while setStored and hiding close any open input. Any hook or gesture end may
 * delete the knob, so methods check a SafePointer after each such call.
 */
#include "editor/ExactKnob.h"

#include "editor/CoordinationHook.h"
#include "editor/ExactKnobLayout.h"
#include "editor/KnobValueText.h"
#include "kit/GlassFont.h"
#include "kit/Palette.h"

#include <cmath>
#include <stdexcept>

namespace nerio::ui
{
    using SafeKnob = juce::Component::SafePointer<ExactKnob>;

    namespace
    {
        juce::RangedAudioParameter* requireParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
        {
            auto* found = tree.getParameter (id);
            // Throws instead of returning null, because the member initialisers that follow
            // dereference parameter at once.
            if (found == nullptr)
                throw std::logic_error ("Nerio knob parameter is missing: " + id.toStdString());
            return found;
        }

        /** The slider range a parameter attachment gives a slider, rebuilt from
            the parameter: the framework's slider cannot hand its range back. */
        juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& p)
        {
            const auto range = p.getNormalisableRange();
            // The range as the slider sees it at the moment (start and end may
            // have been narrowed), with the parameter's own mapping.
            const auto within = [range] (double start, double end)
            {
                auto r = range;
                r.start = (float) start;
                r.end = (float) end;
                return r;
            };

            // The three callbacks receive the slider range's current start and end (s, e) on each
            // call. A narrowed range therefore still maps and snaps through the parameter's own
            // conversion, with values passing through float because the parameter's range is
            // float.
            juce::NormalisableRange<double> result {
                (double) range.start,
                (double) range.end,
                [within] (double s, double e, double v)
                { return (double) within (s, e).convertFrom0to1 ((float) v); },
                [within] (double s, double e, double v)
                { return (double) within (s, e).convertTo0to1 ((float) v); },
                [within] (double s, double e, double v)
                { return (double) within (s, e).snapToLegalValue ((float) v); }
            };
            // Copied so the result carries the parameter's interval and skew fields as well as its
            // mapping.
            result.interval = range.interval;
            result.skew = range.skew;
            result.symmetricSkew = range.symmetricSkew;
            return result;
        }
    } // namespace

    ExactKnob::ExactKnob (juce::AudioProcessorValueTreeState& tree,
                          const juce::String& parameterId,
                          const juce::String& name,
                          double defaultValue,
                          loom5::ui::FeelSpec feel,
                          bool isUtility)
        : parameter (requireParameter (tree, parameterId)),
          valueEntry (*parameter, name, name),
          utility (isUtility)
    {
        setName (parameterId);
        setDisplayName (name);
        // feel is a local copy, so this default reaches the slider's reset, its feel and the value
        // box, but not the caller's spec.
        feel.defaultValue = defaultValue;

        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 22);
        slider.setVelocityBasedMode (true);
        slider.setVelocityModeParameters (0.85, 1, 0.05, false);
        if (feel.doubleClickResets)
            slider.setDoubleClickReturnValue (true, feel.defaultValue, juce::ModifierKeys::altModifier);
        slider.setNumDecimalPlacesToDisplay (1);
        slider.setName (name);
        slider.setTitle (name);
        slider.setWantsKeyboardFocus (true);
        slider.feel = feel;
        // The slider shows no text of its own: the value is read and typed in valueEntry.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRepaintsOnMouseActivity (true);

        valueEntry.showCaption = false;
        valueEntry.resized();
        valueEntry.repaint();
        valueEntry.setFeel (feel);

        // Kept as a component property, so code that holds only the slider can read whether this
        // is a utility knob.
        slider.getProperties().set ("nerioUtility", utility);
        valueEntry.setName (parameterId + " exact value");

        installHooks();

        addAndMakeVisible (slider);
        addAndMakeVisible (valueEntry);

        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, parameterId, slider);
        // Kept so that setDisplayMaximum can restore the full range after narrowing it.
        fullRange = sliderRangeOf (*parameter);
    }

    ExactKnob::~ExactKnob()
    {
        // Ends any open gesture and drops typed text before the parts are destroyed.
        closeValueEntry();
    }

    void ExactKnob::installHooks()
    {
        // Every hook holds a SafePointer rather than this, since each call it makes can end with
        // the knob deleted; the pointer then reads null.
        const SafeKnob safe (this);

        // Before the slider acts: the box's own gesture and typed text go, then
        // the owner closes everything else.
        const auto beforeSlider = [safe]() -> bool
        {
            if (safe == nullptr)
                return false;
            safe->valueEntry.endGesture();
            if (safe == nullptr)
                return false;
            safe->valueEntry.cancelEdit();
            // The knob being gone, or a false from the owner's hook, refuses the slider's
            // interaction; otherwise the slider's own check decides.
            if (safe == nullptr || ! askCoordinationHook (*safe.getComponent(), safe->coordinationHook))
                return false;
            return safe->slider.mayInteract();
        };
        slider.coordinationHook = beforeSlider;
        // onBeforeInteraction returns nothing, so it runs the same steps and ignores the answer.
        slider.onBeforeInteraction = [beforeSlider]
        { beforeSlider(); };

        const auto guard = [safe]
        {
            // One guard serves both parts: a stored knob refuses all input, whatever the owner's
            // guard says.
            return safe != nullptr && ! safe->stored && guardAllows (safe->canInteract);
        };
        slider.canInteract = guard;
        valueEntry.canInteract = guard;

        // The value box's counterpart ends the slider's gesture and asks the owner, but refuses
        // nothing itself.
        valueEntry.onBeforeInteraction = [safe]
        {
            if (safe == nullptr)
                return;
            safe->slider.endGesture();
            if (safe != nullptr)
                askCoordinationHook (*safe.getComponent(), safe->coordinationHook);
        };
    }

    void ExactKnob::configureValue (const juce::String& newUnit, const juce::String& tooltip)
    {
        unit = newUnit.trim();
        slider.setTooltip (tooltip);
        valueEntry.setTooltip (tooltip);

        const auto& range = parameter->getNormalisableRange();
        const auto interval = (double) range.interval;
        const auto end = (double) range.end;

        // interval and end are copied now, while unit and displayMaximum are read through this on
        // each call. A later setDisplayMaximum therefore changes what shows and what parses
        // without configuring again.
        valueEntry.setTextConversion ([this, interval] (float v)
                                      { return formatKnobValue (v, unit, interval, displayMaximum); },
                                      [this, end] (const juce::String& text)
                                      { return parseKnobValue (text, unit, displayMaximum, end); });
    }

    void ExactKnob::setDisplayName (const juce::String& name)
    {
        displayName = name;
        setTitle (name);
        repaint();
    }

    void ExactKnob::setStored (bool shouldBeStored, const juce::String& hint)
    {
        // Same state: nothing to close or repaint.
        if (shouldBeStored == stored)
            return;

        const SafeKnob safe (this);
        // Open input goes before the flag changes. Closing may delete the knob, hence the check
        // after it.
        closeValueEntry();
        if (safe == nullptr)
            return;

        // Set before disabling, so the guard already refuses any input that disabling sets off.
        stored = shouldBeStored;
        // Disabling ends what is still open in either part, which may call the host.
        slider.setEnabled (! stored);
        if (safe == nullptr)
            return;
        valueEntry.setEnabled (! stored);
        if (safe == nullptr)
            return;

        setDescription (hint);
        // Stored, the box shows the hint; not stored, it takes back the slider's tooltip, which
        // configureValue set for both.
        valueEntry.setTooltip (stored ? hint : slider.getTooltip());
        repaint();
    }

    void ExactKnob::closeValueEntry()
    {
        const SafeKnob safe (this);
        // Box first: its gesture ends, then its typed text goes, then the slider's gesture ends.
        // Any of these steps may delete the knob.
        valueEntry.endGesture();
        if (safe == nullptr)
            return;

        valueEntry.cancelEdit();
        if (safe != nullptr)
            slider.endGesture();
    }

    void ExactKnob::setScale (float s)
    {
        scale = s;
        // Example: setScale (0.8) lays the parts out at 0.8, but the value box keeps 0.95.
        valueEntry.setScale (juce::jmax (s, 0.95f));
        resized();
        repaint();
    }

    void ExactKnob::setDisplayMaximum (double limit)
    {
        // Same limit: no change, and no open input is closed.
        if (limit == displayMaximum)
            return;

        const SafeKnob safe (this);
        closeValueEntry();
        if (safe == nullptr)
            return;

        displayMaximum = limit;

        // Only a limit inside the range narrows it; 0.4 keeps the middle of
        // the travel when the narrowed range spans it.
        if (limit > fullRange.start && limit < fullRange.end)
        {
            juce::NormalisableRange<double> narrowed { fullRange.start, limit, fullRange.interval, 1.0 };
            if (fullRange.start < 0.4 && 0.4 < limit)
                narrowed.skew = std::log (0.5) / std::log ((0.4 - fullRange.start) / (limit - fullRange.start));
            slider.setNormalisableRange (narrowed);
        }
        else
        {
            // A limit of 0, or one at or beyond either end of the range, gives the full range
            // back.
            slider.setNormalisableRange (fullRange);
        }

        // Sets the slider to the parameter's current value without notifying listeners, so this
        // resync itself writes nothing back.
        slider.setValue (parameter->convertFrom0to1 (parameter->getValue()), juce::dontSendNotification);
        // The box's text depends on displayMaximum through the conversions set in configureValue.
        valueEntry.repaint();
    }

    void ExactKnob::visibilityChanged()
    {
        // Hiding the knob ends its gestures and drops typed text.
        if (! isVisible())
            closeValueEntry();
    }

    void ExactKnob::resized()
    {
        const auto layout = layoutExactKnob (getWidth(), getHeight(), scale, utility);
        captionArea = layout.caption;
        slider.setBounds (layout.slider);
        valueEntry.setBounds (layout.valueBox);
    }

    void ExactKnob::paint (juce::Graphics& g)
    {
        namespace palette = loom5::glass::palette;

        auto text = displayName + (stored ? " / STORED" : "");
        // The size follows the scale but never drops below 9.5: at scale 0.8, 10.5 × 0.8 = 8.4, so
        // 9.5 is used.
        auto font = loom5::glass::glassFont (juce::jmax (9.5f, 10.5f * scale), true).withExtraKerningFactor (0.075f);
        const auto room = (float) captionArea.getWidth();

        // When too wide, a stored knob first drops the spaces around the slash, then its extra
        // kerning if still too wide; a knob that is not stored only loses the kerning.
        if (font.getStringWidthFloat (text) > room)
        {
            if (stored)
                text = displayName + "/STORED";
            if (! stored || font.getStringWidthFloat (text) > room)
                font = font.withExtraKerningFactor (0.0f);
        }

        g.setColour (stored ? palette::dimText.withAlpha ((juce::uint8) 0x99) : palette::text);
        g.setFont (font);
        // A utility knob's caption sits beside the knob, so it aligns left; otherwise it is
        // centred above.
        g.drawText (text, captionArea, utility ? juce::Justification::centredLeft : juce::Justification::centred, false);
    }
} // namespace nerio::ui
