#include "engine/EarlyReflections.h"

#include "engine/SignalMath.h"
#include "engine/SpaceProfiles.h"
#include "engine/TapJumps.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float minSizeScale = 0.5f;
    constexpr float maxSizeScale = 2.0f;

    /** Position of tap k (0..11) between start and start + spread: grows with k,
        spread more widely toward the end, jittered by the random bits. */
    float tapPosition (std::uint32_t state, int k) noexcept
    {
        const float jitter = static_cast<float> (state & 0xFFFFu) / 65535.0f;
        return std::pow ((jitter * 0.6f + 0.7f + static_cast<float> (k)) / 12.0f, 1.6f);
    }
}

double EarlyReflections::longestTapSamples (double rate) noexcept
{
    // The last tap sits furthest out when its random bits are all ones.
    const double farthest = tapPosition (0xFFFFu, numTaps - 1);
    double longestMs = 0.0;

    for (const auto& row : kSpaceProfiles)
        longestMs = std::max (longestMs, farthest * row.reflectionSpread + row.reflectionStart);

    return std::ceil (longestMs * maxSizeScale * 0.001 * rate);
}

void EarlyReflections::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    switchStep = 1.0f / std::max (static_cast<float> (fadeSeconds * sampleRate), 1.0f);
    jumpStep = nerio::dsp::tapJumps::fadeStep (sampleRate);
    fadeStep = switchStep;
    glideReach = nerio::dsp::tapJumps::glideReach (glideRate, sampleRate);

    for (auto& pattern : patterns)
        pattern = Pattern {};

    active = 0;
    patterns[active].level = patterns[active].goal = 1.0f;

    // 0.29 s covers the longest tap (about 0.3 s) at the common rates only by
    // the slack of the power-of-two rounding; the tap itself plus the Hermite
    // read's three older neighbours is what the line must really hold.
    const auto usual = 68 + static_cast<std::int32_t> (std::floor (0.29 * sampleRate));
    const auto needed = static_cast<std::int32_t> (longestTapSamples (sampleRate)) + 4;
    lineLeft.prepare (std::max (usual, needed));
    lineRight.prepare (std::max (usual, needed));
    stretch = std::clamp (lineLeft.getSize() - needed - 4, 1, maxStretch);

    allpassLength = nerio::dsp::oddLengthFromSamples (static_cast<double> (0.0053f) * sampleRate);
    allpassLeft.prepare (allpassLength + 12);
    allpassRight.prepare (allpassLength + 12);
    allpassLeft.setCoefficient (0.5f);
    allpassRight.setCoefficient (-0.5f);

    setSpace (0, 1.0f);
    snapTaps();
}

void EarlyReflections::setSpace (int space, float sizeScale) noexcept
{
    auto& current = patterns[active];

    // The engine calls this every block; the pattern only moves with its inputs.
    if ((space & 7) == current.shownSpace && std::clamp (sizeScale, minSizeScale, maxSizeScale) == current.shownSize)
        return;

    Pattern next = current;
    computePattern (next, space, sizeScale);

    // A knob turned: the taps glide on from where they are.
    if (nerio::dsp::tapJumps::largestMove (&current.targetDelay[0][0], &next.targetDelay[0][0], 2 * numTaps) <= glideReach)
    {
        current = next;
        return;
    }

    // A jump; during a fade it waits, and the next block asks again.
    if (fading())
        return;

    const int incoming = 1 - active;
    next.level = patterns[incoming].level;
    next.goal = patterns[incoming].goal;
    patterns[incoming] = next;
    snapPattern (patterns[incoming]);
    startFade (incoming, jumpStep);
}

void EarlyReflections::switchSpace (int space, float sizeScale) noexcept
{
    // The quieter pattern makes way: outside a fade that is the silent one.
    const int incoming = patterns[0].level <= patterns[1].level ? 0 : 1;
    computePattern (patterns[incoming], space, sizeScale);
    snapPattern (patterns[incoming]);
    startFade (incoming, switchStep);
}

void EarlyReflections::startFade (int incoming, float step) noexcept
{
    active = incoming;
    patterns[incoming].goal = 1.0f;
    patterns[1 - incoming].goal = 0.0f;
    fadeStep = step;
}

void EarlyReflections::computePattern (Pattern& pattern, int space, float sizeScale) noexcept
{
    const auto& row = kSpaceProfiles[space & 7];
    const float size = std::clamp (sizeScale, minSizeScale, maxSizeScale);

    pattern.shownSpace = space & 7;
    pattern.shownSize = size;

    // The sequence restarts from the seed on every call, so a space and size
    // always give the same pattern and a size change moves only the delays.
    const std::uint32_t leftState = 0x7F4A7C15u - row.seed * 0x61C88647u;
    std::uint32_t state[2] { leftState, leftState ^ 0x5851F42Du };

    for (int c = 0; c < 2; ++c)
    {
        float energy = 0.0f;

        for (int k = 0; k < numTaps; ++k)
        {
            state[c] = nerio::dsp::xorshift32 (state[c]);
            const float f = tapPosition (state[c], k);
            const double samples = static_cast<double> ((f * row.reflectionSpread + row.reflectionStart) * size) * 0.001 * sampleRate;
            const auto rounded = static_cast<float> (std::round (samples));
            pattern.targetDelay[c][k] = rounded <= 2.0f ? 2.0f : rounded;
            pattern.wholeDelay[c][k] = static_cast<std::int32_t> (pattern.targetDelay[c][k]);

            float g = std::pow (1.0f - 0.85f * f, row.reflectionShape);
            if ((state[c] & 0x100000u) != 0)
                g = -g;

            pattern.gain[c][k] = g;
            energy += g * g;
        }

        const float scale = energy > 0.0f ? 1.0f / std::sqrt (energy) : 1.0f;

        for (int k = 0; k < numTaps; ++k)
            pattern.gain[c][k] *= scale;
    }
}

void EarlyReflections::snapPattern (Pattern& pattern) noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < numTaps; ++k)
            pattern.currentDelay[c][k] = pattern.targetDelay[c][k];
}

void EarlyReflections::snapTaps() noexcept
{
    snapPattern (patterns[active]);
    patterns[active].level = patterns[active].goal = 1.0f;
    patterns[1 - active].level = patterns[1 - active].goal = 0.0f;
}

void EarlyReflections::clear() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    allpassLeft.clear();
    allpassRight.clear();

    // Nothing is left for an outgoing pattern to fade out.
    patterns[active].level = patterns[active].goal = 1.0f;
    patterns[1 - active].level = patterns[1 - active].goal = 0.0f;
}
