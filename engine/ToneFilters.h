#pragma once

#include "engine/Biquad.h"

#include <initializer_list>

/** The engine's eight fixed-role biquads: low and high cut of each channel in
    front of the reverb, low and high shelf of each channel behind it. The cuts
    at their end stops are switched out entirely, so the default settings colour
    nothing. Designs are recomputed every block; the states carry over. */
class ToneFilters
{
public:
    enum Role { lowCutL, lowCutR, highCutL, highCutR, lowShelfL, lowShelfR, highShelfL, highShelfR, numFilters };

    static constexpr float butterworthQ = 0.70710677f;
    static constexpr double lowShelfHz = 150.0;
    static constexpr double highShelfHz = 6000.0;

    /** All eight become the identity with zero states. */
    void reset() noexcept
    {
        for (auto& f : filters)
        {
            f.setIdentity();
            f.clear();
        }
    }

    /** Zeroes the states; the designs stay. */
    void clear() noexcept
    {
        for (auto& f : filters)
            f.clear();
    }

    /** Cut frequencies in hertz (low cut above 21 Hz and high cut below 19900 Hz
        are active), shelf gains in decibels. */
    void setParameters (double sampleRate, float lowCut, float highCut, float loTone, float hiTone) noexcept
    {
        for (const auto role : { lowCutL, lowCutR })
        {
            if (lowCut > 21.0f)
                filters[role].setHighPass (sampleRate, lowCut, butterworthQ);
            else
                switchOut (filters[role]);
        }

        for (const auto role : { highCutL, highCutR })
        {
            if (highCut < 19900.0f)
                filters[role].setLowPass (sampleRate, highCut, butterworthQ);
            else
                switchOut (filters[role]);
        }

        filters[lowShelfL].setShelf (sampleRate, lowShelfHz, loTone, true);
        filters[lowShelfR].setShelf (sampleRate, lowShelfHz, loTone, true);
        filters[highShelfL].setShelf (sampleRate, highShelfHz, hiTone, false);
        filters[highShelfR].setShelf (sampleRate, highShelfHz, hiTone, false);
    }

    /** Low cut, then high cut, per channel. */
    void processCuts (float& left, float& right) noexcept
    {
        left = filters[highCutL].process (filters[lowCutL].process (left));
        right = filters[highCutR].process (filters[lowCutR].process (right));
    }

    /** Low shelf, then high shelf, per channel. */
    void processShelves (float& left, float& right) noexcept
    {
        left = filters[highShelfL].process (filters[lowShelfL].process (left));
        right = filters[highShelfR].process (filters[lowShelfR].process (right));
    }

    const Biquad& get (Role role) const noexcept { return filters[role]; }

private:
    static void switchOut (Biquad& f) noexcept
    {
        f.setIdentity();
        f.clear();
    }

    Biquad filters[numFilters];
};
