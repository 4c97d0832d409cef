#pragma once

#include "engine/EngineParameters.h"

#include <vector>

/** Reverberation time per band of the whole engine's tail, for the engine's
    tests and the decay table tool. */
namespace nerio::test
{
    /** The measured bands: octaves from 125 Hz to 8 kHz, then the Air band,
        the third octave around the loss filters' Air probe (18960 Hz). */
    inline constexpr double decayBandCentresHz[] { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 18960.0 };
    inline constexpr int numDecayBands = 8;
    inline const char* const decayBandNames[] { "125", "250", "500", "1k", "2k", "4k", "8k", "Air" };

    /** The wet tail (Early/Late 100, predelay 0) of a space at a decay, every
        other parameter at its default unless `adjust` says otherwise. */
    EngineParameters tailSetting (int space, float decay);

    /** The reverberation time (T20) in seconds of each band of the setting's
        impulse response at 48 kHz. */
    std::vector<double> bandDecays (const EngineParameters& p);
}
