#pragma once

#include "engine/TankParameters.h"

/** The plate tank. (Placeholder: silent until the plate lands.) */
class PlateTank
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; clear(); }
    void clear() noexcept {}
    void setParameters (const PlateParameters& p) noexcept { params = p; }

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        (void) inL;
        (void) inR;
        outL = 0.0f;
        outR = 0.0f;
    }

private:
    double sampleRate = 48000.0;
    PlateParameters params;
};
