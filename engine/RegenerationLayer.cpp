#include "engine/RegenerationLayer.h"

#include <cmath>

void RegenerationLayer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    shifter.prepare (sampleRate);

    // Octaves up of the low end only muddy the tail; the top is kept below the
    // region where shifted content turns to fizz.
    highPass.setHighPass (sampleRate, 180.0, 0.70710677f);
    lowPass.setLowPass (sampleRate, 9000.0, 0.70710677f);
    lowShelf.setShelf (sampleRate, 700.0, 0.0f, true);
    highShelf.setShelf (sampleRate, 2500.0, 0.0f, false);
    dcBlocker.prepare (sampleRate);

    sendAmount = feedbackAmount = 0.0f;
    clear();
}

void RegenerationLayer::clear() noexcept
{
    shifter.clear();
    highPass.clear();
    lowPass.clear();
    lowShelf.clear();
    highShelf.clear();
    dcBlocker.clear();
    regenLast = 0.0f;
}

void RegenerationLayer::setParameters (const TankParameters& p) noexcept
{
    if (! p.regenOn)
    {
        sendAmount = feedbackAmount = 0.0f;
        return;
    }

    shifter.setInterval (GrainPitchShifter::intervalFor (p.regenInterval));

    // A tilt of up to ±4.5 dB: negative tone darkens, positive brightens.
    lowShelf.setShelf (sampleRate, 700.0, -4.5f * p.regenTone, true);
    highShelf.setShelf (sampleRate, 2500.0, 4.5f * p.regenTone, false);

    const float keep = 1.0f - p.freeze;
    sendAmount = std::pow (std::fmax (p.regenSend, 0.0f), 1.5f) * keep;
    feedbackAmount = 0.85f * p.regenDecay * keep;
}
