#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

/** Builds and applies the parameter trees that the comparison slots hold and a
    saved state carries: type "PARAMETERS", exactly one "PARAM" child (with "id"
    and "value") per parameter of the tree, in the order a fresh parameter tree
    writes them, each value finite, within its parameter's range and one that
    the parameter's own conversions give back unchanged. Nothing else a blob
    may carry survives into such a tree.

    Message thread or a host thread, never the audio thread; allocates. */
class ParameterTrees
{
public:
    explicit ParameterTrees (juce::AudioProcessorValueTreeState& tree);

    /** A clean tree from a saved "PARAMETERS" element: each parameter takes the
        first "PARAM" child with its identifier and a finite number as value;
        one without such a child keeps its live value. Unknown identifiers,
        later duplicates and everything else are dropped. */
    juce::ValueTree fromSaved (const juce::XmlElement& parameters) const;

    /** A clean tree of the live values; a value that is not finite (a host may
        set NaN, which the engine ignores) is written as the default. */
    juce::ValueTree fromLiveValues() const;

    /** Makes a clean tree live through the parameter tree's replaceState, then
        sets every parameter whose normalised value still differs from the
        tree's. The framework's replaceState leaves a parameter alone when its
        real value already matches, but a switch keeps the raw number a host
        gave it (0.47 reads as off): without this the host would read that
        number back after the load. */
    void makeLive (const juce::ValueTree& clean) const;

    /** The normalised value that makeLive gives `parameter` from a clean tree. */
    static float normalisedValue (const juce::ValueTree& clean, const juce::RangedAudioParameter& parameter);

    /** The real value a tree holds for `value`: clamped to the range, snapped,
        and moved to the nearest value the parameter's conversions give back
        unchanged. The framework's conversions of a skewed range can return a
        value a few float steps away; storing only values that survive them
        keeps what the parameter holds, what the engine reads, what the host
        reads and what the next save writes the same number. */
    static float cleanValue (const juce::RangedAudioParameter& parameter, double value);

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter;
        std::atomic<float>* raw;
    };

    float liveValue (const Entry& entry) const;
    juce::ValueTree makeTree (const std::vector<float>& values) const;

    juce::AudioProcessorValueTreeState& state;
    std::vector<Entry> entries;
};
