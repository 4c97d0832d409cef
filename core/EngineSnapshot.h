#pragma once

#include "engine/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The raw parameter values the engine's per-block snapshot is built from,
    each looked up once in the tree.

    A value that is not finite (a restored project or a host can deliver NaN)
    never reaches the engine: the field keeps its default. Choice indices are
    clamped to their list. */
class EngineParameterSource
{
public:
    static constexpr int numDecayBands = 6;

    /** Resolves every parameter of the tree. Message thread; throws
        std::logic_error when the tree lacks one. */
    explicit EngineParameterSource (juce::AudioProcessorValueTreeState& parameters);

    /** The snapshot for one block. Audio thread: plain atomic loads, no
        allocation, no lock. */
    EngineParameters read (double hostBpm) const noexcept;

    /** The six band-decay ratios, for the processor's own tail estimate. */
    const std::array<std::atomic<float>*, numDecayBands>& decayBands() const noexcept { return decayBand; }

private:
    using Raw = std::atomic<float>*;

    Raw space, decay, size, predelay, predelaySync, bloom, diffusion, modRate, modDepth, earlyLate, era;
    std::array<Raw, numDecayBands> decayBand {};
    Raw freeze, lowCut, highCut, loTone, hiTone, duckAmount, duckAttack, duckRelease;
    Raw nerioBloom, nerioInterval, nerioDecay, nerioTone, width, mix, outTrim, bypass;
};
