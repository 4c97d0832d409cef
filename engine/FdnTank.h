#pragma once

#include "engine/RegenerationLayer.h"
#include "engine/TankParameters.h"

#include <cstdint>

/** The eight-line feedback delay network of Hall, Chamber, Room, Ambience,
    Cathedral and Nerio. (Placeholder: silent until the tank lands.) */
class FdnTank
{
public:
    /** Sizes every buffer for the rate and loads space 0. Allocates. */
    void prepare (double newSampleRate) { sampleRate = newSampleRate; regen.prepare (newSampleRate); loadSpace (0); }

    /** Loads a space's profile (taken modulo 8) and clears the tank. */
    void loadSpace (int space) noexcept { currentSpace = space & 7; clear(); }

    /** Zeroes every line and filter state; lengths, modulators and gains stay. */
    void clear() noexcept { regen.clear(); }

    /** Once per block while the slot sounds or is about to. */
    void setParameters (const TankParameters& p) noexcept { params = p; regen.setParameters (p); }

    /** One stereo sample. */
    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        (void) inL;
        (void) inR;
        outL = 0.0f;
        outR = 0.0f;
    }

    int getSpace() const noexcept { return currentSpace; }

private:
    double sampleRate = 48000.0;
    int currentSpace = 0;
    TankParameters params;
    RegenerationLayer regen;
};
