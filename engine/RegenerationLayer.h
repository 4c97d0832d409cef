#pragma once

#include "engine/TankParameters.h"

/** The Nerio space's pitch-shifted regeneration inside an eight-line tank.
    (Placeholder: injects nothing until the layer lands.) */
class RegenerationLayer
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void clear() noexcept {}
    void setParameters (const TankParameters& p) noexcept { (void) p; }

    /** One sample: takes the mean of the tank's eight line taps of the previous
        sample and returns the injection (0 while idle). */
    float process (float lineMean) noexcept { (void) lineMean; return 0.0f; }

private:
    double sampleRate = 48000.0;
};
