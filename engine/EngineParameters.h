#pragma once

#include <cstdint>

/** The per-block snapshot of every parameter value, built by the processor on
    the audio thread and consumed by ReverbEngine::process within the same call.
    Plain values only: the engine clamps what it needs, the record enforces nothing. */
struct EngineParameters
{
    std::int32_t space = 0;          // 0..7 Hall, Chamber, Plate, Room, Ambience, Cathedral, Nonlin, Nerio
    float decay = 2.0f;              // seconds
    float size = 100.0f;             // percent
    float predelay = 20.0f;          // milliseconds
    std::int32_t predelaySync = 0;   // 0 = free, 1..8 note values
    float bloom = 50.0f;             // percent
    float diffusion = 75.0f;         // percent
    float modRate = 0.6f;            // hertz
    float modDepth = 35.0f;          // percent
    float earlyLate = 65.0f;         // percent, 0 = early reflections only
    std::int32_t era = 0;            // 0..2 Modern, Classic, Vintage
    float decayBand[6] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }; // ratios of decay per band
    bool freeze = false;
    float lowCut = 20.0f;            // hertz
    float highCut = 20000.0f;        // hertz
    float loTone = 0.0f;             // decibels
    float hiTone = 0.0f;             // decibels
    float duckAmount = 0.0f;         // percent
    float duckAttack = 10.0f;        // milliseconds
    float duckRelease = 400.0f;      // milliseconds
    float nerioBloom = 25.0f;        // percent, regeneration send
    std::int32_t nerioInterval = 0;  // 0..4 Octave Up, Fifth Up, Octave+Fifth, Octave Down, Detune
    float nerioDecay = 40.0f;        // percent, regeneration feedback
    float nerioTone = 0.0f;          // -100..100, regeneration tilt
    float width = 100.0f;            // percent
    float mix = 25.0f;               // percent wet
    float outTrim = 0.0f;            // decibels
    bool bypass = false;
    double hostBpm = 0.0;            // 0 when the host gives no tempo
};
