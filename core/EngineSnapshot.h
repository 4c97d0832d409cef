#pragma once

#include "engine/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Builds the engine's per-block snapshot from the raw parameter values.
    Audio thread: allocation- and lock-free (identifier lookups search the tree's
    table without allocating; the bands come through cached pointers).

    A value that is not finite (a restored project or a host can deliver NaN)
    never reaches the engine: the field keeps its default. Choice indices are
    clamped to their list. */
EngineParameters readEngineParameters (juce::AudioProcessorValueTreeState& parameters,
                                       const std::array<std::atomic<float>*, 6>& decayBandValues,
                                       double hostBpm) noexcept;
