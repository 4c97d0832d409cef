#pragma once

#include "engine/SignalMath.h"

#include <cmath>

/** The five coefficients of one second-order section, already divided by a0,
    without state. Default: the identity. Carries the sections of the band loss
    filters, whose states live with the filter. */
struct SectionCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

namespace nerio::dsp
{
    /** Angle of a corner frequency capped at `limit`·sampleRate: computed in
        double, handed on in single precision. */
    inline float cornerAngle (double sampleRate, double frequency, double limit) noexcept
    {
        return static_cast<float> (twoPi * std::fmin (frequency, limit * sampleRate) / sampleRate);
    }

    /** Audio-EQ-cookbook shelf with slope 1 from the cos and sin of its corner
        angle: low shelf when isLow, high shelf otherwise. The identity below
        0.0001 dB, so a centred tone control costs nothing and colours nothing. */
    inline SectionCoefficients shelfCoefficients (float cosW0, float sinW0, float gainDb, bool isLow) noexcept
    {
        if (std::abs (gainDb) < 0.0001f)
            return {};

        const float a = std::pow (10.0f, gainDb / 40.0f);
        const float sigma = isLow ? 1.0f : -1.0f;
        const float beta = 2.0f * std::sqrt (a) * sinW0 * 0.70710677f;
        const float ap1 = a + 1.0f;
        const float am1 = a - 1.0f;
        const float a0 = ap1 + sigma * am1 * cosW0 + beta;

        SectionCoefficients c;
        c.b0 = a * (ap1 - sigma * am1 * cosW0 + beta) / a0;
        c.b1 = 2.0f * sigma * a * (am1 - sigma * ap1 * cosW0) / a0;
        c.b2 = a * (ap1 - sigma * am1 * cosW0 - beta) / a0;
        c.a1 = -2.0f * sigma * (am1 + sigma * ap1 * cosW0) / a0;
        c.a2 = (ap1 + sigma * am1 * cosW0 - beta) / a0;
        return c;
    }
}

/** Two-pole filter in transposed direct form II with the cookbook high-pass,
    low-pass and shelf designs. A design never touches the states, so a filter
    can be redesigned every block without clicks. */
class Biquad
{
public:
    float process (float x) noexcept
    {
        const float y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    /** Zeroes the states; the coefficients stay. */
    void clear() noexcept { s1 = s2 = 0.0f; }

    /** Coefficients become the identity; the states stay. */
    void setIdentity() noexcept { c = {}; }

    void setCoefficients (const SectionCoefficients& newCoefficients) noexcept { c = newCoefficients; }
    const SectionCoefficients& getCoefficients() const noexcept { return c; }

    /** Cookbook high pass; the frequency is capped at 0.49·sampleRate. */
    void setHighPass (double sampleRate, double frequency, float q) noexcept { setPass (sampleRate, frequency, q, true); }

    /** Cookbook low pass; the frequency is capped at 0.49·sampleRate. */
    void setLowPass (double sampleRate, double frequency, float q) noexcept { setPass (sampleRate, frequency, q, false); }

    /** Cookbook shelf (slope 1) at a corner capped at 0.45·sampleRate;
        transparent below 0.0001 dB. */
    void setShelf (double sampleRate, double frequency, float gainDb, bool isLow) noexcept
    {
        if (std::abs (gainDb) < 0.0001f)
        {
            setIdentity();
            return;
        }

        const float w0 = nerio::dsp::cornerAngle (sampleRate, frequency, 0.45);
        c = nerio::dsp::shelfCoefficients (std::cos (w0), std::sin (w0), gainDb, isLow);
    }

    float getState1() const noexcept { return s1; }
    float getState2() const noexcept { return s2; }

private:
    void setPass (double sampleRate, double frequency, float q, bool isHighPass) noexcept
    {
        const float w0 = nerio::dsp::cornerAngle (sampleRate, frequency, 0.49);
        const float cw = std::cos (w0);
        const float alpha = std::sin (w0) / (2.0f * q);
        const float n = 1.0f / (1.0f + alpha);

        if (isHighPass)
        {
            c.b0 = c.b2 = (1.0f + cw) / 2.0f * n;
            c.b1 = -(1.0f + cw) * n;
        }
        else
        {
            c.b0 = c.b2 = (1.0f - cw) / 2.0f * n;
            c.b1 = (1.0f - cw) * n;
        }

        c.a1 = -2.0f * cw * n;
        c.a2 = (1.0f - alpha) * n;
    }

    SectionCoefficients c;
    float s1 = 0.0f, s2 = 0.0f;
};
