/*
 * Builds the host parameter layout. Helper functions create float, choice and switch parameters,
 * each with a version-1 identifier, and createParameterLayout adds them in the order the host
 * indexes them. Float ranges are either linear or skewed around a centre, and each float default
 * is moved to a value that survives a save and a load. Choices start at their first entry and
 * switches start off.
 */
#include "core/Parameters.h"
#include "core/PlainValue.h"

#include <optional>

juce::String ParameterIds::decayBandId (int band)
{
    // Band 3 gives "decayBand3"; the band is not range-checked, so any int is appended.
    return "decayBand" + juce::String (band);
}

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // No centre: linear (skew 1). A centre puts that value at normalised 0.5.
    juce::NormalisableRange<float> makeRange (float start, float end, float interval, std::optional<float> centre)
    {
        // An interval of 0 allows any value in the range; a nonzero interval snaps to steps
        // counted from start.
        juce::NormalisableRange<float> range { start, end, interval };
        if (centre.has_value())
            range.setSkewForCentre (*centre);
        return range;
    }

    void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
                   float start, float end, float interval, std::optional<float> centre, float defaultValue, const juce::String& label)
    {
        auto attributes = juce::AudioParameterFloatAttributes{};
        // An empty label keeps the attributes' default; Nerio Tone passes {} for this.
        if (label.isNotEmpty())
            attributes = attributes.withLabel (label);

        // The default is the nearest value that a save and a load give back
        // unchanged, so that opening a project never moves an untouched control.
        const auto range = makeRange (start, end, interval, centre);
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, stablePlainValue (range, defaultValue), attributes));
    }

    void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& choices)
    {
        // Default index 0: Space starts at "Hall", Era at "Modern", Predelay Sync at "Off".
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
    }

    void addSwitch (Layout& layout, const juce::String& id, const juce::String& name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false));
    }

    // Names the absent centre at the call sites, so linear ranges read as such.
    constexpr std::nullopt_t linear = std::nullopt;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParameterIds;
    Layout layout;

    // The order of these calls is the host order: 33 parameters, within ParameterAnnouncer's 64
    // marks. forEachProgramValue sets values in the same sequence but leaves out outTrim and
    // bypass.
    addChoice (layout, id::space, "Space", spaceChoices);
    addFloat (layout, id::decay, "Decay", 0.1f, 60.0f, 0.0f, 2.0f, 2.0f, "s");
    // Interval 1 gives Size whole-percent steps from 50 to 200, spread evenly.
    addFloat (layout, id::size, "Size", 50.0f, 200.0f, 1.0f, linear, 100.0f, "%");
    addFloat (layout, id::predelay, "Predelay", 0.0f, 500.0f, 0.0f, 60.0f, 20.0f, "ms");
    addChoice (layout, id::predelaySync, "Predelay Sync", predelaySyncChoices);
    addFloat (layout, id::bloom, "Bloom", 0.0f, 100.0f, 0.1f, linear, 50.0f, "%");
    addFloat (layout, id::diffusion, "Diffusion", 0.0f, 100.0f, 0.1f, linear, 75.0f, "%");
    addFloat (layout, id::modRate, "Mod Rate", 0.1f, 5.0f, 0.0f, 0.6f, 0.6f, "Hz");
    addFloat (layout, id::modDepth, "Mod Depth", 0.0f, 100.0f, 0.1f, linear, 35.0f, "%");
    addFloat (layout, id::earlyLate, "Early/Late", 0.0f, 100.0f, 0.1f, linear, 65.0f, "%");
    addChoice (layout, id::era, "Era", eraChoices);

    // Six band multipliers from 0.25x to 4x, with 1x at mid-travel, named from decayBandNames by
    // the same index.
    for (int b = 0; b < id::numDecayBands; ++b)
        addFloat (layout, id::decayBandId (b), decayBandNames[b], 0.25f, 4.0f, 0.0f, 1.0f, 1.0f, "x");

    addSwitch (layout, id::freeze, "Freeze");
    // Low Cut defaults to its range start of 20 Hz, and High Cut below to its end of 20000 Hz.
    addFloat (layout, id::lowCut, "Low Cut", 20.0f, 1000.0f, 0.0f, 150.0f, 20.0f, "Hz");
    addFloat (layout, id::highCut, "High Cut", 1000.0f, 20000.0f, 0.0f, 6000.0f, 20000.0f, "Hz");
    addFloat (layout, id::loTone, "Lo Tone", -12.0f, 12.0f, 0.1f, linear, 0.0f, "dB");
    addFloat (layout, id::hiTone, "Hi Tone", -12.0f, 12.0f, 0.1f, linear, 0.0f, "dB");
    addFloat (layout, id::duckAmount, "Duck", 0.0f, 100.0f, 0.1f, linear, 0.0f, "%");
    addFloat (layout, id::duckAttack, "Duck Attack", 1.0f, 100.0f, 0.0f, 10.0f, 10.0f, "ms");
    addFloat (layout, id::duckRelease, "Duck Release", 20.0f, 2000.0f, 0.0f, 400.0f, 400.0f, "ms");
    addFloat (layout, id::nerioBloom, "Nerio Bloom", 0.0f, 100.0f, 0.1f, linear, 25.0f, "%");
    addChoice (layout, id::nerioInterval, "Interval", nerioIntervalChoices);
    addFloat (layout, id::nerioDecay, "Nerio Decay", 0.0f, 100.0f, 0.1f, linear, 40.0f, "%");
    // Nerio Tone runs from -100 to 100 in half steps and has no unit label.
    addFloat (layout, id::nerioTone, "Nerio Tone", -100.0f, 100.0f, 0.5f, linear, 0.0f, {});
    addFloat (layout, id::width, "Width", 0.0f, 200.0f, 0.5f, linear, 100.0f, "%");
    addFloat (layout, id::mix, "Mix", 0.0f, 100.0f, 0.1f, linear, 25.0f, "%");
    addFloat (layout, id::outTrim, "Output", -24.0f, 24.0f, 0.1f, linear, 0.0f, "dB");
    addSwitch (layout, id::bypass, "Bypass");

    return layout;
}
