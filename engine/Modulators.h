#pragma once

#include "engine/Lanes.h"
#include "engine/SignalMath.h"

#include <cmath>
#include <cstdint>

/** Smoothed random modulator: a new seeded random target every `hold` samples,
    approached by a one-pole smoother. The same seed always gives the same motion. */
struct RandomLfo
{
    double sampleRate = 48000.0;
    std::uint32_t state = 1;
    std::int32_t hold = 4800;        // samples between new targets
    std::int32_t countdown = 4800;
    float coefficient = 0.001f;      // smoothing toward the target
    float value = 0.0f;              // the output
    float target = 0.0f;

    /** Next output, roughly -1..1. */
    float next() noexcept
    {
        draw (countdown, hold, state, target);
        value += (target - value) * coefficient;
        return value;
    }

    /** New targets about `frequency` times a second, smoothed to match; the
        running countdown is kept so a rate change does not restart the motion. */
    void setRate (float frequency) noexcept { rateFor (sampleRate, frequency, hold, coefficient); }

    /** Restarts the random sequence; the output jumps to the first value. */
    void seed (std::uint32_t newSeed) noexcept
    {
        state = firstState (newSeed);
        value = target = toBipolar (state);
    }

    /** Counts a sample down and draws a new target when the hold runs out. */
    static void draw (std::int32_t& countdown, std::int32_t hold, std::uint32_t& state, float& target) noexcept
    {
        if (--countdown <= 0)
        {
            countdown = hold;
            state = nerio::dsp::xorshift32 (state);
            target = toBipolar (state);
        }
    }

    static void rateFor (double sampleRate, float frequency, std::int32_t& hold, float& coefficient) noexcept
    {
        const float f = std::fmax (frequency, 0.01f);
        const auto samplesPerTarget = static_cast<std::int32_t> (sampleRate / static_cast<double> (f));
        hold = samplesPerTarget < 1 ? 1 : samplesPerTarget;
        coefficient = 1.0f - std::exp (static_cast<float> (-2.0 * nerio::dsp::twoPi * static_cast<double> (f) / sampleRate));
    }

    static std::uint32_t firstState (std::uint32_t seed) noexcept
    {
        return nerio::dsp::xorshift32 (seed == 0 ? 0x9E3779B9u : seed);
    }

    /** The low 24 bits as -1 to just above +1. */
    static float toBipolar (std::uint32_t bits) noexcept
    {
        return static_cast<float> (bits & 0xFFFFFFu) / 8388607.0f - 1.0f;
    }
};

/** Eight smoothed random modulators side by side: lane i moves exactly as a
    RandomLfo with lane i's settings, and the smoothing of all eight is one
    lane operation. */
struct RandomLfoLanes
{
    static constexpr int numLanes = nerio::dsp::numLanes;

    double sampleRate = 48000.0;
    std::uint32_t state[numLanes] {};
    std::int32_t hold[numLanes] {}, countdown[numLanes] {};
    float coefficient[numLanes] {}, value[numLanes] {}, target[numLanes] {};

    /** As RandomLfo::setRate; the countdown is kept. */
    void setRate (int lane, float frequency) noexcept { RandomLfo::rateFor (sampleRate, frequency, hold[lane], coefficient[lane]); }

    /** As RandomLfo::seed. */
    void seed (int lane, std::uint32_t newSeed) noexcept
    {
        state[lane] = RandomLfo::firstState (newSeed);
        value[lane] = target[lane] = RandomLfo::toBipolar (state[lane]);
    }

    /** Lane `lane` alone, as RandomLfo::next. */
    float next (int lane) noexcept
    {
        RandomLfo::draw (countdown[lane], hold[lane], state[lane], target[lane]);
        value[lane] += (target[lane] - value[lane]) * coefficient[lane];
        return value[lane];
    }

    /** Every lane, as RandomLfo::next. */
    NERIO_LANES_INLINE nerio::dsp::Lanes next() noexcept
    {
        for (int lane = 0; lane < numLanes; ++lane)
            RandomLfo::draw (countdown[lane], hold[lane], state[lane], target[lane]);

        auto v = nerio::dsp::loadLanes (value);
        v += (nerio::dsp::loadLanes (target) - v) * nerio::dsp::loadLanes (coefficient);
        nerio::dsp::storeLanes (value, v);
        return v;
    }
};

/** Sine modulator with its phase in cycles (0..1). */
struct SineLfo
{
    double sampleRate = 48000.0;
    float phase = 0.0f;
    float increment = 0.0f;   // cycles per sample

    float next() noexcept
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;

        return std::sin (2.0f * phase * 3.1415927f);
    }

    void setRate (double frequency) noexcept { increment = static_cast<float> (frequency / sampleRate); }
};

/** Eight sine modulators side by side: lane i moves exactly as a SineLfo with
    lane i's phase and increment (the phases as one lane operation, the sine
    still the library's, lane by lane). */
struct SineLfoLanes
{
    static constexpr int numLanes = nerio::dsp::numLanes;

    double sampleRate = 48000.0;
    float phase[numLanes] {};
    float increment[numLanes] {};

    /** As SineLfo::setRate. */
    void setRate (int lane, double frequency) noexcept { increment[lane] = static_cast<float> (frequency / sampleRate); }

    /** Lane `lane` alone, as SineLfo::next. */
    float next (int lane) noexcept
    {
        phase[lane] += increment[lane];
        if (phase[lane] >= 1.0f)
            phase[lane] -= 1.0f;

        return std::sin (2.0f * phase[lane] * 3.1415927f);
    }

    /** Every lane, as SineLfo::next. */
    NERIO_LANES_INLINE nerio::dsp::Lanes next() noexcept
    {
        using nerio::dsp::Lanes;
        Lanes p = nerio::dsp::loadLanes (phase) + nerio::dsp::loadLanes (increment);
        p = p >= 1.0f ? p - 1.0f : p;
        nerio::dsp::storeLanes (phase, p);

        const Lanes angle = 2.0f * p * 3.1415927f;
        Lanes out;
        for (int lane = 0; lane < numLanes; ++lane)
            out[lane] = std::sin (angle[lane]);

        return out;
    }
};
