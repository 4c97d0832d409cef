#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The one place where a parameter's identifier is written. Parameters are
    always addressed by identifier (state, presets, programs, editor), never by
    host index. The six band identifiers are built with decayBandId(). */
namespace ParameterIds
{
    inline const juce::String space { "space" };
    inline const juce::String decay { "decay" };
    inline const juce::String size { "size" };
    inline const juce::String predelay { "predelay" };
    inline const juce::String predelaySync { "predelaySync" };
    inline const juce::String bloom { "bloom" };
    inline const juce::String diffusion { "diffusion" };
    inline const juce::String modRate { "modRate" };
    inline const juce::String modDepth { "modDepth" };
    inline const juce::String earlyLate { "earlyLate" };
    inline const juce::String era { "era" };
    inline const juce::String freeze { "freeze" };
    inline const juce::String lowCut { "lowCut" };
    inline const juce::String highCut { "highCut" };
    inline const juce::String loTone { "loTone" };
    inline const juce::String hiTone { "hiTone" };
    inline const juce::String duckAmount { "duckAmount" };
    inline const juce::String duckAttack { "duckAttack" };
    inline const juce::String duckRelease { "duckRelease" };
    inline const juce::String nerioBloom { "nerioBloom" };
    inline const juce::String nerioInterval { "nerioInterval" };
    inline const juce::String nerioDecay { "nerioDecay" };
    inline const juce::String nerioTone { "nerioTone" };
    inline const juce::String width { "width" };
    inline const juce::String mix { "mix" };
    inline const juce::String outTrim { "outTrim" };
    inline const juce::String bypass { "bypass" };

    constexpr int numDecayBands = 6;

    /** "decayBand0" ... "decayBand5". Allocates: not for the audio thread. */
    juce::String decayBandId (int band);
}

inline const juce::StringArray spaceChoices { "Hall", "Chamber", "Plate", "Room", "Ambience", "Cathedral", "Nonlin", "Nerio" };
inline const juce::StringArray eraChoices { "Modern", "Classic", "Vintage" };
inline const juce::StringArray predelaySyncChoices { "Off", "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/8D", "1/4" };
inline const juce::StringArray nerioIntervalChoices { "Octave Up", "Fifth Up", "Octave+Fifth", "Octave Down", "Detune" };
inline const juce::StringArray decayBandNames { "Decay Low", "Decay Low Mid", "Decay Mid", "Decay High Mid", "Decay High", "Decay Air" };
inline const juce::StringArray spaceShortLabels { "HALL", "CHMB", "PLATE", "ROOM", "AMB", "CATH", "NONLIN", "NERIO" };

/** The 33 host parameters in host order, with their ranges, skews, defaults
    and labels. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
