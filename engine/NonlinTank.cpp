/*
 * Builds a gated or reverse reverb with no feedback. Each input sample is mixed to mono, diffused
 * through four allpasses, given a scaled side signal and written into a left and a right delay
 * line, where 32 taps per channel read it back with Hermite interpolation. setShape computes the
 * tap targets; a small change of delays glides at glideRate per sample, and a larger one
 * crossfades from the old taps to the new. processBlock picks an AVX2 or a baseline build of the
 * same run(), which cuts the block into stretches, writes each whole stretch first and then sums
 * the taps over it. prepare must come before any processing.
 */
#include "engine/NonlinTank.h"

#include "engine/SignalMath.h"
#include "engine/TapJumps.h"
#include "engine/WideInstructions.h"

#include <algorithm>
#include <cmath>

void NonlinTank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fadeStep = nerio::dsp::tapJumps::fadeStep (sampleRate);
    glideReach = nerio::dsp::tapJumps::glideReach (glideRate, sampleRate);

    // Room for the longest 2.4 s shape, plus a small margin: at 48 kHz, 68 + 115200 = 115268
    // samples.
    const auto room = 68 + static_cast<std::int32_t> (2.4f * sampleRate);
    lineLeft.prepare (room);
    lineRight.prepare (room);

    static constexpr float allpassSeconds[4] { 0.0036f, 0.0047f, 0.0093f, 0.0127f };
    static constexpr float allpassCoefficients[4] { 0.75f, 0.75f, 0.625f, 0.625f };

    for (int i = 0; i < 4; ++i)
    {
        inputLength[i] = nerio::dsp::oddLengthFromSamples (allpassSeconds[i] * sampleRate);
        inputAllpasses[i].prepare (inputLength[i] + 12);
        inputAllpasses[i].setCoefficient (allpassCoefficients[i]);
    }

    // The longest tap reaches just under 2.4 s: a stretch written ahead of its
    // reads must leave that much of the line untouched.
    const auto reach = static_cast<std::int32_t> (std::ceil (2.4 * sampleRate)) + 4;
    // A stretch is written ahead of its reads, so it may use only the part of the line beyond the
    // longest tap's reach. The clamp also keeps it within the 128-sample scratch arrays.
    stretch = std::clamp (lineLeft.getSize() - reach, 1, maxStretch);

    // setShape may start a fade from whatever taps were there before; snapTaps then ends that fade
    // and puts every tap at its target, so the tank starts without a glide.
    setShape (0.4f, 0.0f);
    snapTaps();
    clear();
}

void NonlinTank::snapTaps() noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < numTaps; ++k)
        {
            currentDelay[c][k] = targetDelay[c][k];
            currentGain[c][k] = targetGain[c][k];
        }

    fadeLevel = 1.0f;
}

void NonlinTank::clear() noexcept
{
    lineLeft.clear();
    lineRight.clear();

    for (auto& allpass : inputAllpasses)
        allpass.clear();
}

void NonlinTank::setInputAllpassCoefficients (float firstTwo, float lastTwo) noexcept
{
    inputAllpasses[0].setCoefficient (firstTwo);
    inputAllpasses[1].setCoefficient (firstTwo);
    inputAllpasses[2].setCoefficient (lastTwo);
    inputAllpasses[3].setCoefficient (lastTwo);
}

void NonlinTank::setShape (float window, float slope) noexcept
{
    constexpr float pi = 3.1415927f;
    float newDelay[2][numTaps], newGain[2][numTaps];

    for (int c = 0; c < 2; ++c)
    {
        // The sequence restarts on every call: the pattern depends on window and slope only.
        std::uint32_t state = 0x4E0A11B5u - static_cast<std::uint32_t> (c) * 0x61C88647u;
        float sumOfSquares = 0.0f;

        for (int k = 0; k < numTaps; ++k)
        {
            state = nerio::dsp::xorshift32 (state);
            // Tap k sits in slot k of 33, jittered by 0.6 to 1.4. The slots cannot overlap, so
            // delays rise with k and p stays under 1. For example, k = 0 with zero low bits gives
            // 0.6/33 ≈ 0.018, which with a 0.4 s window at 48 kHz is about 349 samples.
            const float p = (static_cast<float> (state & 0xFFFFu) / 65535.0f * 0.8f + 0.6f + static_cast<float> (k)) / 33.0f;
            newDelay[c][k] = std::fmax (static_cast<float> (p * window * sampleRate), 2.0f);

            float w = 1.0f;
            // A negative slope weights late taps, as p raised to a power from 1 to 4. A positive
            // slope weights early taps the same way with 1 - p.
            if (slope < 0.0f)
                w = std::pow (p, 1.0f - 3.0f * slope);          // rising: a reverse shape
            else if (slope > 0.0f)
                w = std::pow (1.0f - p, 1.0f + 3.0f * slope);   // falling

            // A half-cosine fade over the last 15 % of the shape, so the gate
            // closes without a click (at the start for the reverse shape).
            const float e = slope < 0.0f ? 1.0f - p : p;
            if (e > 0.85f)
                w *= 0.5f + 0.5f * std::cos ((e - 0.85f) / 0.15f * pi);

            // Bit 21 of the same draw gives each tap a random polarity.
            newGain[c][k] = (state & 0x200000u) != 0 ? -w : w;
            sumOfSquares += w * w;
        }

        // Scales the gains so their squares sum to 0.81. If every weight is zero, the gains are
        // left as they are.
        const float scale = sumOfSquares > 0.0f ? 0.9f / std::sqrt (sumOfSquares) : 1.0f;
        for (auto& g : newGain[c])
            g *= scale;
    }

    // The move is measured from the old targets, not from where the taps have glided to so far.
    const bool jump = nerio::dsp::tapJumps::largestMove (&targetDelay[0][0], &newDelay[0][0], 2 * numTaps) > glideReach;

    // A jump during a fade waits for its end: the taps that fade out stay put.
    if (jump && fading())
        return;

    // The current taps become the fading set and keep their delays. The new taps take over at
    // their targets, and fadeLevel 0 makes fading() true.
    if (jump)
    {
        // The taps as they are fade out, the new ones fade in at their targets.
        std::copy (&currentDelay[0][0], &currentDelay[0][0] + 2 * numTaps, &fadingDelay[0][0]);
        std::copy (&currentGain[0][0], &currentGain[0][0] + 2 * numTaps, &fadingGain[0][0]);
        std::copy (&newDelay[0][0], &newDelay[0][0] + 2 * numTaps, &currentDelay[0][0]);
        std::copy (&newGain[0][0], &newGain[0][0] + 2 * numTaps, &currentGain[0][0]);
        fadeLevel = 0.0f;
    }

    std::copy (&newDelay[0][0], &newDelay[0][0] + 2 * numTaps, &targetDelay[0][0]);
    std::copy (&newGain[0][0], &newGain[0][0] + 2 * numTaps, &targetGain[0][0]);
}

void NonlinTank::writeStretch (const float* inL, const float* inR, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Only the mono sum goes through the allpasses. The undiffused side, at 0.15 of the
        // difference, is added to the left line and subtracted from the right to give width.
        float f = (inL[i] + inR[i]) * 0.5f;
        for (int a = 0; a < 4; ++a)
            f = inputAllpasses[a].process (f, inputLength[a]);

        const float side = (inL[i] - inR[i]) * 0.15f;
        lineLeft.write (f + side);
        lineRight.write (f - side);
    }
}

inline __attribute__ ((always_inline)) void NonlinTank::glideTaps (int channel, int first, const DelayLine& line, std::int32_t position,
                                                                   float* out, int numSamples) noexcept
{
    using nerio::dsp::Lanes;
    using nerio::dsp::numLanes;

    // Eight taps side by side, each exactly as on its own: the delay moves
    // sample by sample toward its target, the gain glides.
    float contribution[numLanes][maxStretch];
    Lanes delay = nerio::dsp::loadLanes (currentDelay[channel] + first);
    Lanes gain = nerio::dsp::loadLanes (currentGain[channel] + first);
    const Lanes wanted = nerio::dsp::loadLanes (targetDelay[channel] + first);
    const Lanes gainTarget = nerio::dsp::loadLanes (targetGain[channel] + first);

    for (int i = 0; i < numSamples; ++i)
    {
        // Each delay moves by glideRate toward its target and snaps once within one step. For
        // example, from 100 toward 100.12 it goes to 100.05, then 100.10, then 100.12.
        delay = delay < wanted - glideRate ? delay + glideRate : (delay > wanted + glideRate ? delay - glideRate : wanted);
        // The gain closes 2 % of its distance to the target on each sample.
        gain += (gainTarget - gain) * 0.02f;
        // Sample i reads relative to one past its own write position, since position is the write
        // index before the stretch was written.
        const Lanes c = gain * line.readHermiteFromLanes (position + i + 1, delay);

        for (int lane = 0; lane < numLanes; ++lane)
            contribution[lane][i] = c[lane];
    }

    nerio::dsp::storeLanes (currentDelay[channel] + first, delay);
    nerio::dsp::storeLanes (currentGain[channel] + first, gain);

    // Added in tap order, as every tap adds.
    for (int lane = 0; lane < numLanes; ++lane)
        for (int i = 0; i < numSamples; ++i)
            out[i] += contribution[lane][i];
}

inline __attribute__ ((always_inline)) void NonlinTank::tapSums (int channel, const DelayLine& line, std::int32_t position,
                                                                 float* out, int numSamples) noexcept
{
    std::fill (out, out + numSamples, 0.0f);
    float gains[maxStretch];

    for (int first = 0; first < numTaps; first += nerio::dsp::numLanes)
    {
        bool resting = true;

        // One tap still gliding sends its whole group of eight down the lane path.
        for (int k = first; k < first + nerio::dsp::numLanes; ++k)
            resting = resting && currentDelay[channel][k] == targetDelay[channel][k];

        if (! resting)
        {
            glideTaps (channel, first, line, position, out, numSamples);
            continue;
        }

        // Every delay has settled: each tap is read over the whole stretch.
        for (int k = first; k < first + nerio::dsp::numLanes; ++k)
        {
            float& gain = currentGain[channel][k];
            const float gainTarget = targetGain[channel][k];

            // If one more smoothing step would leave the gain unchanged, every later step would
            // too, so the stretch gets a constant gain.
            if (gain + (gainTarget - gain) * 0.02f == gain)
            {
                // The glide has come to rest: it would give this gain for ever.
                std::fill (gains, gains + numSamples, gain);
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    gain += (gainTarget - gain) * 0.02f;
                    gains[i] = gain;
                }
            }

            // With the delay fixed, the line reads this tap for the whole stretch in one call,
            // adding gain times sample into out.
            line.accumulateHermite (position, currentDelay[channel][k], gains, out, numSamples);
        }
    }
}

inline __attribute__ ((always_inline)) void NonlinTank::fadeTaps (int channel, const DelayLine& line, std::int32_t position,
                                                                  const float* fade, float* out, int numSamples) noexcept
{
    float gains[maxStretch];

    // out already holds the new taps' sum; it is scaled by the rising fade, and the old taps are
    // added at 1 - fade.
    for (int i = 0; i < numSamples; ++i)
        out[i] *= fade[i];

    for (int k = 0; k < numTaps; ++k)
    {
        const float g = fadingGain[channel][k];
        for (int i = 0; i < numSamples; ++i)
            gains[i] = g * (1.0f - fade[i]);

        line.accumulateHermite (position, fadingDelay[channel][k], gains, out, numSamples);
    }
}

inline __attribute__ ((always_inline)) void NonlinTank::run (const float* inL, const float* inR, float* outL, float* outR,
                                                             int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        // Taken before the stretch is written; every read in the stretch is placed relative to it.
        const auto position = lineLeft.getWriteIndex();
        writeStretch (inL + start, inR + start, n);
        tapSums (0, lineLeft, position, outL + start, n);
        tapSums (1, lineRight, position, outR + start, n);

        if (fading())
        {
            float fade[maxStretch];
            for (int i = 0; i < n; ++i)
            {
                // The fade advances once per sample and stops at 1, which ends fading() for later
                // stretches.
                fadeLevel = std::min (fadeLevel + fadeStep, 1.0f);
                fade[i] = fadeLevel;
            }

            fadeTaps (0, lineLeft, position, fade, outL + start, n);
            fadeTaps (1, lineRight, position, fade, outR + start, n);
        }
    }
}

void NonlinTank::runBaseline (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    run (inL, inR, outL, outR, numSamples);
}

#if defined(__x86_64__) || defined(__i386__)
// On x86 only, this copy of the always-inlined run is built for AVX2, so its lane operations can
// use eight-wide instructions.
__attribute__ ((target ("avx2")))
#endif
void NonlinTank::runWide (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    run (inL, inR, outL, outR, numSamples);
}

void NonlinTank::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    // Checked on each block, so a processor without AVX2 always takes the baseline build.
    if (nerio::dsp::useWideInstructions())
        runWide (inL, inR, outL, outR, numSamples);
    else
        runBaseline (inL, inR, outL, outR, numSamples);
}
