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

    // The send closes the loop through the tank, and at its longest decays the
    // tank loses almost nothing per pass: a full send then adds energy faster
    // than the tank sheds it, and Detune, whose copies never leave the pass
    // band, grows without bound. The power the send adds goes with its square,
    // the power the tank sheds per second with one over the decay time, so
    // beyond safeDecaySeconds the send is held to √(safeDecaySeconds / decay).
    // 7.5 s keeps the worst corner (Detune, full send and feedback, size 50 %,
    // no modulation, no diffusion) falling through its slow swells.
    float longestDecay = safeDecaySeconds;
    for (const float d : p.bandDecay)
        longestDecay = std::fmax (longestDecay, d);

    const float sendLimit = std::sqrt (safeDecaySeconds / longestDecay);
    const float keep = 1.0f - p.freeze;
    sendAmount = std::fmin (std::pow (std::fmax (p.regenSend, 0.0f), 1.5f), sendLimit) * keep;

    // The feedback loop runs through the tilt, whose boosted shelf would lift
    // the loop's peak gain above unity (0.85 at +4.5 dB is 1.43): the feedback
    // is held where the loop peaks at 0.85, as it does at a neutral tone.
    const float tiltPeak = std::pow (10.0f, std::abs (tiltDb) / 20.0f);
    feedbackAmount = std::fmin (0.85f * p.regenDecay, 0.85f / tiltPeak) * keep;
}
