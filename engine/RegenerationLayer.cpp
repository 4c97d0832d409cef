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
    const float tiltDb = 4.5f * p.regenTone;
    lowShelf.setShelf (sampleRate, 700.0, -tiltDb, true);
    highShelf.setShelf (sampleRate, 2500.0, tiltDb, false);

    // The send is what closes the loop through the tank, and the tank loses
    // almost nothing per pass at its longest decays: a full send would add
    // energy faster than the tank sheds it (Detune, whose copies never leave
    // the pass band, then grows without bound). Up to safeDecaySeconds the full
    // send decays by itself; beyond it the send is held to the square root of
    // the decay ratio, which keeps the added power below the tank's loss.
    float longestDecay = safeDecaySeconds;
    for (const float d : p.bandDecay)
        longestDecay = std::fmax (longestDecay, d);

    const float sendLimit = std::sqrt (safeDecaySeconds / longestDecay);
    const float keep = 1.0f - p.freeze;
    sendAmount = std::fmin (std::pow (std::fmax (p.regenSend, 0.0f), 1.5f), sendLimit) * keep;

    // The feedback loop runs through the tilt: its boosted shelf would lift the
    // loop's peak gain above unity (0.85 at +4.5 dB is 1.43), so the feedback
    // gives back what the tilt adds and the loop peaks at 0.85 at any tone.
    const float tiltPeak = std::pow (10.0f, std::abs (tiltDb) / 20.0f);
    feedbackAmount = 0.85f * p.regenDecay / tiltPeak * keep;
}
