/*
 * Maps an index to one or two pitch ratios and a voice count, sizes the buffer to an 80 ms window,
 * and turns each ratio into a per-lane phase step, with lane g using ratio g/4.
 */
#include "engine/GrainPitchShifter.h"

GrainPitchShifter::Interval GrainPitchShifter::intervalFor (std::int32_t index) noexcept
{
    switch (index)
    {
        case 0:  return { { 2.0f, 0.0f }, 1 };   // Octave Up
        case 1:  return { { 1.5f, 0.0f }, 1 };   // Fifth Up
        case 2:  return { { 2.0f, 3.0f }, 2 };   // Octave+Fifth
        case 3:  return { { 0.5f, 0.0f }, 1 };   // Octave Down
        default: return { { std::exp2 (0.0125f), std::exp2 (-0.0125f) }, 2 };   // Detune, ±15 cents
    }
}

void GrainPitchShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48 kHz the window is 3840 samples.
    window = static_cast<float> (0.08 * sampleRate);
    buffer.prepare (static_cast<std::int32_t> (window) + 12);
    setInterval (intervalFor (0));
    resetPhases();
}

void GrainPitchShifter::clear() noexcept
{
    buffer.clear();
    resetPhases();
}

void GrainPitchShifter::setInterval (const Interval& interval) noexcept
{
    ratio[0] = interval.ratio[0];
    ratio[1] = interval.ratio[1];
    voices = interval.voices;

    // For ratio 2 at 48 kHz the step is (1 − 2) / 3840 per sample.
    for (int g = 0; g < nerio::dsp::numLanes; ++g)
        step[g] = (1.0f - ratio[g / 4]) / window;
}

void GrainPitchShifter::resetPhases() noexcept
{
    // Each voice's four grains start a quarter window apart: 0, 0.25, 0.5 and 0.75.
    for (auto& voicePhases : phase)
        for (int g = 0; g < 4; ++g)
            voicePhases[g] = 0.25f * static_cast<float> (g);
}
